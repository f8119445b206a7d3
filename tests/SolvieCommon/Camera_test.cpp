/*
 * Drives a camera with simulated pad input and compares its position, direction, distance and mode
 * after one or more updates. The fixture starts the system in a window and attaches a pad, then
 * stops the system when the test ends. Input goes through Set, which stores a pad value and reads
 * the input, and Camera::Update then acts on what was read. Pad values stay as they are until
 * changed, so a test can hold a button while it moves a stick, and tests that loop over input
 * cases may need Rest first.
 */
#include "Camera.h"

#include "Debug.h"
#include "Font.h"
#include "Input.h"
#include "SystemTestEnv.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <Win32Test.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const int32 PORT = 8;

class CameraTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on to read a
        // port without a pad.
        ASSERT_TRUE(SystemTest_AttachPad());
    }
    void TearDown() override { SystemTest_Stop(); }
    Camera camera;
};

// Sets a pad button or stick on port 8 and reads the input, as a frame does before the camera's update.
void Set(int32 id, int32 value)
{
    SystemTest_SetPad(id, value);
    SystemTest_ReadInput();
}

// Every stick at rest and no button held.
void Rest()
{
    // 127 is the stick value with no deflection, as (127 - 127) * 2 = 0. The loop relies on the
    // four stick ids being consecutive; the buttons are ids 0 to 15. A single read at the end is
    // enough because it takes in all the values set before it.
    for (int32 id = PSX_BID_LVERTANALOG; id <= PSX_BID_RHORIZANALOG; id++)
        SystemTest_SetPad(id, 127);
    for (int32 id = 0; id < 16; id++)
        SystemTest_SetPad(id, 0);
    SystemTest_ReadInput();
}

