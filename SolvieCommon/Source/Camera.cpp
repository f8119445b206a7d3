/*
 * Flies a camera from one pad, either freely or in orbit around a target given on each update.
 * Camera::Update turns buttons and sticks into signed amounts through a table of bindings, moves,
 * turns, and last rebuilds the target from the position or the position from the target. The unit
 * direction links those two points. Camera::InitControls must have filled the shared default table
 * first, as a table still zeroed has no binding enabled and the pad then moves nothing.
 */
#include "Camera.h"

#include "Assert.h"
#include "Debug.h"
#include "Font.h"
#include "Input.h"
#include "QuatRotation.h"
#include "Str.h"

#include <cmath>

#define CAMERA_MODIFIER_ID 11
#define CAMERA_BOOST_ID 9
#define CAMERA_DEAD_ZONE 102
// This is 255 / (255 - 102), which maps the travel left outside the dead zone back to about 255: a
// value of 179 gives 104 and then 2 x 1.667 = 3.3, a value of 255 gives 256 and then 256.7.
#define CAMERA_ANALOG_STRETCH 1.6666666f
#define CAMERA_MOVE_STEP 0.2f
#define CAMERA_LOOK_STEP 0.05f
#define CAMERA_TURN_STEP 0.05f
#define CAMERA_REST_TURN_STEP 0.03f
#define CAMERA_MIN_DISTANCE 0.5f
#define CAMERA_NO_INPUT 0.000001f // inputs this small count as none
#define CAMERA_DEBUG_COLOUR 0x40808080u
#define CAMERA_DEBUG_LINE 20.0f
#define CAMERA_DEBUG_INDENT 10.0f

CameraBindings gCameraDefaultBindings;

static const Vector cameraUp = {0.0f, 1.0f, 0.0f, 0.0f};

Camera::Camera()
    : mode(CM_NO_TARGET), controlSet(2), pBindings(&gCameraDefaultBindings),
      speed(1.0f), position{0.0f, 0.0f, -10.0f, 0.0f}, target{0.0f, 0.0f, 0.0f, 0.0f}, direction{0.0f, 0.0f, 1.0f,
                                                                                                 0.0f},
      distance(10.0f), restDirection{0.0f, 0.0f, 1.0f, 0.0f}, turning(0.0f)
{
}

// Clears the whole table before enabling a few entries, so calling it again also drops bindings
// set since. The cameras point at this one table and see the change at once.
void Camera::InitControls()
{
    CameraBindings* b = &gCameraDefaultBindings;
    for (int32 i = 0; i < CAMERA_NMBR_OF_BINDINGS; i++)
        b->entries[i] = CameraBinding{0, 0, 0};
    // Each vertical stick axis is listed twice with opposite modifierHeld values, so only one of
    // the pair answers at a time: the left one moves forward and back or up and down, the right
    // one looks or zooms.
    struct Enabled
    {
        int32 entry;
        int32 inputId;
        uint8 modifierHeld;
    } enabled[] = {
        {CAMERA_STRAFE, PSX_BID_LHORIZANALOG, 0}, {CAMERA_FORWARD_BACK, PSX_BID_LVERTANALOG, 0},
        {CAMERA_UP_DOWN, PSX_BID_LVERTANALOG, 1}, {CAMERA_SPEED_BOOST, CAMERA_BOOST_ID, 0},
        {CAMERA_TURN, PSX_BID_RHORIZANALOG, 0},   {CAMERA_LOOK, PSX_BID_RVERTANALOG, 0},
        {CAMERA_ZOOM, PSX_BID_RVERTANALOG, 1},
    };
    for (const Enabled& e : enabled)
        b->entries[e.entry] = CameraBinding{e.inputId, e.modifierHeld, 1};
    b->modifier = CameraBinding{CAMERA_MODIFIER_ID, 0, 1};
    b->bInvertPitch = 0;
}

