/*
 * Drives the skater through a routine. Update takes one input packet per step, from the controls
 * or from a replay, then judges the approach to the next trick point, advances the animation and
 * the state machine, and moves the skater. With the guide on, the skater follows the routine's
 * path; in freeskate she turns freely and is kept off the boards. The handlers in the state table
 * request their successor states, and the idle and skating ones also try tricks through
 * CheckTrickNode. Init must run before Reset and Update, and the drawing methods work from what
 * the last Update left behind.
 */
#include "Skater.h"

#include "Blitter.h"
#include "Collision.h"
#include "FileSys.h"
#include "Game.h"
#include "GameInterface.h"
#include "Input.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "StdMath.h"
#include "VNSound_FMod.h"
#include "View.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Scaled by the throttle before SKATER_SPEED_BASE is added: a throttle of 0.25 gives a target of
// 0.25 * 7 + 5 = 6.75, and full throttle gives 12.
#define SKATER_MAX_SPEED 7.0f
#define SKATER_ACCELERATION 4.0f // units a second each second
#define SKATER_DECELERATION 8.0f
#define SKATER_SPEED_BASE 5.0f     // added to any target speed above 0
#define SKATER_THROTTLE_STEP 0.25f // one press of accelerate or brake
// Four presses take the throttle from 0 to 1. Quarters are exact in a float, so the tests for 0
// and the conversion to a speed level need no tolerance.
#define SKATER_TWEEN_UPDATES 30
#define SKATER_SPOKE_LENGTH 0.75f
#define SKATER_COLLISION_RADIUS 1.0f
// Divided by the path length before use, as pathTime runs from 0 to 1: on a path of 240 the
// routine is over past 1 - 12 / 240 = 0.95.
#define SKATER_FINISH_LEAD 12.0f      // distance before the path's end at which the routine is over
#define SKATER_LATERAL_LIMIT 2.0f     // the model's sideways reach from the path
#define SKATER_TURN_HINT_OFFSET 1.2f  // sideways offset past which the player is told to steer back
#define SKATER_FREE_TURN_RATE 5.0f    // radians a second each second
#define SKATER_FREE_TURN_LIMIT 3.0f   // radians a second
#define SKATER_FREE_TURN_DAMPING 4.0f // of the turn lost a second
#define SKATER_SPRAY_THRESHOLD 0.004f
#define SKATER_ON_ICE 0.05f       // a blade point below this height is on the ice
#define SKATER_TRAIL_SPACING 0.1f // distance the front of a blade moves between trail segments
#define SKATER_LAST_NODE_FADE 0.99f
// A marker that starts at SKATER_LAST_NODE_FADE is gone after 40 updates (0.99 / 0.025 = 39.6).
#define SKATER_FADE_STEP 0.025f // of the last point's marker, an update
#define SKATER_SPEEDBAR_BLINK_TIME 3.0f

// Indexed by the profile's skater number, so the order must not change. It differs from the order
// noted for the skater buttons in SelectionMenu.h.
static const char* const SKATER_MODELS[3] = {"Act_01_Solvie", "Act_02_Kestine", "Act_03_Avrine"};
// Listed in the order of the enum below, since LoadModels stores the point indices under the same
// index. The space that ends the last name is part of the string looked up.
static const char* const SKATER_BLADE_POINTS[4] = {"R_Blade_FL", "R_Blade_BL", "R_Blade_FR", "R_Blade_BR "};
enum
{
    BLADE_LEFT_FRONT,
    BLADE_LEFT_BACK,
    BLADE_RIGHT_FRONT,
    BLADE_RIGHT_BACK
};
// The demo show performs its trick points of slots 0 to 3 so.
static const int32 SKATER_DEMO_TRICKS[4] = {SS_TRICK_WALTZJUMP, SS_TRICK_UPRIGHTSPIN, SS_TRICK_FLYINGCAMELSPIN,
                                            SS_TRICK_LAYBACKSPIN};

// ---------------------------------------------------------------------------------------------------------------
// Controls

// Pad direction buttons of port 8.
#define CONTROLS_PAD_UP 4
#define CONTROLS_PAD_RIGHT 5
#define CONTROLS_PAD_DOWN 6
#define CONTROLS_PAD_LEFT 7

// Copies both tables whole, so the caller's arrays must be at least as long as the members. keys
// holds the four directions (up, down, left, right) and then the actions; pads holds the actions
// alone.
bool Controls::Set(const int32* pKeys, const int32* pPads)
{
    std::memcpy(keys, pKeys, sizeof(keys));
    std::memcpy(pads, pPads, sizeof(pads));
    return true;
}

// Clears the input system's state, not the bindings: keys and pads keep what Set stored.
void Controls::Reset()
{
    Input_Clear();
}

// Merges a key and a pad button into one state. A reading of 255 counts as held.
static ControlState Controls_GetDirection(int32 key, int32 pad)
{
    ControlState state = {};
    state.held =
        Input_GetValue(INPUT_PORT_KEYBOARD, key) == 255 || Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, pad) == 255;
    state.pressed = Input_Pressed(INPUT_PORT_KEYBOARD, key) || Input_Pressed(INPUT_PORT_FIRST_JOYSTICK, pad);
    state.released = Input_Released(INPUT_PORT_KEYBOARD, key) || Input_Released(INPUT_PORT_FIRST_JOYSTICK, pad);
    // The stick's two axes are reported whichever direction was asked for, and they do not
    // influence held, pressed or released.
    state.value = (uint8)Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, PSX_BID_LHORIZANALOG);
    state.value2 = (uint8)Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, PSX_BID_LVERTANALOG);
    return state;
}

ControlState Controls::GetUp()
{
    return Controls_GetDirection(keys[0], CONTROLS_PAD_UP);
}

ControlState Controls::GetDown()
{
    return Controls_GetDirection(keys[1], CONTROLS_PAD_DOWN);
}

ControlState Controls::GetLeft()
{
    return Controls_GetDirection(keys[2], CONTROLS_PAD_LEFT);
}

ControlState Controls::GetRight()
{
    return Controls_GetDirection(keys[3], CONTROLS_PAD_RIGHT);
}

// Merges the key and pad button bound to action i; an index out of range gives an all-zero state.
// A key of 0 and a pad of -1 mean unbound and are skipped, so an action can have either, both or
// neither.
ControlState Controls::GetAction(int32 i)
{
    ControlState state = {};
    if (i < 0 || i >= CONTROLS_ACTIONS)
        return state;
    // The first four keys are the directions, so action 0 is keys[4] but pads[0].
    const int32 key = keys[4 + i];
    const int32 pad = pads[i];
    if (key != 0)
    {
        state.held |= Input_GetValue(INPUT_PORT_KEYBOARD, key) == 255;
        state.pressed |= Input_Pressed(INPUT_PORT_KEYBOARD, key);
        state.released |= Input_Released(INPUT_PORT_KEYBOARD, key);
    }
    if (pad != -1)
    {
        state.held |= Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, pad) == 255;
        state.pressed |= Input_Pressed(INPUT_PORT_FIRST_JOYSTICK, pad);
        state.released |= Input_Released(INPUT_PORT_FIRST_JOYSTICK, pad);
    }
    // Actions have no analogue reading, so both values are simply full or zero.
    state.value = state.value2 = (state.held || state.pressed || state.released) ? 255 : 0;
    return state;
}

// Packs the held controls into the one byte that goes into the packet. Movement and judging read
// that byte rather than the controls, which is what lets a replay drive the same code.
uint8 Controls::BuildInput()
{
    uint8 input = 0;
    if (GetUp().held)
        input |= SKATERINPUT_ACCELERATE;
    if (GetDown().held)
        input |= SKATERINPUT_BRAKE;
    if (GetLeft().held)
        input |= SKATERINPUT_LEFT;
    if (GetRight().held)
        input |= SKATERINPUT_RIGHT;
    // The four actions take consecutive bits from SKATERINPUT_TRICK upwards, so these bits must
    // stay adjacent and fit into the byte. JudgeTrickButton looks at the first of them alone.
    for (int32 i = 0; i < 4; i++)
        if (GetAction(i).held)
            input |= (uint8)(SKATERINPUT_TRICK << i);
    return input;
}

// ---------------------------------------------------------------------------------------------------------------
// The state table

// The animation has run out: no blend pending and no frame step.
static bool Skater_AnimStopped(Skater* pSkater)
{
    return pSkater->skaterScript.tweenUpdates == 0 && pSkater->skaterScript.step == 0.0f;
}

// Blends into the named animation over SKATER_TWEEN_UPDATES updates; the length is counted in
// updates, not seconds.
static void Skater_Tween(Skater* pSkater, const char* pAnimName)
{
    pSkater->skaterScript.TweenAnim(pSkater->skaterScript.GetAnim(pAnimName), SKATER_TWEEN_UPDATES);
}

// Reads the packet, so a replayed press moves the states on just as a live one does.
static bool Skater_Accelerating(Skater* pSkater)
{
    return (pSkater->packet.input & SKATERINPUT_ACCELERATE) != 0;
}

// Fills the exit slot of the rows built with SKATER_ROW.
static void Skater_NoExit(Skater* pSkater)
{
    (void)pSkater;
}

