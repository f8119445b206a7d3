// The performer of a show: one animated skater model and its mirrored reflection, driven each update step by one
// input byte (built from the control bindings and recorded, or played back from a replay), moving along the
// level's skating path (or freely over the rink in freeskate), judged at the path's trick points and animated by
// a state machine of skating moves, tricks and falls. Beside it, the control bindings that make the input byte.
#pragma once

#include "CharacterParticles.h"
#include "GameData.h"
#include "PlayerData.h"
#include "Replay.h"
#include "SkatingPath.h"
#include "Spline.h"
#include "StateMachine.h"
#include "Types.h"
#include "VNAnimScript.h"
#include "Vector.h"

class Material;
class Model;

// ---- Controls ----

// Bits of the input byte.
#define SKATERINPUT_ACCELERATE 0x01
#define SKATERINPUT_BRAKE 0x02
#define SKATERINPUT_LEFT 0x04
#define SKATERINPUT_RIGHT 0x08
#define SKATERINPUT_TRICK 0x10 // action 0; actions 1 to 3 are bits 5 to 7, recorded but not used

#define CONTROLS_KEYS GAMEDATA_KEYS // up, down, left, right, then sixteen actions
#define CONTROLS_PADS GAMEDATA_PADS // a pad button id per action
#define CONTROLS_ACTIONS 16

// What a getter reads: the three edges are 0 or 1.
struct ControlState
{
    uint8 held;
    uint8 pressed;
    uint8 released;
    uint8 value;
    uint8 value2;
};

class Controls
{
  public:
    int32 keys[CONTROLS_KEYS]; // virtual-key codes; 0 none
    int32 pads[CONTROLS_PADS]; // pad button ids; -1 none

    bool Set(const int32* pKeys, const int32* pPads);
    // Clears the keyboard's state.
    void Reset();
    // A direction from its key on the keyboard or the pad's direction button; value and value2 are the left
    // stick's axes.
    ControlState GetUp();
    ControlState GetDown();
    ControlState GetLeft();
    ControlState GetRight();
    // Action i from its key (when bound) and its pad button (when bound); value and value2 are 255 when any edge
    // is set.
    ControlState GetAction(int32 i);
    // The input byte of this update from the held state of each getter.
    uint8 BuildInput();
};

// ---- Skater ----

enum SkaterState
{
    SS_NONE = 0,
    SS_STARTIDLE,
    SS_START,
    SS_FINISH,
    SS_CURTSEY,
    SS_STOP,
    SS_PUSHOFF_L,
    SS_PUSHOFF_R,
    SS_IDLE,
    SS_IDLE_PUSH_L,
    SS_IDLE_PUSH_R,
    SS_SKATE,
    SS_SKATE_TURN_L,
    SS_SKATE_TURN_R,
    SS_TRICK_MOHAWK,
    SS_TRICK_SPIRAL_01,
    SS_TRICK_SPIRAL_02,
    SS_TRICK_SPIRAL_03,
    SS_TRICK_BUNNYHOP,
    SS_TRICK_CHARLOTTE,
    SS_TRICK_SITSPIN,
    SS_TRICK_CAMELSPIN,
    SS_TRICK_UPRIGHTSPIN,
    SS_TRICK_LAYBACKSPIN,
    SS_TRICK_FLYINGSITSPIN,
    SS_TRICK_FLYINGCAMELSPIN,
    SS_TRICK_SPLITZ,
    SS_TRICK_RUSSIANSPLITZ,
    SS_TRICK_WALTZJUMP,
    SS_TRICK_DELAYEDAXEL,
    SS_TRICK_STAGJUMP,
    SS_TRICK_BUTTERFLY,
    SS_TRICK_COMBOSPIN_01,
    SS_TRICK_COMBOSPIN_02,
    SS_TRICK_TRIPLETOELOOP,
    SS_TRICK_TRIPLELUTZ,
    SS_TRICK_TRIPLESALCHOW,
    SS_TRICK_TRIPLEAXEL,
    SS_WHOOPSIE_WOBBLE_L,
    SS_WHOOPSIE_WOBBLE_R,
    SS_WHOOPSIE_FALL_FL,
    SS_WHOOPSIE_FALL_FR,
    SS_WHOOPSIE_FALL_L,
    SS_WHOOPSIE_FALL_R,
    SS_WHOOPSIE_STUMBLE_L,
    SS_WHOOPSIE_STUMBLE_R,
    SS_COUNT
};
// A trick k (1 to 24) is performed as this state plus k.
#define SS_TRICK_BASE SS_SKATE_TURN_R

// Kinds of trick (Skater::GetTrickKind).
#define TRICKKIND_OTHER 0
#define TRICKKIND_SPIN 1
#define TRICKKIND_JUMP 2

// Feedback of the trick judging.
#define SKATERFEEDBACK_NONE 0
#define SKATERFEEDBACK_CLEAN 1
#define SKATERFEEDBACK_EARLY 2
#define SKATERFEEDBACK_LATE 3
#define SKATERFEEDBACK_MISS 4