// Derives distance and direction from the two points: position (0, 0, -10) and target (0, 0, 5)
// give 15 and (0, 0, 1). A null pointer or a bad mode leaves the camera as it was.
void Camera::Reposition(int32 camMode, const Vector* pPosition, const Vector* pTarget)
{
    if (!(pPosition != 0 && pTarget != 0))
    {
        Assert_Fail("pPosition!=0 && pTarget!=0", "invalid pointer was passed to Camera::Reposition()", __FILE__,
                    __LINE__);
        return;
    }
    if (!(camMode >= CM_FIRST && camMode < CM_COUNT))
    {
        Assert_Fail("camMode>=CM_FIRST && camMode<CM_COUNT", "invalid camera mode - Camera::Reposition()", __FILE__,
                    __LINE__);
        return;
    }
    mode = camMode;
    controlSet = 2;
    position = *pPosition;
    target = *pTarget;
    Vector toTarget = {target.x - position.x, target.y - position.y, target.z - position.z, 0.0f};
    distance = toTarget.Magnitude();
    direction.Normalise(&toTarget);
    restDirection = Vector{0.0f, 0.0f, 1.0f, 0.0f};
    turning = 0.0f;
}

float Camera::ReadAnalog(int32 port, int32 keyId)
{
    if (!(keyId == PSX_BID_LHORIZANALOG || keyId == PSX_BID_LVERTANALOG || keyId == PSX_BID_RHORIZANALOG ||
          keyId == PSX_BID_RVERTANALOG))
    {
        Assert_Fail("keyId == PSX_BID_LHORIZANALOG || keyId == PSX_BID_LVERTANALOG || keyId == PSX_BID_RHORIZANALOG "
                    "|| keyId == PSX_BID_RVERTANALOG",
                    Str_Printf("Key %d is not an analog control", keyId), __FILE__, __LINE__);
        return 0.0f;
    }
    int32 d = 2 * (Input_GetValue(port, keyId) - 127);
    if (d > CAMERA_DEAD_ZONE)
        return (float)(d - CAMERA_DEAD_ZONE) * CAMERA_ANALOG_STRETCH;
    if (d < -CAMERA_DEAD_ZONE)
        return (float)(d + CAMERA_DEAD_ZONE) * CAMERA_ANALOG_STRETCH;
    return 0.0f;
}

// Adds up three neighbouring entries: the button for the negative way, the one for the positive
// way and the axis, so the enum's order within each group matters. A button at 255 gives the full
// scale; button and stick together go past it, and opposite buttons cancel.
float Camera::ReadControl(int32 port, int32 firstEntry, bool bModifierHeld, float scale, float analogSign) const
{
    float value = 0.0f;
    for (int32 i = 0; i < 3; i++)
    {
        const CameraBinding& binding = pBindings->entries[firstEntry + i];
        if (!binding.enabled || (binding.modifierHeld != 0) != bModifierHeld)
            continue;
        if (i == 2)
            value += analogSign * (ReadAnalog(port, binding.inputId) * scale / 255.0f);
        else
            value += (i == 0 ? -1.0f : 1.0f) * ((float)Input_GetValue(port, binding.inputId) * scale / 255.0f);
    }
    return value;
}

static bool Camera_IsInput(float value)
{
    return std::fabs(value) > CAMERA_NO_INPUT;
}

// Turns the direction by the angle about the unit axis.
static void Camera_Rotate(Vector* pDirection, const Vector* pAxis, float angle)
{
    QuatRotation q;
    q.ConvertNormal(pAxis, angle);
    pDirection->ApplyQuaternion(pDirection, &q);
}