// Sets the animation outright where the other enter handlers blend, so a reset does not show a
// blend from the pose the last run ended in.
static void Skater_EnterStartIdle(Skater* pSkater)
{
    pSkater->skaterScript.SetAnim(pSkater->skaterScript.GetAnim("start_idle_01"));
}

static void Skater_UpdateStartIdle(Skater* pSkater, float dt)
{
    (void)dt;
    if (Skater_Accelerating(pSkater))
        pSkater->states.RequestState(SS_START);
}

// Setting bStarted starts the routine's clock in Update, so time spent waiting in the start pose
// is not counted.
static void Skater_EnterStart(Skater* pSkater)
{
    Skater_Tween(pSkater, "start_01");
    pSkater->bStarted = 1;
}

static void Skater_EnterCurtsey(Skater* pSkater)
{
    Skater_Tween(pSkater, pSkater->bIntroMode ? "FMVcurtsey" : "curtsey");
}

// The last state of a routine: it requests no successor, so the skater stays here with
// bRoutineDone set until Reset.
static void Skater_UpdateCurtsey(Skater* pSkater, float dt)
{
    (void)dt;
    if (Skater_AnimStopped(pSkater))
        pSkater->bRoutineDone = 1;
}

// Either a press of accelerate or the end of the skid leads back to idle.
static void Skater_UpdateStop(Skater* pSkater, float dt)
{
    (void)dt;
    if (Skater_Accelerating(pSkater) || Skater_AnimStopped(pSkater))
        pSkater->states.RequestState(SS_IDLE);
}

// Glides until the speed calls for skating, with an occasional push for variety.
static void Skater_UpdateIdle(Skater* pSkater, float dt)
{
    (void)dt;
    if (pSkater->speed > 0.5f)
    {
        // One draw decides both feet: 0 pushes left, 1 pushes right and the other 98 values do
        // nothing, so about two updates in a hundred start a push.
        const int32 draw = StdMath_Rand() % 100;
        if (draw == 0)
            pSkater->states.RequestState(SS_IDLE_PUSH_L);
        else if (draw == 1)
            pSkater->states.RequestState(SS_IDLE_PUSH_R);
    }
    // Skating starts above 2.0 but ends below 1.9; the gap stops a speed close to the threshold
    // from flipping between the two states.
    if (pSkater->speed > 2.0f)
        pSkater->states.RequestState(SS_SKATE);
    // Tricks, and the change to SS_FINISH, start from this call, so a state that leaves it out
    // plays to its end first.
    pSkater->CheckTrickNode();
}

static void Skater_UpdateIdlePush(Skater* pSkater, float dt)
{
    (void)dt;
    if (Skater_AnimStopped(pSkater))
        pSkater->states.RequestState(SS_IDLE);
    if (pSkater->speed > 2.0f)
        pSkater->states.RequestState(SS_SKATE);
    pSkater->CheckTrickNode();
}

// Positive turn is to the left. A turn state starts beyond 0.25 and ends within 0.1, so a wavering
// turn rate does not restart the blends.
static void Skater_UpdateSkate(Skater* pSkater, float dt)
{
    (void)dt;
    if (pSkater->turn > 0.25f)
        pSkater->states.RequestState(SS_SKATE_TURN_L);
    if (pSkater->turn < -0.25f)
        pSkater->states.RequestState(SS_SKATE_TURN_R);
    if (pSkater->speed < 1.9f)
        pSkater->states.RequestState(SS_IDLE);
    pSkater->CheckTrickNode();
}

static void Skater_UpdateTurnLeft(Skater* pSkater, float dt)
{
    (void)dt;
    if (pSkater->turn < 0.1f)
        pSkater->states.RequestState(SS_SKATE);
    if (pSkater->speed < 1.9f)
        pSkater->states.RequestState(SS_IDLE);
    pSkater->CheckTrickNode();
}

static void Skater_UpdateTurnRight(Skater* pSkater, float dt)
{
    (void)dt;
    if (pSkater->turn > -0.1f)
        pSkater->states.RequestState(SS_SKATE);
    if (pSkater->speed < 1.9f)
        pSkater->states.RequestState(SS_IDLE);
    pSkater->CheckTrickNode();
}

// The update of a state that moves on once its animation has run out.
template <int32 NEXT> static void Skater_UpdateUntilStopped(Skater* pSkater, float dt)
{
    (void)dt;
    if (Skater_AnimStopped(pSkater))
        pSkater->states.RequestState(NEXT);
}

// The enter handler of a state that blends into its animation.
#define SKATER_ENTER(state, anim)                                                                                      \
    static void Skater_Enter_##state(Skater* pSkater)                                                                  \
    {                                                                                                                  \
        Skater_Tween(pSkater, anim);                                                                                   \
    }
// Each line defines Skater_Enter_ followed by the state's name, which SKATER_ANIM_ROW pastes
// together again in the table. A state listed with that row therefore needs a line here, or the
// table does not compile.
SKATER_ENTER(SS_FINISH, "final_pose_01")
SKATER_ENTER(SS_STOP, "skid")
SKATER_ENTER(SS_PUSHOFF_L, "push_offopp")
SKATER_ENTER(SS_PUSHOFF_R, "push_off")
SKATER_ENTER(SS_IDLE, "idle_01")
SKATER_ENTER(SS_IDLE_PUSH_L, "idle_02")
SKATER_ENTER(SS_IDLE_PUSH_R, "idle_03")
SKATER_ENTER(SS_SKATE, "skate")
SKATER_ENTER(SS_SKATE_TURN_L, "turn_left")
SKATER_ENTER(SS_SKATE_TURN_R, "turn_right")
SKATER_ENTER(SS_TRICK_MOHAWK, "mohawk")
SKATER_ENTER(SS_TRICK_SPIRAL_01, "spiral_01")
SKATER_ENTER(SS_TRICK_SPIRAL_02, "spiral_02")
SKATER_ENTER(SS_TRICK_SPIRAL_03, "spiral_03")
SKATER_ENTER(SS_TRICK_BUNNYHOP, "bunny_hop")
SKATER_ENTER(SS_TRICK_CHARLOTTE, "charlotte")
SKATER_ENTER(SS_TRICK_SITSPIN, "sit_spin")
SKATER_ENTER(SS_TRICK_CAMELSPIN, "camel_spin")
SKATER_ENTER(SS_TRICK_UPRIGHTSPIN, "upright_spin")
SKATER_ENTER(SS_TRICK_LAYBACKSPIN, "layback_spin")
SKATER_ENTER(SS_TRICK_FLYINGSITSPIN, "flying_sit_spin")
SKATER_ENTER(SS_TRICK_FLYINGCAMELSPIN, "flying_camel_spin")
SKATER_ENTER(SS_TRICK_SPLITZ, "splitz")
SKATER_ENTER(SS_TRICK_RUSSIANSPLITZ, "russian_splitz")
SKATER_ENTER(SS_TRICK_WALTZJUMP, "waltz_jump")
SKATER_ENTER(SS_TRICK_DELAYEDAXEL, "delayed_axel")
SKATER_ENTER(SS_TRICK_STAGJUMP, "stag_jump")
SKATER_ENTER(SS_TRICK_BUTTERFLY, "butterfly")
SKATER_ENTER(SS_TRICK_COMBOSPIN_01, "combo_spin_01")
SKATER_ENTER(SS_TRICK_COMBOSPIN_02, "combo_spin_02")
SKATER_ENTER(SS_TRICK_TRIPLETOELOOP, "triple_toeloop")
SKATER_ENTER(SS_TRICK_TRIPLELUTZ, "triple_lutz")
SKATER_ENTER(SS_TRICK_TRIPLESALCHOW, "triple_salchow")
SKATER_ENTER(SS_TRICK_TRIPLEAXEL, "triple_axel")
SKATER_ENTER(SS_WHOOPSIE_WOBBLE_L, "wobble_L")
SKATER_ENTER(SS_WHOOPSIE_WOBBLE_R, "wobble_R")
SKATER_ENTER(SS_WHOOPSIE_FALL_FL, "fall_frontL")
SKATER_ENTER(SS_WHOOPSIE_FALL_FR, "fall_frontR")
SKATER_ENTER(SS_WHOOPSIE_FALL_L, "fall_backL")
SKATER_ENTER(SS_WHOOPSIE_FALL_R, "fall_backR")
SKATER_ENTER(SS_WHOOPSIE_STUMBLE_L, "stumble_L")
SKATER_ENTER(SS_WHOOPSIE_STUMBLE_R, "stumble_R")
#undef SKATER_ENTER

#define SKATER_ROW(state, enter, update)                                                                               \
    {                                                                                                                  \
        state, #state, enter, update, NULL, Skater_NoExit                                                              \
    }
#define SKATER_ANIM_ROW(state, next) SKATER_ROW(state, Skater_Enter_##state, Skater_UpdateUntilStopped<next>)

