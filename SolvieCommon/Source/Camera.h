// The engine's pad-driven fly camera: the left stick moves it, the right stick turns it, a modifier button
// switches the sticks to up-and-down and zoom. The debug step mode flies the one debug camera with it while the
// game stands paused; the debug overlay shows it as text.
#pragma once

#include "Types.h"
#include "Vector.h"

enum
{
    CM_FIRST = 0,
    CM_NO_TARGET = 0,
    CM_TARGET_FIXED = 1,
    CM_TARGET_FREE = 2,
    CM_COUNT = 3,
};

// The entries of the bindings table: each movement has a button for each way and an analog axis.
enum
{
    CAMERA_STRAFE_LEFT = 0,
    CAMERA_STRAFE_RIGHT,
    CAMERA_STRAFE,
    CAMERA_BACK,
    CAMERA_FORWARD,
    CAMERA_FORWARD_BACK,
    CAMERA_DOWN,
    CAMERA_UP,
    CAMERA_UP_DOWN,
    CAMERA_SPEED_BOOST,
    CAMERA_TURN_LEFT,
    CAMERA_TURN_RIGHT,
    CAMERA_TURN,
    CAMERA_LOOK_UP,
    CAMERA_LOOK_DOWN,
    CAMERA_LOOK,
    CAMERA_ZOOM_IN,
    CAMERA_ZOOM_OUT,
    CAMERA_ZOOM,
    CAMERA_NEXT_MODE,
    CAMERA_NEXT_CONTROL_SET,
    CAMERA_NMBR_OF_BINDINGS
};

struct CameraBinding
{
    int32 inputId;
    uint8 modifierHeld; // the modifier state the entry needs
    uint8 enabled;
};

struct CameraBindings
{
    CameraBinding entries[CAMERA_NMBR_OF_BINDINGS];
    CameraBinding modifier;
    uint8 bInvertPitch;
};

// A vector as the debug texts show it: "(x, y, z)" with three decimals (a temporary string).
const char* Camera_VectorText(const Vector* pVector);

// The table every camera starts with (filled by Camera::InitControls).
extern CameraBindings gCameraDefaultBindings;

class Camera
{
  public:
    int32 mode;
    int32 controlSet;
    CameraBindings* pBindings;
    float speed;
    Vector position;
    Vector target;
    Vector direction;
    float distance;
    Vector restDirection;
    float turning; // 1.0 while a turn to the rest direction is pending

    Camera();
    static void InitControls();
    // Places the camera: pPosition and pTarget are four floats each.
    void Reposition(int32 camMode, const Vector* pPosition, const Vector* pTarget);
    // One update from the pad on `port`; returns whether the modifier button is held (false at once when the
    // port has no device). With no target position the camera flies free.
    bool Update(int32 port, const Vector* pTargetPosition);
    // An analog stick's value v (0..255, 127 at rest) as 2 (v - 127) with a dead zone of 102 either side,
    // stretched back to the full range.
    static float ReadAnalog(int32 port, int32 keyId);
    // The camera's lines in the debug font from (x, *pY) down, 20 units apart; *pY ends below the last.
    void DrawDebug(float x, float* pY) const;
    static const char* GetModeName(int32 camMode);

  private:
    // A movement's input: its two buttons and its axis, each read when enabled for the modifier state.
    float ReadControl(int32 port, int32 firstEntry, bool bModifierHeld, float scale, float analogSign) const;
    void Turn(float turn, float look);
};