// A pending turn to the rest direction takes over the whole call and ignores turn and look. That
// is why Update clears turning first when there is such input.
void Camera::Turn(float turn, float look)
{
    if (turning != 0.0f)
    {
        Vector difference = {direction.x - restDirection.x, direction.y - restDirection.y,
                             direction.z - restDirection.z, 0.0f};
        float squared = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
        // The step is also the limit: with less than one step left, another turn would overshoot,
        // so the turn ends here. A level rest direction is copied to remove the remainder.
        if (squared < CAMERA_REST_TURN_STEP * CAMERA_REST_TURN_STEP)
        {
            if (restDirection.y == 0.0f)
                direction = restDirection;
            turning = 0.0f;
            return;
        }
        // About direction x rest, which carries the direction towards the rest direction.
        Vector axis;
        axis.Cross(&restDirection, &direction);
        if (axis.Normalise(&axis) == 0.0f)
            axis = cameraUp; // opposite directions: any turn about the vertical will do
        Camera_Rotate(&direction, &axis, CAMERA_REST_TURN_STEP);
        return;
    }

    Vector side; // up x direction: the size of the direction's horizontal part
    side.Cross(&direction, &cameraUp);
    float h = side.Magnitude();
    if (h > 0.005f)
    {
        if (Camera_IsInput(look))
        {
            float step = CAMERA_LOOK_STEP;
            if (h < 0.07f && (look > 0.0f) == (direction.y > 0.0f))
                step = h - 0.02f;
            Vector axis;
            axis.Normalise(&side);
            Camera_Rotate(&direction, &axis, step * look);
        }
    }
    else
    {
        // Straight up or down the look axis is undefined: lean the direction off the vertical first.
        if (std::fabs(direction.x) >= std::fabs(direction.z))
            direction.x += direction.x >= 0.0f ? 0.01f : -0.01f;
        else
            direction.z += direction.z >= 0.0f ? 0.01f : -0.01f;
        // From (0, 1, 0) the lean gives about (0.01, 1, 0), so h is near 0.01 on the next update,
        // above the 0.005 limit, and look works again.
        direction.Normalise(&direction);
    }
    // Turning about the fixed vertical, not an axis of the camera, leaves direction.y as it is.
    if (Camera_IsInput(turn))
        Camera_Rotate(&direction, &cameraUp, -CAMERA_TURN_STEP * turn);
}