static const tState<Skater> SKATER_STATES[SS_COUNT] = {
    {SS_NONE, "SS_NONE", NULL, NULL, NULL, NULL},
    SKATER_ROW(SS_STARTIDLE, Skater_EnterStartIdle, Skater_UpdateStartIdle),
    SKATER_ROW(SS_START, Skater_EnterStart, Skater_UpdateUntilStopped<SS_SKATE>),
    SKATER_ANIM_ROW(SS_FINISH, SS_CURTSEY),
    SKATER_ROW(SS_CURTSEY, Skater_EnterCurtsey, Skater_UpdateCurtsey),
    SKATER_ROW(SS_STOP, Skater_Enter_SS_STOP, Skater_UpdateStop),
    SKATER_ANIM_ROW(SS_PUSHOFF_L, SS_IDLE),
    SKATER_ANIM_ROW(SS_PUSHOFF_R, SS_IDLE),
    SKATER_ROW(SS_IDLE, Skater_Enter_SS_IDLE, Skater_UpdateIdle),
    SKATER_ROW(SS_IDLE_PUSH_L, Skater_Enter_SS_IDLE_PUSH_L, Skater_UpdateIdlePush),
    SKATER_ROW(SS_IDLE_PUSH_R, Skater_Enter_SS_IDLE_PUSH_R, Skater_UpdateIdlePush),
    SKATER_ROW(SS_SKATE, Skater_Enter_SS_SKATE, Skater_UpdateSkate),
    SKATER_ROW(SS_SKATE_TURN_L, Skater_Enter_SS_SKATE_TURN_L, Skater_UpdateTurnLeft),
    SKATER_ROW(SS_SKATE_TURN_R, Skater_Enter_SS_SKATE_TURN_R, Skater_UpdateTurnRight),
    SKATER_ANIM_ROW(SS_TRICK_MOHAWK, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_SPIRAL_01, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_SPIRAL_02, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_SPIRAL_03, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_BUNNYHOP, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_CHARLOTTE, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_SITSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_CAMELSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_UPRIGHTSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_LAYBACKSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_FLYINGSITSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_FLYINGCAMELSPIN, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_SPLITZ, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_RUSSIANSPLITZ, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_WALTZJUMP, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_DELAYEDAXEL, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_STAGJUMP, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_BUTTERFLY, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_COMBOSPIN_01, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_COMBOSPIN_02, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_TRICK_TRIPLETOELOOP, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_TRIPLELUTZ, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_TRIPLESALCHOW, SS_SKATE),
    SKATER_ANIM_ROW(SS_TRICK_TRIPLEAXEL, SS_SKATE),
    SKATER_ANIM_ROW(SS_WHOOPSIE_WOBBLE_L, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_WOBBLE_R, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_FALL_FL, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_FALL_FR, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_FALL_L, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_FALL_R, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_STUMBLE_L, SS_PUSHOFF_R),
    SKATER_ANIM_ROW(SS_WHOOPSIE_STUMBLE_R, SS_PUSHOFF_R),
};
#undef SKATER_ANIM_ROW
#undef SKATER_ROW

// ---------------------------------------------------------------------------------------------------------------
// Set-up

static const float SKATER_WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Makes a marker model in plain white, which the drawing code tints through the model's colour.
// Returns NULL when the model cannot be made; DrawEffects tests for that before drawing.
static Model* Skater_CreateMarker(const char* pName)
{
    Model* pMarker = Model::Create(pName, NULL);
    if (pMarker)
    {
        pMarker->SetVertexColour(SKATER_WHITE, NULL);
        pMarker->materialTypeOverride = 3;
    }
    return pMarker;
}

// Picks the profile and level, then loads the models, path, effects and sounds, and ends with
// Reset. A current player of -1 means the demo show: no profile, level 1 and skater 0.
void Skater::Init()
{
    const int32 current = GameData::GetCurrentPlayer();
    const int32 level = current >= 0 ? GameData::GetCurrentLevel() : 1;
    pPlayer = current == -1 ? NULL : GameData::GetPlayer(current);
    pLevel = GameData::GetLevel(level);
    // For a replay, pPlayer is pointed at the recorded header inside Replay, so the skater,
    // costume, level and difficulty are those of the recording. The current profile must then be
    // fetched from GameData, as Reset does.
    if (pPlayer && pPlayer->mode == PLAYERMODE_REPLAY)
    {
        Replay::LoadCurrentSlot();
        pPlayer = &Replay::GetTemporaryHeader()->player;
        // The watched show's own level, as the screen loads it: its start and trick lists.
        pLevel = GameData::GetLevel(pPlayer->level);
    }
    bIntroMode = current == -1;
    pModel = NULL;
    skaterScript.Init(SKATER_SCRIPT);

    const int32 skater = pPlayer ? pPlayer->skater : 0;
    GameInterface::LoadSkaterModel(skater);
    if (skater >= 0 && skater < 3)
        LoadModels(SKATER_MODELS[skater]);
    // Costumes are numbered in blocks of five per level in a show: choice 3 on level 2 gives 3 + 5
    // * 2 = 13. The exhibition modes store the number directly, and -1 stands when neither
    // applies.
    int32 costume = -1;
    if (pPlayer && pPlayer->mode == PLAYERMODE_SHOW)
        costume = pPlayer->costume[pPlayer->level][skater] + 5 * pPlayer->level;
    else if (pPlayer && (pPlayer->mode == PLAYERMODE_EXHIBITION || pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE))
        costume = pPlayer->exhibitionCostume[skater];
    GameInterface::SetCostume(skater, costume);

    // Horizontal feelers 45 degrees apart, turned once here and then cast by CollideRink around
    // the skater.
    for (int32 i = 0; i < SKATER_SPOKES; i++)
    {
        const Vector spoke = {0.0f, 0.0f, SKATER_SPOKE_LENGTH, 0.0f};
        Matrix yaw;
        yaw.SetRotationYaw((float)i * (PI / 4.0f));
        spokes[i].ApplyRotMatrix(&spoke, &yaw);
        spokes[i].w = 0.0f;
    }

    controls.Set(GameData::GetKeys(), GameData::GetPads());
    // The path must be initialised before LoadPath fills it.
    path.Init(SKATINGPATH_NODES, 1);
    LoadPath(pPlayer ? pPlayer->level : 1);
    // Starting from zero makes the guide fade in, as UpdateBlades eases the colour towards its
    // target.
    for (int32 c = 0; c < 4; c++)
        guideTargetColour[c] = guideColour[c] = 0.0f;

    trails[0].Init();
    trails[1].Init();
    TrickParticles::InitType();
    sparkles[0].Attach(this, "r_blade_bl");
    sparkles[1].Attach(this, "r_blade_br ");

    pFlower = Skater_CreateMarker("flower");
    pArrow = Skater_CreateMarker("directional_arrow");
    pGuideMaterial = Material::Create("BlankWhite");

    skateSample1 = Sound_FindSound("skate_01");
    skateSample2 = Sound_FindSound("skate_02");
    sparkleSample = Sound_FindSound("sparkle_02");
    iceSpinSample = Sound_FindSound("icespin_01");

    // The table must be in place before Reset, which sets the first state.
    states.Init(this, SKATER_STATES, SS_COUNT);
    Reset();
}

// Creates the skater and her reflection with the same script, so one set of animation values can
// drive both. It may be called again: the models of an earlier call are destroyed first.
void Skater::LoadModels(const char* pModelName)
{
    if (pModel)
        pModel->Destroy();
    if (pReflectionModel)
        pReflectionModel->Destroy();
    pModel = Model::Create(pModelName, SKATER_SCRIPT);
    // "Act_02_Kestine" reflects as "Act_02_Reflection".
    char reflection[MODEL_NAME_SIZE];
    std::snprintf(reflection, sizeof(reflection), "%.7sReflection", pModelName);
    pReflectionModel = Model::Create(reflection, SKATER_SCRIPT);
    for (Model* pOne : {pModel, pReflectionModel})
    {
        pOne->materialTypeOverride = 0;
        pOne->SetVertexColour(SKATER_WHITE, NULL);
    }
    // The indices belong to this model and have to be looked up again whenever it is replaced.
    for (int32 i = 0; i < 4; i++)
        bladePoints[i] = pModel->GetRefPointIndex(SKATER_BLADE_POINTS[i]);
    GameInterface::SetAccessory(pModel);
}

void Skater::LoadPath(int32 level)
{
    nodeCount = SkatingPath_Load(pPlayer, pLevel, level, &path, trickNodes, &pathLength);
    // Where the routine ends in an end marker, this index is also the number of tricks: six nodes
    // give index 5, so five tricks and the marker. GetProgress divides by it.
    lastNodeIndex = nodeCount - 1;
}