// Angle in radians from the dot product over both lengths, worked out in double because the tests
// compare small angles. Rounding can push the cosine of two nearly equal vectors just above 1,
// where acos gives NaN, hence the upper limit. Neither vector may have zero length.
float Angle(const Vector& a, const Vector& b)
{
    double dot = (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
    double la = std::sqrt((double)a.x * a.x + (double)a.y * a.y + (double)a.z * a.z);
    double lb = std::sqrt((double)b.x * b.x + (double)b.y * b.y + (double)b.z * b.z);
    double c = dot / (la * lb);
    return (float)std::acos(c > 1.0 ? 1.0 : c);
}

// Leaves w out, so that exact comparisons cover x, y and z alone and a failure prints the three
// numbers.
std::vector<float> Xyz(const Vector& v)
{
    return {v.x, v.y, v.z};
}

void ExpectNear(const Vector& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
} // namespace

TEST_F(CameraTest, StartsBehindTheOriginLookingAlongZ)
{
    EXPECT_EQ(camera.mode, CM_NO_TARGET);
    EXPECT_EQ(camera.controlSet, 2);
    EXPECT_EQ(camera.pBindings, &gCameraDefaultBindings);
    EXPECT_EQ(camera.speed, 1.0f);
    EXPECT_EQ(Xyz(camera.position), (std::vector<float>{0, 0, -10}));
    EXPECT_EQ(Xyz(camera.direction), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(camera.distance, 10.0f);
    EXPECT_EQ(camera.turning, 0.0f);
}

TEST_F(CameraTest, BindingsEnableTheSticksTheBoostAndTheModifierOnly)
{
    struct Case
    {
        int32 entry;
        int32 inputId;
        uint8 modifierHeld;
    } enabled[] = {{CAMERA_STRAFE, 17, 0},     {CAMERA_FORWARD_BACK, 16, 0}, {CAMERA_UP_DOWN, 16, 1},
                   {CAMERA_SPEED_BOOST, 9, 0}, {CAMERA_TURN, 19, 0},         {CAMERA_LOOK, 18, 0},
                   {CAMERA_ZOOM, 18, 1}};
    // The count and the table work together: seven enabled entries in total, with the seven listed
    // ones enabled, leave the others disabled. Ids 16 and 18 are each listed twice, and
    // modifierHeld decides which of the two actions the stick performs.
    int32 nmbrEnabled = 0;
    for (int32 i = 0; i < CAMERA_NMBR_OF_BINDINGS; i++)
        nmbrEnabled += gCameraDefaultBindings.entries[i].enabled;
    EXPECT_EQ(nmbrEnabled, 7);
    for (const Case& c : enabled)
    {
        const CameraBinding& b = gCameraDefaultBindings.entries[c.entry];
        EXPECT_EQ(b.enabled, 1) << c.entry;
        EXPECT_EQ(b.inputId, c.inputId) << c.entry;
        EXPECT_EQ(b.modifierHeld, c.modifierHeld) << c.entry;
    }
    EXPECT_EQ(gCameraDefaultBindings.modifier.inputId, 11);
    EXPECT_EQ(gCameraDefaultBindings.modifier.enabled, 1);
    EXPECT_EQ(gCameraDefaultBindings.bInvertPitch, 0);
}

TEST_F(CameraTest, ReadAnalogHasADeadZoneAndStretchesTheRest)
{
    // The expected values follow d = (value - 127) * 2, less 102 towards zero, times 1.6666666.
    // For 179, d is 104, which leaves 2; for 255, d is 256, which leaves 154 and gives 256.67, or
    // 1.0065 after the division by 255. Full deflection therefore slightly overshoots 1, and the
    // other end gives -0.9935, which is why those two rows have a wider tolerance.
    struct Case
    {
        int32 value;
        float expected; // ReadAnalog / 255
        float tolerance;
    } cases[] = {
        {127, 0.0f, 0.0f},
        {128, 0.0f, 0.0f}, // at rest
        {178, 0.0f, 0.0f},
        {76, 0.0f, 0.0f}, // the dead zone's edges (d = +-102)
        {179, 2 * 1.6666666f / 255, 1e-6f},
        {75, -2 * 1.6666666f / 255, 1e-6f},
        {255, 1.0f, 0.01f},
        {0, -1.0f, 0.01f}, // full deflection
    };
    for (const Case& c : cases)
    {
        Set(PSX_BID_RVERTANALOG, c.value);
        EXPECT_NEAR(Camera::ReadAnalog(PORT, 18) / 255.0f, c.expected, c.tolerance) << c.value;
    }
}

TEST_F(CameraTest, RepositionAimsAtTheTarget)
{
    const Vector position = {1.0f, 2.0f, 3.0f, 0.0f};
    const Vector target = {4.0f, 6.0f, 3.0f, 0.0f};
    // Values that differ from what Reposition leaves behind, so the checks below show that it
    // resets the pending turn and the control set.
    camera.turning = 1.0f;
    camera.controlSet = 0;
    camera.Reposition(CM_TARGET_FREE, &position, &target);
    EXPECT_EQ(camera.mode, CM_TARGET_FREE);
    EXPECT_EQ(camera.controlSet, 2);
    EXPECT_EQ(Xyz(camera.position), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Xyz(camera.target), (std::vector<float>{4, 6, 3}));
    EXPECT_FLOAT_EQ(camera.distance, 5.0f);
    // Target minus position is (3, 4, 0) with length 5, so the unit direction is (0.6, 0.8, 0).
    ExpectNear(camera.direction, 0.6f, 0.8f, 0.0f, 1e-6f);
    EXPECT_EQ(Xyz(camera.restDirection), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(camera.turning, 0.0f);
}

TEST(CameraDeathTest, RepositionAndReadAnalogChecks)
{
    // The lambdas in the table capture nothing, so that they convert to plain function pointers.
    // They can still name these two objects because both are static.
    static Camera camera;
    static const Vector v = {0.0f, 0.0f, 0.0f, 0.0f};
    struct Case
    {
        const char* what;
        void (*run)();
        const char* message;
    } cases[] = {
        {"no position", [] { camera.Reposition(0, NULL, &v); },
         "pPosition!=0 && pTarget!=0.*invalid pointer was passed to Camera::Reposition\\(\\)"},
        {"no target", [] { camera.Reposition(0, &v, NULL); }, "invalid pointer was passed to Camera::Reposition"},
        {"mode 3", [] { camera.Reposition(3, &v, &v); },
         "camMode>=CM_FIRST && camMode<CM_COUNT.*invalid camera mode - Camera::Reposition\\(\\)"},
        {"mode -1", [] { camera.Reposition(-1, &v, &v); }, "invalid camera mode"},
        {"a button read as a stick", [] { Camera::ReadAnalog(8, 15); }, "Key 15 is not an analog control"},
        {"the mouse read as a stick", [] { Camera::ReadAnalog(8, 20); }, "Key 20 is not an analog control"},
    };
    // EXPECT_EXIT runs the call in a child process and matches the pattern against its error
    // output. The test process survives the fatal exit and goes on to the next case.
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.message) << c.what;
}

TEST_F(CameraTest, NoPadOnThePortMeansNoUpdate)
{
    // With the modifier held the left stick moves the camera up or down, so the position changes.
    // Update also returns true here; without the modifier, as in the right stick test below, it
    // returns false.
    Set(11, 255);
    Set(PSX_BID_LVERTANALOG, 0);
    EXPECT_TRUE(camera.Update(PORT, NULL));
    EXPECT_NE(Xyz(camera.position), (std::vector<float>{0, 0, -10}));
    // Without a joystick when input starts, the debug port has no device.
    Camera still;
    // The order matters: the joystick goes first, then Input_Init looks for devices again and
    // finds none for the port. The stick and button values set above must then have no effect on
    // the second camera.
    Win32Test_DetachJoystick();
    Input_Init();
    ASSERT_NE(Input_GetPortStatus(PORT), 0);
    EXPECT_FALSE(still.Update(PORT, NULL));
    EXPECT_EQ(Xyz(still.position), (std::vector<float>{0, 0, -10}));
    ASSERT_TRUE(SystemTest_AttachPad());
    Set(11, 255);
    Set(PSX_BID_LVERTANALOG, 0);
    EXPECT_TRUE(still.Update(PORT, NULL));
    EXPECT_NE(Xyz(camera.position), (std::vector<float>{0, 0, -10}));
}

TEST_F(CameraTest, FreeFlightMovesAlongTheFlattenedDirectionAndSideways)
{
    // 154 of the 256 units of d remain at full deflection, so stick is 154 * 1.6666666 / 255 =
    // 1.0065, and a move of 0.2 a full stick comes to 0.2013.
    const float full = (255 - 127) * 2 - 102; // d above the dead zone at full deflection
    const float stick = full * 1.6666666f / 255.0f;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32, float>> inputs;
        float dx, dy, dz; // position change in one update, from (0, 0, -10) looking along (0.6, 0.8, 0)
    } cases[] = {
        {"sticks at rest", {}, 0, 0, 0},
        // Forward along the direction's horizontal part only; the stick's back (255) is negative forward.
        {"left stick back", {{16, 255}}, -0.2f * stick, 0, 0},
        {"left stick right strafes along -(up x direction)", {{17, 255}}, 0, 0, 0.2f * stick},
        {"modifier: left stick back goes down", {{11, 255}, {16, 255}}, 0, -0.2f * stick, 0},
        {"modifier: no strafe", {{11, 255}, {17, 255}}, 0, 0, 0},
        {"the boost makes it 51 times faster", {{9, 255}, {16, 255}}, -0.2f * stick * 51, 0, 0},
        {"the boost works with the modifier too", {{9, 255}, {11, 255}, {16, 255}}, 0, -0.2f * stick * 51, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rest();
        const Vector start = {0.0f, 0.0f, -10.0f, 0.0f};
        const Vector target = {0.6f, 0.8f, -10.0f, 0.0f};
        // The camera is shared by the cases, so each starts from the same place. The target is
        // exactly one unit away, which makes the direction (0.6, 0.8, 0) without further scaling.
        // The expected x step is the full 0.2 rather than 0.2 * 0.6, so the horizontal part is
        // brought to unit length before the move.
        camera.Reposition(CM_NO_TARGET, &start, &target);
        // Inputs add up because earlier values stay set; when the last one has been read, the
        // whole combination is held.
        for (const auto& input : c.inputs)
            Set(input.first, (int32)input.second);
        camera.Update(PORT, NULL);
        ExpectNear(camera.position, c.dx, c.dy, -10.0f + c.dz, 1e-4f);
        // The target follows one unit along the (unchanged) direction.
        ExpectNear(camera.target, camera.position.x + 0.6f, camera.position.y + 0.8f, camera.position.z, 1e-5f);
    }
}

TEST_F(CameraTest, ModifierSwitchesTheRightStickFromLookToZoom)
{
    const Vector start = {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector ahead = {0.0f, 0.0f, 1.0f, 0.0f};
    camera.Reposition(CM_NO_TARGET, &start, &ahead);
    Set(PSX_BID_RVERTANALOG, 255);
    EXPECT_FALSE(camera.Update(PORT, NULL));
    // A full stick turns the direction by 0.05 * 1.0065 = 0.0503, so 0.04 is safely exceeded by a
    // look and not by rounding.
    EXPECT_GT(Angle(camera.direction, ahead), 0.04f); // looked

    camera.Reposition(CM_NO_TARGET, &start, &ahead);
    Set(11, 255);
    EXPECT_TRUE(camera.Update(PORT, NULL));
    EXPECT_EQ(Xyz(camera.direction), (std::vector<float>{0, 0, 1})); // zoom, which free flight ignores

    // Given a target, the camera orbits it: the zoom moves it closer (0.2 a full stick), never nearer than 0.5.
    camera.Reposition(CM_TARGET_FREE, &start, &ahead);
    // Button 11 is still held from above, so the right stick zooms here instead of looking.
    Set(PSX_BID_RVERTANALOG, 0);
    camera.Update(PORT, &ahead);
    EXPECT_EQ(camera.mode, CM_TARGET_FREE);
    // The stick value 0 reads as -0.99346, so the distance falls from 1 to about 0.8013.
    EXPECT_NEAR(camera.distance, 1.0f - 0.2f * 0.99346f, 1e-4f);
    for (int32 i = 0; i < 10; i++)
        camera.Update(PORT, &ahead);
    // From 0.8013 the next update gives about 0.6026 and the one after would pass 0.5, so the
    // limit holds for the rest of the loop. The comparison is exact because the distance is set to
    // the limit itself.
    EXPECT_EQ(camera.distance, 0.5f);
    ExpectNear(camera.position, 0.0f, 0.0f, 0.5f);
    // Without a target it flies free again.
    camera.Update(PORT, NULL);
    EXPECT_EQ(camera.mode, CM_NO_TARGET);
}

TEST_F(CameraTest, LookStepShrinksNearTheVerticalAndTurnsAboutTheVertical)
{
    const float stick = 154 * 1.6666666f / 255.0f; // 255 on a stick
    const float back = -152 * 1.6666666f / 255.0f; // 0 on a stick
    struct Case
    {
        const char* what;
        float dx, dy; // the direction's starting horizontal (x) and vertical parts
        int32 id;
        int32 value;
        float angle; // how far the direction turns
    } cases[] = {
        {"well off the vertical: a step of 0.05", 1.0f, 0.0f, 18, 255, 0.05f * stick},
        {"near the vertical, look with the vertical's sign: h - 0.02", 0.04f, 1.0f, 18, 255, 0.0f},
        {"near the vertical, look against it: 0.05", 0.04f, 1.0f, 18, 0, -0.05f * back},
        {"near the vertical below: the sign follows y", 0.04f, -1.0f, 18, 0, 0.0f},
        {"turning: 0.05 a full stick about the vertical", 1.0f, 0.0f, 19, 255, 0.05f * stick},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rest();
        const Vector start = {0.0f, 0.0f, 0.0f, 0.0f};
        const Vector target = {c.dx, c.dy, 0.0f, 0.0f};
        camera.Reposition(CM_NO_TARGET, &start, &target);
        Vector before = camera.direction;
        // Horizontal length of the unit direction, which is also close to its angle from the
        // vertical when small. For the start (0.04, 1, 0) it is 0.03997. A full step of 0.0503
        // would carry the direction across the vertical; the shrunk one, (0.03997 - 0.02) * 1.0065
        // = 0.0201, stops about 0.02 short of it.
        float h = std::sqrt(before.x * before.x + before.z * before.z);
        float angle = c.angle;
        // Zero in the table is a marker, not an expected angle: the step then depends on h, which
        // is known only after Reposition has normalised the direction.
        if (angle == 0.0f) // the shrunk step
            angle = (h - 0.02f) * std::fabs(c.value == 255 ? stick : back);
        Set(c.id, c.value);
        camera.Update(PORT, NULL);
        EXPECT_NEAR(Angle(before, camera.direction), angle, 2e-4f);
        EXPECT_NEAR(camera.direction.Magnitude(), 1.0f, 1e-5f);
        // Turning about the vertical axis must leave the height of the direction alone.
        if (c.id == 19)
        {
            EXPECT_NEAR(camera.direction.y, before.y, 1e-6f);
        }
    }
}

TEST_F(CameraTest, StraightUpTheDirectionLeansOffTheVerticalFirst)
{
    struct Case
    {
        float x, z;         // the direction's tiny horizontal part
        float leanX, leanZ; // which part grows, by 0.01 away from 0
    } cases[] = {{0.001f, 0.0f, 0.011f, 0.0f},
                 {-0.001f, 0.0f, -0.011f, 0.0f},
                 {0.0f, -0.002f, 0.0f, -0.012f},
                 {0.0f, 0.0f, 0.01f, 0.0f}};
    for (const Case& c : cases)
    {
        // Set directly, without Reposition, so the tiny horizontal part reaches Update as written.
        // The part that is not zero grows by 0.01 with its own sign, as 0.001 to 0.011; with both
        // at zero, x grows. The result is then brought back to unit length.
        camera.direction = Vector{c.x, 1.0f, c.z, 0.0f};
        Set(PSX_BID_RVERTANALOG, 255); // a look that this update does not make
        camera.Update(PORT, NULL);
        float length = std::sqrt(c.leanX * c.leanX + 1.0f + c.leanZ * c.leanZ);
        ExpectNear(camera.direction, c.leanX / length, 1.0f / length, c.leanZ / length, 1e-6f);
    }
}

TEST_F(CameraTest, PendingTurnSettlesOnTheRestDirectionUnlessTheSticksMove)
{
    // The bindings table has no button that starts a turn; the camera's own table can.
    CameraBindings bindings = gCameraDefaultBindings;
    // Works on a copy, so the shared default table stays unchanged for the other tests. The copy
    // has to outlive the last Update, since the camera holds a pointer to it.
    bindings.entries[CAMERA_NEXT_CONTROL_SET] = CameraBinding{3, 0, 1};
    camera.pBindings = &bindings;
    const Vector start = {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector right = {1.0f, 0.0f, 0.0f, 0.0f};
    camera.Reposition(CM_NO_TARGET, &start, &right);
    Set(3, 255);
    camera.Update(PORT, NULL);
    EXPECT_EQ(camera.controlSet, 3);
    // Released after one update, so that the button cannot start another turn while this one runs.
    Set(3, 0);
    int32 updates = 1;
    // Updates starts at 1 for the one that began the turn. A quarter turn is 1.5708 / 0.03 = 52.4
    // steps, hence 53 updates in total. The limit of 100 ends the loop if the turn does not
    // settle.
    while (camera.turning != 0.0f && updates < 100)
    {
        camera.Update(PORT, NULL);
        updates++;
    }
    // A quarter turn at 0.03 a step; the last step lands on the rest direction itself.
    EXPECT_EQ(updates, 53);
    EXPECT_EQ(Xyz(camera.direction), (std::vector<float>{0, 0, 1}));

    camera.Reposition(CM_NO_TARGET, &start, &right);
    // Starts a pending turn by hand; moving the right stick in the same update must cancel it.
    camera.turning = 1.0f;
    Set(PSX_BID_RHORIZANALOG, 255);
    camera.Update(PORT, NULL);
    EXPECT_EQ(camera.turning, 0.0f);
}

TEST_F(CameraTest, DebugTextListsPositionTargetDirectionAndMode)
{
    pDefaultView->Use();
    // Drops texts recorded earlier, so that index 0 below is the heading.
    Font_TestClearTexts();
    const Vector position = {1.0f, 2.0f, 3.0f, 0.0f};
    const Vector target = {1.0f, 2.0f, 4.5f, 0.0f};
    camera.Reposition(CM_TARGET_FIXED, &position, &target);
    float y = 100.0f;
    camera.DrawDebug(15.0f, &y);
    // DrawDebug moves y on by 20 for each of its five lines, so the caller can continue
    // underneath.
    EXPECT_EQ(y, 200.0f);
    struct Line
    {
        const char* text;
        float x, y;
    } lines[] = {
        {"Camera:", 15, 100},
        {"pos: (1.000, 2.000, 3.000)", 25, 120},
        {"target: (1.000, 2.000, 4.500)", 25, 140},
        {"dir: (0.000, 0.000, 1.000)", 25, 160},
        {"mode: target (fixed)", 25, 180},
    };
    ASSERT_EQ(Font_TestGetTextCount(), 5);
    for (int32 i = 0; i < 5; i++)
    {
        EXPECT_STREQ(Font_TestGetText(i)->text, lines[i].text);
        EXPECT_EQ(Font_TestGetText(i)->x, lines[i].x);
        EXPECT_EQ(Font_TestGetText(i)->y, lines[i].y);
        EXPECT_EQ(Font_TestGetText(i)->colour, 0x40808080u);
    }
}