// The order of steps matters: free flight moves along the direction as it stood before this
// update's turn, while an orbit's position is worked out from the direction after it.
bool Camera::Update(int32 port, const Vector* pTargetPosition)
{
    if (Input_GetPortStatus(port) != 0)
        return false;
    const CameraBindings* b = pBindings;
    bool bModifierHeld = b->modifier.enabled && Input_GetValue(port, b->modifier.inputId) != 0;

    // The boost is read whatever the modifier, as long as its entry asks for the modifier not held.
    float boost = 0.0f;
    const CameraBinding& boostBinding = b->entries[CAMERA_SPEED_BOOST];
    if (boostBinding.enabled && !boostBinding.modifierHeld)
        boost = (float)Input_GetValue(port, boostBinding.inputId);
    // A boost of 255 gives 1 + 50 = 51 times the speed, one of 128 about 26 times.
    float boosted = speed * (1.0f + 50.0f * boost / 255.0f);

    float upDown = ReadControl(port, CAMERA_DOWN, bModifierHeld, boosted, -1.0f);
    float zoom = ReadControl(port, CAMERA_ZOOM_IN, bModifierHeld, boosted, 1.0f);
    float strafe = ReadControl(port, CAMERA_STRAFE_LEFT, bModifierHeld, 1.0f, 1.0f) * boosted;
    float forward = ReadControl(port, CAMERA_BACK, bModifierHeld, 1.0f, -1.0f) * boosted;
    float turn = ReadControl(port, CAMERA_TURN_LEFT, bModifierHeld, 1.0f, 1.0f);
    float look = ReadControl(port, CAMERA_LOOK_UP, bModifierHeld, 1.0f, -1.0f);
    if (!b->bInvertPitch)
        look = -look;

    // The two buttons that change the mode and the control set (not bound in the default table).
    const CameraBinding& modeBinding = b->entries[CAMERA_NEXT_MODE];
    if (modeBinding.enabled && Input_Pressed(port, modeBinding.inputId))
        mode = (mode + 1) % CM_COUNT;
    const CameraBinding& setBinding = b->entries[CAMERA_NEXT_CONTROL_SET];
    if (setBinding.enabled && Input_Pressed(port, setBinding.inputId))
    {
        controlSet++;
        turning = 1.0f;
    }

    // Comes after the mode button so that a missing target wins: the orbit branch at the end reads
    // pTargetPosition without a test.
    if (!pTargetPosition)
        mode = CM_NO_TARGET;
    if (Camera_IsInput(turn) || Camera_IsInput(look))
        turning = 0.0f;

    if (mode == CM_NO_TARGET)
    {
        position.y += CAMERA_MOVE_STEP * upDown;
        // Without y, forward motion stays level however steeply the camera looks down; height
        // changes through upDown.
        Vector flat = {direction.x, 0.0f, direction.z, 0.0f};
        flat.Normalise(&flat);
        position.x += flat.x * (CAMERA_MOVE_STEP * forward);
        position.z += flat.z * (CAMERA_MOVE_STEP * forward);
        Vector side;
        side.Cross(&direction, &cameraUp);
        side.Normalise(&side);
        position.x += side.x * (-CAMERA_MOVE_STEP * strafe);
        position.y += side.y * (-CAMERA_MOVE_STEP * strafe);
        position.z += side.z * (-CAMERA_MOVE_STEP * strafe);
    }
    else
    {
        // The lower limit keeps zooming from carrying the camera through the target to a negative
        // distance.
        distance += CAMERA_MOVE_STEP * zoom;
        if (distance < CAMERA_MIN_DISTANCE)
            distance = CAMERA_MIN_DISTANCE;
    }

    // A fixed orbit keeps its angle to the target; the free orbit and free flight turn.
    if (mode != CM_TARGET_FIXED)
        Turn(turn, look);

    if (mode == CM_NO_TARGET)
    {
        target.x = position.x + direction.x;
        target.y = position.y + direction.y;
        target.z = position.z + direction.z;
    }
    else
    {
        target.x = pTargetPosition->x;
        target.y = pTargetPosition->y;
        target.z = pTargetPosition->z;
        // The camera sits behind the target along direction: target (0, 0, 5), direction (0, 0, 1)
        // and distance 10 put it at (0, 0, -5).
        position.x = target.x - direction.x * distance;
        position.y = target.y - direction.y * distance;
        position.z = target.z - direction.z * distance;
    }
    return bModifierHeld;
}

const char* Camera::GetModeName(int32 camMode)
{
    static const char* const names[CM_COUNT] = {"no target", "target (fixed)", "target (free)"};
    return camMode >= CM_FIRST && camMode < CM_COUNT ? names[camMode] : "?";
}

const char* Camera_VectorText(const Vector* pVector)
{
    return Str_Printf("(%5.3f, %5.3f, %5.3f)", (double)pVector->x, (double)pVector->y, (double)pVector->z);
}

// Formats the lines before drawing the first, so the strings from Str_Printf must stay valid until
// the loop ends. Without a debug font or pY nothing is drawn and *pY is not moved.
void Camera::DrawDebug(float x, float* pY) const
{
    if (!gpDebugFont || !pY)
        return;
    const char* lines[5] = {
        "Camera:",
        Str_Printf("pos: %s", Camera_VectorText(&position)),
        Str_Printf("target: %s", Camera_VectorText(&target)),
        Str_Printf("dir: %s", Camera_VectorText(&direction)),
        Str_Printf("mode: %s", GetModeName(mode)),
    };
    for (int32 i = 0; i < 5; i++)
    {
        float lineX = i == 0 ? x : x + CAMERA_DEBUG_INDENT;
        gpDebugFont->DrawText(lines[i], lineX, *pY, 1.0f, 1.0f, 0, CAMERA_DEBUG_COLOUR);
        *pY += CAMERA_DEBUG_LINE;
    }
}