// Puts the skater back at the start of the same routine. Models, path and bindings are kept, and
// so are the guide's colours.
void Skater::Reset()
{
    // Leaves the loading of the replay to the next Update.
    bResetRequested = 1;
    worldPosition = {pLevel->startPosition[0], pLevel->startPosition[1], pLevel->startPosition[2],
                     pLevel->startPosition[3]};
    velocity = {};
    rotation = {0.0f, pLevel->startRotation, 0.0f, 0.0f};
    previousRotation = rotation;
    pathDirection = previousPathDirection = {};
    previousAxisX = {1.0f, 0.0f, 0.0f, 0.0f};
    cameraPosition = {};
    // Zero pins the target speed to 0 whatever the throttle says, until a "start_movement" event
    // sets it to -1.
    movementOverride = 0.0f;
    targetSpeed = 0.0f;
    speed = 0.0f;
    maxSpeed = SKATER_MAX_SPEED;
    throttle = 0.0f;
    acceleration = SKATER_ACCELERATION;
    deceleration = SKATER_DECELERATION;
    turn = 0.0f;
    forcedTurn = 0;
    collisionRadius = SKATER_COLLISION_RADIUS;

    Replay::ResetPlayback();
    packet = previousPacket = {};
    controls.Reset();
    const int32 current = GameData::GetCurrentPlayer();
    // Asks GameData rather than pPlayer, because in a replay pPlayer is the recorded profile,
    // whose mode is that of the recorded show.
    replayMode = current >= 0 && GameData::GetPlayer(current)->mode == PLAYERMODE_REPLAY ? SKATERREPLAY_PLAYBACK
                                                                                         : SKATERREPLAY_RECORD;

    elapsed = 0.0f;
    bStarted = 0;
    hits = 0;
    power = 0;
    // More than a drawing switch: Move follows the path when this is set and steers freely when it
    // is not.
    bShowGuide = pPlayer && pPlayer->difficulty == DIFFICULTY_FREESKATE ? 0 : 1;
    pathTime = 0.0f;
    lateralOffset = lateralVelocity = 0.0f;
    bFinished = bRoutineDone = 0;
    currentTrickSlot = 0;
    currentNode = 0;
    // -1 means that no trick point has been passed yet, so no fading marker is drawn.
    lastNode = -1;
    lastNodeFade = 1.0f;
    bInZone = bWasInZone = bWindow = bCloseAhead = bFailed = 0;
    speedLevel = requiredLevel = trickKind = turnHint = feedback = 0;
    bNear = bMissed = 0;

    trails[0].Reset();
    trails[1].Reset();
    sparkles[0].Reset();
    sparkles[1].Reset();
    demoFade = 0.0f;
    speedBarHighlight = 0;
    speedBarClock = 0.0f;
    GameInterface::SetApplauseHandle(0);
    GameInterface::SetFadeMode(0);
    states.SetState(SS_STARTIDLE);
}

void Skater::Deinit()
{
    if (pGuideMaterial)
        pGuideMaterial->Destroy();
    pGuideMaterial = NULL;
    // The pointers are cleared along with the models, because LoadModels destroys whatever it
    // still finds in them.
    for (Model** ppModel : {&pFlower, &pArrow, &pModel, &pReflectionModel})
    {
        if (*ppModel)
            (*ppModel)->Destroy();
        *ppModel = NULL;
    }
    sparkles[0].Release();
    sparkles[1].Release();
    trails[0].Release();
    trails[1].Release();
    path.Deinit();
    skaterScript.Destroy();
}

// ---------------------------------------------------------------------------------------------------------------
// The update

int32 Skater::GetDifficulty()
{
    // The demo show has no profile and runs as a beginner, so its tricks need no button.
    return pPlayer ? pPlayer->difficulty : DIFFICULTY_BEGINNER;
}

TrickNode* Skater::GetCurrentNode()
{
    // Past the last point (a routine without an end marker) there is none: no record beyond the file's is read.
    return currentNode >= 0 && currentNode < nodeCount ? &trickNodes[currentNode] : NULL;
}

// The order of the steps matters. The approach is updated before the button is judged, since
// judging needs the window and speed level; judging comes before states.Update, whose handlers
// read power through CheckTrickNode; Move comes last so that it sees this step's movement events,
// and UpdateBlades then works from the new placement.
void Skater::Update(float dt)
{
    if (bStarted && !bFinished)
        elapsed += dt;
    // These report on a single update and are worked out afresh below, so a reader must pick them
    // up before the next one.
    speedLevel = requiredLevel = trickKind = turnHint = feedback = 0;
    bNear = bMissed = 0;
    // The work Reset put off: the demo show loads its fixed recording and a watched show its slot,
    // so playback starts from the beginning.
    if (bResetRequested)
    {
        bResetRequested = 0;
        elapsed = 0.0f;
        if (bIntroMode)
        {
            Replay::LoadTemporary(REPLAY_INTRO_FILE);
            replayMode = SKATERREPLAY_PLAYBACK;
        }
        else if (replayMode == SKATERREPLAY_PLAYBACK)
        {
            Replay::LoadCurrentSlot();
        }
    }
    const int32 difficulty = GetDifficulty();
    // Freeskate is limited by time. The two closing states are left out so that the flag is not
    // raised again while the ending plays.
    if (difficulty == DIFFICULTY_FREESKATE && elapsed > SKATER_FREESKATE_TIME && states.nCurrent != SS_FINISH &&
        states.nCurrent != SS_CURTSEY)
        bFinished = 1;

    // Kept so that a new press can be told from a held button by comparing the two packets.
    previousPacket = packet;
    if (replayMode == SKATERREPLAY_RECORD)
    {
        packet = {};
        packet.input = controls.BuildInput();
        packet.count = 0;
        Replay::SetNextPacket(&packet);
    }
    else if (replayMode == SKATERREPLAY_PLAYBACK)
    {
        Replay::GetNextPacket(&packet);
    }
    else
    {
        // Any other mode freezes the skater: neither animation nor movement advances.
        return;
    }

    // The heading and the sideways axis are saved before Move changes them; Move derives the turn
    // rate from the first and UpdateBlades the spray from the second.
    previousRotation = rotation;
    const Matrix* pRoot = &pModel->pMatrices[0];
    previousAxisX = {pRoot->m[0][0], pRoot->m[0][1], pRoot->m[0][2], pRoot->m[0][3]};

    UpdateTrickApproach();
    // Advanced alone turns steering into a sideways offset from the path. Beginner and
    // intermediate stay on its centre line, and freeskate steers in Move.
    switch (difficulty)
    {
    case DIFFICULTY_ADVANCED:
        SpeedInput(dt);
        SteerInput(dt);
        JudgeTrickButton();
        IntegrateTurn(dt);
        break;
    case DIFFICULTY_FREESKATE:
        SpeedInput(dt);
        SteerInput(dt);
        JudgeTrickButton();
        break;
    default:
        SpeedInput(dt);
        JudgeTrickButton();
        break;
    }

    // One script drives both models, which keeps the reflection in step. The events of this
    // advance are handled before the states update.
    skaterScript.Advance();
    skaterScript.ApplyToAnimation(pModel->pAnimation);
    skaterScript.ApplyToAnimation(pReflectionModel->pAnimation);
    HandleAnimEvents();
    states.Update(dt);

    if (!bFinished)
    {
        const TrickNode* pNode = GetCurrentNode();
        // A negative slot is the end marker, so reaching it ends the routine even when the path
        // has distance left. The flag takes effect once an idle or skating state calls
        // CheckTrickNode.
        if ((pNode && pNode->slot < 0) || pathTime > 1.0f - SKATER_FINISH_LEAD / pathLength)
            bFinished = 1;
    }
    Move(dt);
    UpdateBlades(dt);

    // Only the blade farther from the skater's centre sparkles.
    float reach[2];
    for (int32 i = 0; i < 2; i++)
    {
        const Vector* pLast = &sparkles[i].lastPosition;
        const Vector v = {pLast->x - worldPosition.x, pLast->y, pLast->z - worldPosition.z, 0.0f};
        reach[i] = v.Magnitude();
    }
    // At equal distance neither is updated.
    if (reach[0] > reach[1])
        sparkles[0].Update();
    else if (reach[1] > reach[0])
        sparkles[1].Update();

    if (bIntroMode && states.nCurrent == SS_FINISH)
    {
        // Rises by 0.01 an update, so the fade is complete after about 100 updates in the final
        // pose.
        demoFade += 0.01f;
        if (demoFade > 1.0f)
            demoFade = 1.0f;
    }
    if (GameInterface::GetFadeMode() != 0 && GameInterface::GetApplauseHandle() != 0)
        GameInterface::FadeSound(GameInterface::GetSparkleSound(), GameInterface::GetFadeMode());
    if (speedBarHighlight != 0)
    {
        speedBarClock += dt;
        if (speedBarClock > SKATER_SPEEDBAR_BLINK_TIME)
        {
            speedBarHighlight = 0;
            speedBarClock = 0.0f;
        }
    }
}