// replayMode
#define SKATERREPLAY_RECORD 0
#define SKATERREPLAY_PLAYBACK 1
#define SKATERREPLAY_FROZEN 2

#define SKATER_SCRIPT "Act_01_Solvie" // every skater's animation script and animation
#define SKATER_SPOKES 8
#define SKATER_FREESKATE_TIME 210.0f // seconds of a freeskate show
#define SKATER_GUIDE_VERTICES 38

class Skater
{
  public:
    uint8 bResetRequested;
    Vector worldPosition;
    Vector velocity; // units a second
    Vector rotation; // pitch, yaw, roll
    Vector previousRotation;
    Vector pathDirection;
    Vector previousPathDirection;
    Vector previousAxisX; // the model's x axis at the start of the update
    Vector lastLeftBladePoint;
    Vector lastRightBladePoint;
    Vector cameraPosition;  // the game camera's eye, written before each update
    float movementOverride; // -1 the throttle sets the target speed, else the target speed itself
    float targetSpeed;
    float speed;
    float maxSpeed;
    float throttle; // 0 to 1 in steps of 0.25
    float acceleration;
    float deceleration;
    float turn;       // yaw rate
    int32 forcedTurn; // 0 none, 1 forced left, 2 forced right
    float collisionRadius;
    float lateralOffset; // sideways from the path, -2 to 2
    float lateralVelocity;
    uint8 bFinished;
    uint8 bRoutineDone;
    Vector spokes[SKATER_SPOKES];
    Model* pModel;
    Model* pReflectionModel;
    VNAnimScript skaterScript;
    tStateMachine<Skater> states;
    LevelData* pLevel;
    PlayerData* pPlayer; // NULL without a profile; the replay's copy while a replay is watched
    ReplayPacket packet;
    ReplayPacket previousPacket;
    Controls controls;
    int32 replayMode;
    float elapsed; // seconds since the start animation began
    uint8 bStarted;
    int32 lastNodeIndex;
    int32 hits;
    int32 power;
    PathSpline path;
    TrickNode trickNodes[SKATINGPATH_TRICK_NODES];
    int32 nodeCount;
    int32 currentTrickSlot;
    int32 currentNode;
    int32 lastNode;
    float lastNodeFade;
    uint8 bInZone;
    uint8 bWasInZone;
    uint8 bWindow;
    uint8 bCloseAhead;
    uint8 bFailed;
    uint8 bShowGuide; // path following, guide ribbon and markers (not in freeskate)
    float pathTime;
    float pathLength;
    // Outputs of each update.
    int32 speedLevel;
    int32 requiredLevel;
    uint8 bNear;
    uint8 bMissed;
    int32 trickKind;
    int32 turnHint;
    int32 feedback;
    int32 skateSample1;
    int32 skateSample2;
    int32 iceSpinSample;
    int32 sparkleSample;
    SkateTrail trails[2];       // left, right
    TrickParticles sparkles[2]; // left, right
    float guideTargetColour[4];
    float guideColour[4];
    Model* pFlower;
    Model* pArrow;
    Material* pGuideMaterial;
    uint8 bIntroMode; // no current profile: the demo show
    float demoFade;
    int32 speedBarHighlight; // 0 off, 1 the guide blinks, 2 the speed bar blinks
    float speedBarClock;
    uint8 bTipGiven;
    uint8 bMissLineGiven;
    int32 queuedCompliment;
    int32 bladePoints[4]; // reference points of the front and back of the left and right blade

    // Once, on a zeroed record; ends with Reset.
    void Init();
    // The start or restart of a show.
    void Reset();
    void Deinit();
    void Update(float dt);
    void DrawModel();
    void DrawReflection();
    void DrawEffects();
    // Replaces both models.
    void LoadModels(const char* pModelName);
    // The path and trick points of the profile's choices for that level (the demo show's without a profile).
    void LoadPath(int32 level);

    bool IsDoingTrick();
    // hits / lastNodeIndex: the last trick point is the end marker.
    float GetProgress();
    static int32 GetTrickKind(int32 state);
    void SetSpeedBarHighlight(int32 state);
    void SetTipGiven(uint8 bGiven);
    void SetMissLineGiven(uint8 bGiven);
    void SetQueuedCompliment(int32 soundId);

    // Trick judging.
    void UpdateTrickApproach();
    void JudgeTrickButton();
    void CheckTrickNode();

    // Input, speed and steering.
    void SpeedInput(float dt);
    void SteerInput(float dt);
    void IntegrateTurn(float dt);
    void Move(float dt);
    void CollideRink(float dt);
    // The point reached after time s from p at velocity v turning at w radians a second.
    static void PredictArc(Vector* pOut, const Vector* pPosition, const Vector* pVelocity, float turnRate, float time);
    void UpdateBlades(float dt);

    void HandleAnimEvents();
    // The difficulty of the profile, 0 without one.
    int32 GetDifficulty();
    // The current trick point, NULL once every point is passed.
    TrickNode* GetCurrentNode();
};