// Acts on the named events the script reports for this step, fetched by index until there are no
// more. They time sounds, movement, sparkles and falls to the frames of the animation.
void Skater::HandleAnimEvents()
{
    // Marks in a trick's animation where a failed attempt breaks off, each with the fall it leads
    // to.
    static const struct
    {
        const char* pName;
        int32 state;
    } FAILS[4] = {{"failFrontL", SS_WHOOPSIE_FALL_FL},
                  {"failFrontR", SS_WHOOPSIE_FALL_FR},
                  {"failBackL", SS_WHOOPSIE_FALL_L},
                  {"failBackR", SS_WHOOPSIE_FALL_R}};
    for (int32 n = 0;; n++)
    {
        const char* pEvent = skaterScript.GetEvent(n);
        if (!pEvent)
            break;
        // -1 hands the speed back to the throttle and 0 brings the skater to a halt; Move reads
        // the value.
        if (FileSys_CompareNames(pEvent, "start_movement") == 0)
            movementOverride = -1.0f;
        else if (FileSys_CompareNames(pEvent, "stop_movement") == 0)
            movementOverride = 0.0f;
        else if (FileSys_CompareNames(pEvent, "sparkle") == 0)
        {
            // Two sounds start together: the sparkle, which Update then fades in, and the ice
            // spin, whose voice is kept in the applause handle. Update needs that handle to be
            // non-zero for the fade to run.
            sparkles[0].enabled = sparkles[1].enabled = 1;
            GameInterface::SetSparkleSound(Sound_PlayV(sparkleSample, 0, 0));
            GameInterface::SetFadeSound(GameInterface::GetSparkleSound());
            GameInterface::SetFadeMode(GAMEINTERFACE_FADE_IN);
            GameInterface::SetApplauseHandle(Sound_PlayV(iceSpinSample, 63, 63));
        }
        else if (FileSys_CompareNames(pEvent, "no_sparkle") == 0)
        {
            sparkles[0].enabled = sparkles[1].enabled = 0;
            GameInterface::SetFadeSound(GameInterface::GetSparkleSound());
            GameInterface::SetFadeMode(GAMEINTERFACE_FADE_OUT);
            Sound_Stop(GameInterface::GetApplauseHandle());
            GameInterface::SetApplauseHandle(0);
        }
        else if (FileSys_CompareNames(pEvent, "footscrape_L") == 0)
            Sound_Play(skateSample1);
        else if (FileSys_CompareNames(pEvent, "footscrape_R") == 0 || FileSys_CompareNames(pEvent, "landing") == 0)
            Sound_Play(skateSample2);
        else if (FileSys_CompareNames(pEvent, "compliment") == 0)
        {
            // The line waits for this event so that it falls at the right moment of the trick, and
            // is cleared so that it is not queued twice.
            GameInterface::QueueVoice(queuedCompliment);
            queuedCompliment = 0;
        }
        else if (bFailed)
        {
            // A clean trick passes the same marks without effect, since bFailed is then 0. The
            // flag is cleared once the fall is requested, so one failure causes one fall.
            for (const auto& fail : FAILS)
            {
                if (FileSys_CompareNames(pEvent, fail.pName) != 0)
                    continue;
                states.RequestState(fail.state);
                bFailed = 0;
                break;
            }
        }
    }
}

bool Skater::IsDoingTrick()
{
    // Relies on the order of the states: the wobbles, falls and stumbles come after the tricks and
    // count as well, so they block steering too.
    return states.nCurrent >= SS_TRICK_MOHAWK;
}

float Skater::GetProgress()
{
    // A routine of the end marker alone has no trick to score.
    if (lastNodeIndex <= 0)
        return 0.0f;
    // The share of the tricks performed cleanly: 3 hits out of 5 give 0.6.
    return (float)hits / (float)lastNodeIndex;
}

// Sorts a trick state into the kind reported in trickKind. The triple jumps, the delayed axel and
// the splits count as TRICKKIND_OTHER.
int32 Skater::GetTrickKind(int32 state)
{
    switch (state)
    {
    case SS_TRICK_BUNNYHOP:
    case SS_TRICK_WALTZJUMP:
    case SS_TRICK_STAGJUMP:
        return TRICKKIND_JUMP;
    case SS_TRICK_SITSPIN:
    case SS_TRICK_CAMELSPIN:
    case SS_TRICK_UPRIGHTSPIN:
    case SS_TRICK_LAYBACKSPIN:
    case SS_TRICK_FLYINGSITSPIN:
    case SS_TRICK_FLYINGCAMELSPIN:
    case SS_TRICK_COMBOSPIN_01:
    case SS_TRICK_COMBOSPIN_02:
        return TRICKKIND_SPIN;
    default:
        return TRICKKIND_OTHER;
    }
}

void Skater::SetSpeedBarHighlight(int32 state)
{
    // Restarting the clock gives the highlight its full three seconds from the latest call.
    // DrawEffects blinks the guide for state 1 alone.
    speedBarHighlight = state;
    speedBarClock = 0.0f;
}

void Skater::SetTipGiven(uint8 bGiven)
{
    bTipGiven = bGiven;
}

void Skater::SetMissLineGiven(uint8 bGiven)
{
    bMissLineGiven = bGiven;
}

void Skater::SetQueuedCompliment(int32 soundId)
{
    queuedCompliment = soundId;
}

// ---------------------------------------------------------------------------------------------------------------
// Trick judging

static bool Skater_IsAutomatic(int32 difficulty)
{
    // In these two modes no button is needed: JudgeTrickButton acts as if it were pressed in each
    // update.
    return difficulty == DIFFICULTY_BEGINNER || difficulty == DIFFICULTY_FREESKATE;
}

static Vector Skater_RootPosition(const Model* pModel)
{
    // The translation is the fourth row of the root matrix. It includes the sideways offset, which
    // worldPosition does not.
    const Matrix* pRoot = &pModel->pMatrices[0];
    return {pRoot->m[3][0], pRoot->m[3][1], pRoot->m[3][2], 0.0f};
}

// Works out where the skater stands relative to the current trick point and moves on to the next
// point once its zone is left.
void Skater::UpdateTrickApproach()
{
    bool bLeft = false;
    bWasInZone = bInZone;
    const TrickNode* pNode = GetCurrentNode();
    const bool bFreeskate = GetDifficulty() == DIFFICULTY_FREESKATE;
    if (pNode)
    {
        currentTrickSlot = pNode->slot;
        // Two positions are tested: the point on the path decides bInZone, the model itself
        // decides bWindow. In advanced, a skater who has drifted sideways can be in the zone and
        // still miss the window.
        const Vector q = path.GetPosition(pathTime);
        if (TrickNode_IsInZone(pNode, &q, pathTime, pathLength, bFreeskate))
        {
            bInZone = 1;
        }
        else if (bInZone)
        {
            bLeft = true;
            bInZone = 0;
            bCloseAhead = 0;
        }
        const Vector root = Skater_RootPosition(pModel);
        bWindow = TrickNode_IsInZone(pNode, &root, pathTime, pathLength, bFreeskate);
    }
    if (lastNode >= 0)
    {
        lastNodeFade -= SKATER_FADE_STEP;
        if (lastNodeFade < 0.0f)
            lastNodeFade = 0.0f;
    }
    // Leaving the zone without a trick is reported for one update; a failed attempt is reported
    // until its fall begins.
    if ((bWasInZone && !bInZone && !IsDoingTrick()) || bFailed)
        bMissed = 1;
    // Throttle quarters become levels 0 to 4: 0.75 gives 3.
    speedLevel = (int32)(throttle * 4.0f);
    if (pNode)
    {
        bNear = TrickNode_IsNear(pNode, pathTime, pathLength);
        requiredLevel = TrickNode_GetRequiredLevel(pNode);
    }
    // Advancing comes last, so that the values above still describe the point just left. The
    // window closes here because it was tested against that point.
    if (bLeft)
    {
        lastNode = currentNode;
        lastNodeFade = SKATER_LAST_NODE_FADE;
        bWindow = 0;
        bInZone = 0;
        currentNode++;
    }
}

// Turns the trick button into power: 0 for no attempt, the speed level inside the window, and 1
// for a press outside it.
void Skater::JudgeTrickButton()
{
    power = 0;
    const bool bAutomatic = Skater_IsAutomatic(GetDifficulty());
    if (bAutomatic)
    {
        power = 1;
    }
    else if ((packet.input & SKATERINPUT_TRICK) && !(previousPacket.input & SKATERINPUT_TRICK))
    {
        power = 1;
        const TrickNode* pNode = GetCurrentNode();
        if (!bWindow && pNode)
        {
            // The node before is passed as well, as a press between two points may belong to
            // either.
            const TrickNode* pLast = lastNode >= 0 && lastNode < nodeCount ? &trickNodes[lastNode] : NULL;
            feedback = TrickNode_GetPressFeedback(pNode, pLast, pathTime, pathLength);
        }
    }
    if (power > 0)
    {
        // Inside the window the level is what gets compared with the node's requirement; at
        // throttle 0 that leaves power 0 and nothing is attempted. A press outside the window
        // while skating counts as a failure.
        const int32 state = states.nCurrent;
        if (bWindow)
            power = speedLevel;
        else if (!bAutomatic && (state == SS_SKATE || state == SS_SKATE_TURN_L || state == SS_SKATE_TURN_R))
            bFailed = 1;
    }
}

// Starts the trick of the current point when the attempt allows it and scores it. With a required
// level of 3, throttle 0.5 and a press in the window, power is 2: the trick starts, but 2 is not
// 3, so bFailed is set and the animation breaks off into a fall at its fail mark.
void Skater::CheckTrickNode()
{
    const TrickNode* pNode = GetCurrentNode();
    const bool bAutomatic = Skater_IsAutomatic(GetDifficulty());
    // The end marker, and a slot the level lists no trick for, stand for no trick: nothing to perform or score.
    const int32 trick = pNode ? TrickNode_GetTrick(pNode, pLevel) : TRICK_NONE;
    // The demo show takes its tricks from SKATER_DEMO_TRICKS by slot, even where the level lists
    // none.
    const bool bDemoTrick = bIntroMode && pNode && pNode->slot >= 0 && pNode->slot < 4;
    bool bTry = pNode && (trick != TRICK_NONE || bDemoTrick);
    // Without a button the trick starts at the matching speed alone, so a wrong speed means a
    // point passed by, not a fall. With a button any press is an attempt.
    if (bTry && bAutomatic)
        bTry = bWindow && power != 0 && power == TrickNode_GetRequiredLevel(pNode);
    else if (bTry)
        bTry = power != 0;
    if (bTry)
    {
        if (bDemoTrick)
        {
            states.RequestState(SKATER_DEMO_TRICKS[pNode->slot]);
        }
        else if (!(bMissed && bAutomatic))
        {
            // A trick's number is its offset from SS_TRICK_BASE, so the trick states must keep the
            // order of the trick numbers.
            states.RequestState(SS_TRICK_BASE + trick);
            trickKind = GetTrickKind(SS_TRICK_BASE + trick);
        }
        bInZone = 0;
        bCloseAhead = 0;
        // The window has to be tested too, because a press outside it also has power 1 and would
        // match a required level of 1.
        if (power == TrickNode_GetRequiredLevel(pNode) && bWindow)
        {
            // The index is saved before it advances, so that the marker of the trick just done can
            // fade out.
            lastNode = currentNode;
            currentNode++;
            hits++;
            bWindow = 0;
            feedback = SKATERFEEDBACK_CLEAN;
            lastNodeFade = SKATER_LAST_NODE_FADE;
            bInZone = 0;
        }
        else
        {
            bFailed = 1;
        }
    }
    if (bFinished)
        states.RequestState(SS_FINISH);
}

// ---------------------------------------------------------------------------------------------------------------
// Input, speed and steering

static bool Skater_IsSkating(int32 state)
{
    // A range test over idle, the idle pushes, skating and the two turns; these states must stay
    // next to each other.
    return state >= SS_IDLE && state <= SS_SKATE_TURN_R;
}

// Changes the throttle by one step per press, and ignores presses during tricks, falls and
// push-offs.
void Skater::SpeedInput(float dt)
{
    (void)dt;
    const int32 state = states.nCurrent;
    if (state != SS_STARTIDLE && !Skater_IsSkating(state))
        return;
    // Bits that are set now but were clear in the last packet, so a held button counts once.
    const uint8 pressed = (uint8)(packet.input & ~previousPacket.input);
    if (pressed & SKATERINPUT_ACCELERATE)
    {
        // The first press from rest. From idle it starts a push-off; the start pose has its own
        // handler for moving on.
        if (throttle == 0.0f)
        {
            if (state == SS_IDLE)
                states.RequestState(SS_PUSHOFF_R);
            if (state == SS_IDLE || state == SS_STARTIDLE)
            {
                const int32 current = GameData::GetCurrentPlayer();
                const bool bWatching = current >= 0 && GameData::GetPlayer(current)->mode == PLAYERMODE_REPLAY;
                const voiceCode voice = GameInterface::GetVoiceHandle();
                // Setting off cuts short a line that is being spoken, but not while a replay is
                // watched, where the presses are not the viewer's.
                if (Sound_IsVoicePlaying(voice) && !bWatching)
                {
                    GameInterface::SetVoiceCut(voice);
                    GameInterface::QueueVoice(0);
                }
            }
        }
        throttle += SKATER_THROTTLE_STEP;
        if (throttle > 1.0f)
            throttle = 1.0f;
    }
    else if (pressed & SKATERINPUT_BRAKE)
    {
        throttle -= SKATER_THROTTLE_STEP;
        if (throttle < 0.0f)
            throttle = 0.0f;
    }
}

void Skater::SteerInput(float dt)
{
    if (IsDoingTrick())
        return;
    // Below speed 1 steering weakens in proportion, and at rest it has no effect: at speed 0.5 and
    // dt 0.02 a step adds 1.5 * 0.02 * 0.5 = 0.015.
    float s = 1.5f * dt;
    if (speed < 1.0f)
        s *= speed;
    if (packet.input & SKATERINPUT_LEFT)
        lateralVelocity -= s;
    if (packet.input & SKATERINPUT_RIGHT)
        lateralVelocity += s;
}

// Moves the skater sideways off the path. The path's own turn rate is added to the player's
// steering, so a bend carries her outward or inward unless it is countered.
void Skater::IntegrateTurn(float dt)
{
    // The factor 0.97 applies per update, not per second, so the drag depends on the update rate.
    lateralVelocity = (lateralVelocity + dt * turn) * 0.97f;
    lateralOffset += lateralVelocity * dt;
    if (lateralOffset > SKATER_LATERAL_LIMIT)
    {
        lateralOffset = SKATER_LATERAL_LIMIT;
        // The sideways speed is dropped at the limit, so steering back works at once.
        lateralVelocity = 0.0f;
    }
    else if (lateralOffset < -SKATER_LATERAL_LIMIT)
    {
        lateralOffset = -SKATER_LATERAL_LIMIT;
        lateralVelocity = 0.0f;
    }
    // The hint appears at 1.2, well before the limit of 2: 1 for the negative side and 2 for the
    // positive.
    if (lateralOffset < -SKATER_TURN_HINT_OFFSET)
        turnHint = 1;
    else if (lateralOffset > SKATER_TURN_HINT_OFFSET)
        turnHint = 2;
    else
        turnHint = 0;
}

static void Skater_PlaceModels(Skater* pSkater, const Vector* pPosition)
{
    for (Model* pOne : {pSkater->pModel, pSkater->pReflectionModel})
    {
        pOne->SetPosition(pPosition);
        pOne->SetRotationPYR(&pSkater->rotation);
    }
}

// Eases the speed towards its target, then moves along the path or freely. dt must be above 0,
// since it is divided by below.
void Skater::Move(float dt)
{
    if (movementOverride > -1.0f)
    {
        targetSpeed = movementOverride;
    }
    else
    {
        targetSpeed = throttle * maxSpeed;
        if (targetSpeed > 0.0f)
            targetSpeed += SKATER_SPEED_BASE;
    }
    if (speed < targetSpeed)
    {
        // A step that would overshoot is cut to the target, so the speed settles instead of
        // swinging around it. From rest to 12 takes 3 seconds, and stopping takes half that.
        speed += dt * acceleration;
        if (speed > targetSpeed)
            speed = targetSpeed;
    }
    else if (speed > targetSpeed)
    {
        speed -= dt * deceleration;
        if (speed < targetSpeed)
            speed = targetSpeed;
    }
    if (speed < 0.0f)
        speed = 0.0f;

    if (bShowGuide)
    {
        previousPathDirection = pathDirection;
        const Vector p0 = worldPosition;
        // The position is read before pathTime advances, so the first step starts exactly on the
        // beginning of the path.
        worldPosition = path.GetPosition(pathTime);
        // Distance becomes a fraction of the path: speed 12, length 240 and dt 0.02 add 0.001.
        pathTime += speed / pathLength * dt;
        if (pathTime > 1.0f)
            pathTime = 1.0f;
        // The heading comes from a point slightly ahead. In the last thousandth there is no such
        // point, and the old heading is kept.
        if (pathTime <= 0.999f)
        {
            const Vector ahead = path.GetPosition(pathTime + 0.001f);
            const Vector d = {ahead.x - worldPosition.x, ahead.y - worldPosition.y, ahead.z - worldPosition.z, 0.0f};
            pathDirection.Normalise(&d);
            // Yaw 0 faces +z and -HALF_PI faces +x; the free movement below uses the same
            // convention.
            rotation.y = std::atan2(pathDirection.z, pathDirection.x) - HALF_PI;
            // Until the skater has moved, the jump from the level's start rotation to the path's
            // heading must not count as a turn.
            if (pathTime == 0.0f)
                previousRotation.y = rotation.y;
        }
        const Vector moved = {worldPosition.x - p0.x, worldPosition.y - p0.y, worldPosition.z - p0.z, 0.0f};
        Vector unit = {};
        unit.Normalise(&moved);
        velocity = {unit.x * speed, unit.y * speed, unit.z * speed, velocity.w};
        // Closes a tenth of the gap to the measured turn rate per update, which hides small kinks
        // in the path from the turn states.
        turn = turn + 0.1f * (AngleDifference(previousRotation.y, rotation.y) / dt - turn);

        Matrix yaw;
        yaw.SetRotationYaw(rotation.y);
        // The offset shifts the models alone. worldPosition stays on the path, so the sideways
        // drift cannot build up in it.
        const Vector offset = {lateralOffset, 0.0f, 0.0f, 0.0f};
        Vector turned;
        turned.ApplyRotMatrix(&offset, &yaw);
        const Vector at = {worldPosition.x + turned.x, worldPosition.y + turned.y, worldPosition.z + turned.z, 1.0f};
        Skater_PlaceModels(this, &at);
        return;
    }

    bool bLeft = false, bRight = false;
    if (Skater_IsSkating(states.nCurrent))
    {
        bLeft = (packet.input & SKATERINPUT_LEFT) != 0;
        bRight = (packet.input & SKATERINPUT_RIGHT) != 0;
    }
    // forcedTurn is set by CollideRink: 1 turns left, 2 turns right, and the player's opposite key
    // is ignored meanwhile.
    if ((bLeft || forcedTurn == 1) && forcedTurn != 2)
    {
        turn += SKATER_FREE_TURN_RATE * dt;
        if (turn > SKATER_FREE_TURN_LIMIT)
            turn = SKATER_FREE_TURN_LIMIT;
    }
    if ((bRight || forcedTurn == 2) && forcedTurn != 1)
    {
        turn -= SKATER_FREE_TURN_RATE * dt;
        if (turn < -SKATER_FREE_TURN_LIMIT)
            turn = -SKATER_FREE_TURN_LIMIT;
    }
    // At yaw 0 this gives (0, speed), so straight along +z. The heading turns afterwards and shows
    // in the velocity of the next update.
    velocity.x = FastSin(rotation.y + PI) * speed;
    velocity.z = FastSin(rotation.y + HALF_PI) * speed;
    rotation.y += dt * turn;
    // The damping balances the steering: a key held down settles near 5 / 4 = 1.25 radians a
    // second.
    turn *= 1.0f - SKATER_FREE_TURN_DAMPING * dt;
    // Has to run between setting the velocity and applying it, because it corrects the velocity to
    // keep the skater out of walls.
    CollideRink(dt);
    worldPosition.x += dt * velocity.x;
    worldPosition.y += dt * velocity.y;
    worldPosition.z += dt * velocity.z;
    Skater_PlaceModels(this, &worldPosition);
}

// Gives the position after time seconds of constant speed and turn rate. Nearly straight motion is
// handled as a line, since the arc's radius divides by the turn rate.
void Skater::PredictArc(Vector* pOut, const Vector* pPosition, const Vector* pVelocity, float turnRate, float time)
{
    if (std::fabs(turnRate) <= 0.0001f)
    {
        pOut->x = pPosition->x + pVelocity->x * time;
        pOut->y = pPosition->y + pVelocity->y * time;
        pOut->z = pPosition->z + pVelocity->z * time;
        pOut->w = pPosition->w;
        return;
    }
    // Points from the centre of the arc to the skater; its length is speed / turn rate. A velocity
    // of (0, 0, 6) and a turn rate of 2 give (3, 0, 0), so the centre lies 3 units away towards
    // -x.
    const Vector r = {pVelocity->z / turnRate, 0.0f, -pVelocity->x / turnRate, 0.0f};
    const Vector centre = {pPosition->x - r.x, pPosition->y - r.y, pPosition->z - r.z, pPosition->w};
    Matrix m;
    m.SetRotationYaw(turnRate * time);
    Vector turned;
    turned.ApplyRotMatrix(&r, &m);
    pOut->x = centre.x + turned.x;
    pOut->y = centre.y + turned.y;
    pOut->z = centre.z + turned.z;
    pOut->w = centre.w;
}

// The steps run from 0 to 9, so the look-ahead covers 0.9 seconds, or 10.8 units at speed 12.
#define SKATER_LOOKAHEAD_STEPS 10
#define SKATER_LOOKAHEAD_STEP 0.1f // seconds
#define SKATER_RAY_HEIGHT 0.25f
#define SKATER_SPHERE_HEIGHT 1.1f
#define SKATER_PUSH_IGNORE 2

// Keeps the free skater off the boards in two ways: it forces a turn when the predicted arc meets
// a wall, and pushes the velocity away from walls already in reach.
void Skater::CollideRink(float dt)
{
    const Matrix* pRoot = &pModel->pMatrices[0];
    const Vector axisX = {pRoot->m[0][0], pRoot->m[0][1], pRoot->m[0][2], 0.0f};
    Vector a = worldPosition;
    bool bHit = false;
    for (int32 i = 0; i < SKATER_LOOKAHEAD_STEPS; i++)
    {
        Vector b;
        PredictArc(&b, &worldPosition, &velocity, turn, (float)i * SKATER_LOOKAHEAD_STEP);
        a.y = SKATER_RAY_HEIGHT;
        b.y = SKATER_RAY_HEIGHT;
        CollisionResult result;
        if (Collision_RayCollide(&a, &b, &result, COLLISION_RAY_STATIC, 0))
        {
            bHit = true;
            // The side from which the wall faces the skater picks the turn: negative turns left,
            // otherwise right. Once chosen, the side holds while the arc still meets something, so
            // she does not waver in a corner. A turn the wrong way is cancelled at once.
            const float d = result.normal.x * axisX.x + result.normal.y * axisX.y + result.normal.z * axisX.z;
            if (d < 0.0f && forcedTurn != 2)
            {
                forcedTurn = 1;
                if (turn < 0.0f)
                    turn = 0.0f;
                break;
            }
            if (forcedTurn != 1)
            {
                forcedTurn = 2;
                if (turn > 0.0f)
                    turn = 0.0f;
                break;
            }
        }
        a = b;
    }
    // The player gets the steering back only when the whole arc is free.
    if (!bHit)
        forcedTurn = 0;

    // At height 1.1 with radius 1 the sphere ends 0.1 above the skater's base, so the ice itself
    // does not count as contact. Without contact the spokes are not cast.
    const Vector centre = {worldPosition.x, worldPosition.y + SKATER_SPHERE_HEIGHT, worldPosition.z, worldPosition.w};
    CollisionResult contact;
    if (Collision_SphereCollide(&centre, SKATER_COLLISION_RADIUS, &contact, SKATER_PUSH_IGNORE, 1) == 0)
        return;
    for (const Vector& spoke : spokes)
    {
        // Starts from where this update would take the skater, including the corrections of
        // earlier spokes, so the same wall is not pushed against in full several times.
        const Vector start = {worldPosition.x + dt * velocity.x, worldPosition.y + SKATER_RAY_HEIGHT + dt * velocity.y,
                              worldPosition.z + dt * velocity.z, 0.0f};
        const Vector end = {start.x + spoke.x, start.y + spoke.y, start.z + spoke.z, 0.0f};
        CollisionResult result;
        if (!Collision_RayCollide(&start, &end, &result, COLLISION_RAY_STATIC, 0))
            continue;
        const float qx = end.x - result.position.x;
        const float qz = end.z - result.position.z;
        // Negative when the spoke's end lies behind a wall that faces the skater. Reaching 0.2 too
        // far gives -0.2, and at dt 0.02 that adds 10 to the speed along the normal, which is just
        // 0.2 units in this update.
        const float depth = qx * result.normal.x + qz * result.normal.z;
        velocity.x -= result.normal.x * depth / dt;
        velocity.z -= result.normal.z * depth / dt;
    }
}

// Reads the blade points from the posed model to throw ice and lay trails, and eases the guide's
// colour on the way.
void Skater::UpdateBlades(float dt)
{
    (void)dt;
    Vector blade[4];
    for (int32 i = 0; i < 4; i++)
        pModel->GetRefPointPosition(bladePoints[i], &blade[i]);
    const Matrix* pRoot = &pModel->pMatrices[0];
    const Vector axisX = {pRoot->m[0][0], pRoot->m[0][1], pRoot->m[0][2], 0.0f};

    // Turning at speed throws ice.
    const float dot = previousAxisX.x * axisX.x + previousAxisX.y * axisX.y + previousAxisX.z * axisX.z;
    // Zero while the heading is unchanged, and larger with sharper turns and more speed: a dot of
    // 0.999 at speed 7 gives 0.001 * 1 * 20 = 0.02, well above the threshold.
    const float k = (1.0f - std::fabs(dot)) * (speed / maxSpeed) * 20.0f;
    if (k > SKATER_SPRAY_THRESHOLD)
    {
        for (int32 foot = 0; foot < 2; foot++)
        {
            const Vector* pFront = &blade[foot == 0 ? BLADE_LEFT_FRONT : BLADE_RIGHT_FRONT];
            if (!(pFront->y < SKATER_ON_ICE))
                continue;
            const float r1 = Randomf(&gGeneralSeed, -0.01f, 0.01f);
            const float r2 = foot == 0 ? Randomf(&gGeneralSeed, -0.1f, 0.1f) : Randomf(&gGeneralSeed, -0.01f, 0.01f);
            const float r3 = Randomf(&gGeneralSeed, -0.01f, 0.01f);
            const float r4 = Randomf(&gGeneralSeed, 0.02f, 0.04f);
            const float r5 = Randomf(&gGeneralSeed, -0.1f, 0.1f);
            const float r6 = Randomf(&gGeneralSeed, -0.1f, 0.1f);
            const float r7 = Randomf(&gGeneralSeed, -0.1f, 0.1f);
            // The left blade throws to one side and the right blade to the other, along the
            // skater's own sideways axis. Her velocity is added so that the spray travels with
            // her, and r4 gives a small lift.
            const float side = foot == 0 ? -k : k;
            const Vector base = {side * axisX.x, side * axisX.y, side * axisX.z, 0.0f};
            const Vector sprayVelocity = {base.x + r3 + velocity.x, base.y + r2 + r4 + velocity.y,
                                          base.z + r1 + velocity.z, 0.0f};
            const Vector sprayPosition = {pFront->x + r7, pFront->y + r6, pFront->z + r5, pFront->w};
            IceSpray_Spawn(0, &sprayPosition, &sprayVelocity);
        }
    }

    Vector* pLastPoints[2] = {&lastLeftBladePoint, &lastRightBladePoint};
    for (int32 foot = 0; foot < 2; foot++)
    {
        const Vector* pFront = &blade[foot == 0 ? BLADE_LEFT_FRONT : BLADE_RIGHT_FRONT];
        const Vector* pBack = &blade[foot == 0 ? BLADE_LEFT_BACK : BLADE_RIGHT_BACK];
        // Measured from the last segment, not the last update, so the spacing of the trail does
        // not depend on the update rate at low speeds.
        const Vector d = {pFront->x - pLastPoints[foot]->x, pFront->y - pLastPoints[foot]->y,
                          pFront->z - pLastPoints[foot]->z, 0.0f};
        if (!(d.Magnitude() > SKATER_TRAIL_SPACING))
            continue;
        *pLastPoints[foot] = *pFront;
        // The last argument is true when the blade is off the ice. Segments are added in the air
        // as well, so the trail is told about jumps.
        trails[foot].AddSegment(pFront, pBack, pFront->y >= SKATER_ON_ICE);
    }

    // A tenth of the remaining gap per update; about a third of it is left after ten updates. The
    // targets are set by DrawEffects.
    for (int32 c = 0; c < 4; c++)
        guideColour[c] += (guideTargetColour[c] - guideColour[c]) * 0.1f;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void Skater::DrawModel()
{
    if (pModel)
        pModel->Draw(NULL);
}

// Draws the reflection by flipping the root's up axis for the length of the call. The axis and the
// alpha are put back afterwards, since the model keeps its matrices between frames.
void Skater::DrawReflection()
{
    if (!pReflectionModel)
        return;
    Matrix* pRoot = &pReflectionModel->pMatrices[0];
    for (int32 c = 0; c < 3; c++)
        pRoot->m[1][c] = -pRoot->m[1][c];
    // The pose has to be rebuilt from the flipped root, or the upright one could be drawn.
    pReflectionModel->InvalidatePose();
    const float alpha = pReflectionModel->colour.w;
    pReflectionModel->colour.w = 0.6f;
    pReflectionModel->Draw(NULL);
    pReflectionModel->colour.w = alpha;
    for (int32 c = 0; c < 3; c++)
        pRoot->m[1][c] = -pRoot->m[1][c];
}

// The guide's colour for the speed level a slot needs: 1 pink, 2 blue, 3 green, 4 orange.
static void Skater_SlotColour(int32 slot, float* pColour)
{
    static const float COLOURS[4][3] = {
        {1.0f, 0.2f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.18f, 1.0f, 0.18f}, {1.0f, 0.625f, 0.18f}};
    // Two slots share a colour: 2 and 3 give index 1, 4 and 5 index 2, 6 and 7 index 3, and the
    // rest index 0. Slot 5 is 5 / 2 = 2, the green entry.
    const int32 level = slot >= 2 && slot <= 7 ? slot / 2 : 0;
    pColour[0] = COLOURS[level][0];
    pColour[1] = COLOURS[level][1];
    pColour[2] = COLOURS[level][2];
    pColour[3] = 1.0f;
}

static void Skater_DrawFlower(Model* pFlower, const TrickNode* pNode, const float* pColour, float alpha)
{
    Matrix* pRoot = &pFlower->pMatrices[0];
    // One model serves both the current and the fading marker, so its matrix is built anew for
    // each draw. It is set slightly above the ice.
    pRoot->SetIdentity();
    pRoot->m[0][0] = pRoot->m[1][1] = pRoot->m[2][2] = 2.5f;
    const Vector at = {pNode->point.x, pNode->point.y + 0.05f, pNode->point.z, 1.0f};
    pFlower->SetPosition(&at);
    pFlower->colour = {pColour[0], pColour[1], pColour[2], alpha};
    pFlower->Draw(NULL);
}

static void Skater_WorldIdentity()
{
    // Called again before each draw in DrawEffects, so that none depends on the world matrix left
    // by the one before.
    View* pView = View_GetCurrent();
    if (pView)
        pView->SetWorldMatrix(NULL);
}

// Draws the blade trails, then, unless a replay is playing, the guide ribbon, the trick markers
// and the arrow. It also sets the colour targets that the next Update eases towards.
void Skater::DrawEffects()
{
    Skater_WorldIdentity();
    trails[0].Draw();
    Skater_WorldIdentity();
    trails[1].Draw();
    if (replayMode == SKATERREPLAY_PLAYBACK || nodeCount == 0)
        return;

    const TrickNode* pNode = GetCurrentNode();
    const bool bCurrent = pNode && pNode->slot >= 0;
    // Grey serves when there is no trick ahead; otherwise the colour shows the speed level the
    // next trick needs.
    guideTargetColour[0] = guideTargetColour[1] = guideTargetColour[2] = 0.35f;
    guideTargetColour[3] = 1.0f;
    if (bCurrent)
        Skater_SlotColour(currentTrickSlot, guideTargetColour);
    // Dims the guide in alternate thirds of a second: at 0.4 the product truncates to 1 and it
    // dims, at 0.7 to 2 and it does not. Writing the shown colour, not the target, lets it ease
    // back by itself.
    if (speedBarHighlight == 1 && ((int32)(speedBarClock * 3.0f) & 1))
        guideColour[3] = 0.25f;
    // Must follow the slot colour, which sets the alpha to 1. The ribbon tests this target and so
    // stops at once.
    if (currentNode >= nodeCount - 1 || states.nCurrent == SS_FINISH || states.nCurrent == SS_CURTSEY || bFinished)
        guideTargetColour[3] = 0.0f;
    // Stays set until the zone is left or a trick is tried.
    if (bCurrent && TrickNode_IsCloseAhead(pNode, &path, pathTime, pathLength))
        bCloseAhead = 1;

    if (bShowGuide && path.nodeCount > 1 && guideTargetColour[3] > 0.00001f)
    {
        Blitter_TriStrip ribbon[SKATER_GUIDE_VERTICES];
        Matrix quarter;
        quarter.SetRotationYaw(HALF_PI);
        for (int32 i = 0; i < SKATER_GUIDE_VERTICES / 2; i++)
        {
            // Pairs of points lie 0.75 units apart along the path, converted to fractions of its
            // length. Beyond the end both are clamped to 1, so the remaining pairs gather at the
            // last point.
            float t0 = pathTime + 0.75f * (float)i / pathLength;
            float t1 = pathTime + 0.75f * (float)(i + 1) / pathLength;
            if (t0 > 1.0f)
                t0 = 1.0f;
            if (t1 > 1.0f)
                t1 = 1.0f;
            Vector p = path.GetPosition(t0);
            Vector q = path.GetPosition(t1);
            p.y += 0.02f;
            q.y += 0.02f;
            const Vector chord = {q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
            Vector direction = {};
            direction.Normalise(&chord);
            Vector unit;
            unit.ApplyRotMatrix(&direction, &quarter);
            // Half the width, which tapers with distance: 0.19 at the skater and 0.09 at the
            // eleventh pair.
            const float w = (float)(19 - i) * 0.01f;
            Blitter_TriStrip* pA = &ribbon[2 * i];
            Blitter_TriStrip* pB = &ribbon[2 * i + 1];
            pA->position = {p.x + w * unit.x, p.y + w * unit.y, p.z + w * unit.z, 0.0f};
            pB->position = {p.x - w * unit.x, p.y - w * unit.y, p.z - w * unit.z, 0.0f};
            pA->u = pA->v = 0.0f;
            pB->u = pB->v = 1.0f;
            pA->colour = pB->colour = {guideColour[0], guideColour[1], guideColour[2], guideColour[3]};
        }
        Skater_WorldIdentity();
        if (pGuideMaterial)
            pGuideMaterial->Use(0);
        ribbon[0].Draw(SKATER_GUIDE_VERTICES, 1.0f);
    }

    const bool bFreeskate = GetDifficulty() == DIFFICULTY_FREESKATE;
    // On a path the marker appears within 50 units: with a length of 200 that is 50 / 200 = 0.25
    // ahead. In freeskate there is no progress along a path to compare, so it shows from the
    // start.
    if (pPlayer && bCurrent && pFlower && (bFreeskate || pathTime + 50.0f / pathLength > pNode->nodeTime))
    {
        Skater_WorldIdentity();
        Skater_DrawFlower(pFlower, pNode, guideTargetColour, 1.0f);
    }
    if (lastNode >= 0 && lastNode < nodeCount && trickNodes[lastNode].slot >= 0 && lastNodeFade > 0.00001f && pFlower)
    {
        float colour[4];
        Skater_SlotColour(trickNodes[lastNode].slot, colour);
        Skater_WorldIdentity();
        Skater_DrawFlower(pFlower, &trickNodes[lastNode], colour, lastNodeFade);
    }
    if (!bShowGuide && bCurrent && pArrow)
    {
        // Without the ribbon, an arrow points the way. It stands 1.5 units from the skater towards
        // the camera, so that she does not hide it; height is ignored.
        const Vector toCamera = {cameraPosition.x - worldPosition.x, 0.0f, cameraPosition.z - worldPosition.z, 0.0f};
        Vector d = {};
        d.Normalise(&toCamera);
        const Vector at = {worldPosition.x + 1.5f * d.x, worldPosition.y + 1.5f * d.y, worldPosition.z + 1.5f * d.z,
                           1.0f};
        // Measured from the arrow, not the skater, with the same yaw convention as the skater: a
        // node straight along +x gives -HALF_PI.
        const float yaw = -std::atan2(pNode->point.x - at.x, pNode->point.z - at.z);
        Matrix* pRoot = &pArrow->pMatrices[0];
        pRoot->SetIdentity();
        pRoot->SetRotationYaw(yaw);
        pArrow->SetPosition(&at);
        pArrow->colour = {guideColour[0], guideColour[1], guideColour[2], guideColour[3]};
        Skater_WorldIdentity();
        pArrow->Draw(NULL);
    }
}
