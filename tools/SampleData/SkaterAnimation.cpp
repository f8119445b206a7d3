// The sample skater's moves. Angles are radians; the skater faces +z with her left towards -x. A positive pitch
// swings a hanging limb forwards and tips an upright one backwards; a positive roll raises the left arm and
// lowers the right one; a positive turn of the hips turns her to her left.
#include "SkaterAnimation.h"

#include "Animation.h"
#include "SampleData.h"
#include "SkaterSkeleton.h"
#include "VNAnimScript.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

namespace
{
const double PI = 3.14159265358979323846;

enum Side
{
    LEFT,
    RIGHT
};

// Turns of one node away from its rest position.
struct Joint
{
    int node;
    float pitch, yaw, roll;
};
typedef std::vector<Joint> Joints;

// Joints are sparse: a node that isn't listed counts as unturned, as JointOf returns zeros for it.
// The four numbers before them act on the whole body and are applied to the hips in
// SkaterAnimation_Anm.
struct Pose
{
    float lift;  // the hips raised (negative: lowered), in metres
    // Not wrapped at 1: a triple jump ends at 3, which lets Mix pass through the full three turns
    // instead of standing still.
    float turn;  // the hips turned about y, in whole turns
    float pitch; // the whole body tipped back (negative: forwards)
    float roll;  // the whole body leaned to the right (negative: to the left)
    Joints joints;
};

int Thigh(Side side)
{
    return side == LEFT ? SKATER_NODE_LEFT_THIGH : SKATER_NODE_RIGHT_THIGH;
}
int Shin(Side side)
{
    return side == LEFT ? SKATER_NODE_LEFT_SHIN : SKATER_NODE_RIGHT_SHIN;
}
// Sideways turns that raise a limb: positive for the left one, negative for the right one.
float Outwards(Side side, float angle)
{
    return side == LEFT ? angle : -angle;
}

// 0: hanging at rest; 1: out at the sides.
Joints Arms(float level)
{
    // Scales in a straight line and isn't clamped. Poses below use 1.2 to raise the arms past the
    // sides and -0.2 to draw them inwards.
    return {{SKATER_NODE_LEFT_UPPERARM, 0, 0, 0.9f * level},
            {SKATER_NODE_RIGHT_UPPERARM, 0, 0, -0.9f * level},
            {SKATER_NODE_LEFT_FOREARM, 0, 0, 0.2f * level},
            {SKATER_NODE_RIGHT_FOREARM, 0, 0, -0.2f * level}};
}
Joints ArmsUp()
{
    // 2.6 radians is about 149 degrees from hanging.
    return {{SKATER_NODE_LEFT_UPPERARM, 0, 0, 2.6f}, {SKATER_NODE_RIGHT_UPPERARM, 0, 0, -2.6f}};
}
Joints ArmsForward(float angle)
{
    return {{SKATER_NODE_LEFT_UPPERARM, angle, 0, 0}, {SKATER_NODE_RIGHT_UPPERARM, angle, 0, 0}};
}
Joints ArmRaised(Side side, float angle)
{
    return {{side == LEFT ? SKATER_NODE_LEFT_UPPERARM : SKATER_NODE_RIGHT_UPPERARM, 0, 0, Outwards(side, angle)}};
}
Joints Forearm(Side side, float angle)
{
    return {{side == LEFT ? SKATER_NODE_LEFT_FOREARM : SKATER_NODE_RIGHT_FOREARM, 0, 0, Outwards(side, angle)}};
}
// Both knees bent: thighs forwards, shins back, the body a little forwards.
Joints Knees(float bend)
{
    // For each leg the pitches add up to zero, 0.35 - 0.7 + 0.35 times the bend, so the foot stays
    // level with the ice. Changing one factor means changing the others. The hips aren't lowered
    // here; a pose that needs it passes a lift to P.
    Joints joints;
    for (Side side : {LEFT, RIGHT})
    {
        joints.push_back({Thigh(side), 0.35f * bend, 0, 0});
        joints.push_back({Shin(side), -0.7f * bend, 0, 0});
        joints.push_back({side == LEFT ? SKATER_NODE_LEFT_FOOT : SKATER_NODE_RIGHT_FOOT, 0.35f * bend, 0, 0});
    }
    joints.push_back({SKATER_NODE_CHEST, -0.15f * bend, 0, 0});
    return joints;
}
Joints LegForward(Side side, float angle)
{
    return {{Thigh(side), angle, 0, 0}};
}
Joints LegBack(Side side, float angle)
{
    // Positive pitch swings a hanging limb forwards, hence the minus.
    return {{Thigh(side), -angle, 0, 0}};
}
Joints LegOut(Side side, float angle)
{
    return {{Thigh(side), 0, 0, Outwards(side, angle)}};
}
Joints Knee(Side side, float angle)
{
    // A positive angle folds the shin backwards, the way a knee bends.
    return {{Shin(side), -angle, 0, 0}};
}
Joints Lean(float angle)
{
    // Spine and chest share the angle 0.4 to 0.6, so the chest ends up tipped by the whole of it.
    // The minus tips an upright part forwards.
    return {{SKATER_NODE_SPINE, -0.4f * angle, 0, 0}, {SKATER_NODE_CHEST, -0.6f * angle, 0, 0}};
}
Joints LeanBack(float angle)
{
    // The neck goes a further 0.2 of the angle beyond the chest.
    return {{SKATER_NODE_SPINE, 0.4f * angle, 0, 0},
            {SKATER_NODE_CHEST, 0.6f * angle, 0, 0},
            {SKATER_NODE_NECK, 0.2f * angle, 0, 0}};
}
Joints Look(float angle)
{
    return {{SKATER_NODE_HEAD, 0, angle, 0}};
}

// A pose of several joint sets; turns of one joint in two sets add up.
Pose P(std::initializer_list<Joints> parts, float lift = 0, float turn = 0, float pitch = 0, float roll = 0)
{
    Pose pose = {lift, turn, pitch, roll, {}};
    for (const Joints& part : parts)
    {
        for (const Joint& joint : part)
        {
            // One entry for each node must be kept, because JointOf stops at the first match and
            // would ignore a second. In AIR, Arms(-0.2f) gives the left upper arm a roll of -0.18
            // and ArmsForward(0.6f) adds a pitch of 0.6 to the same entry.
            bool bFound = false;
            for (Joint& held : pose.joints)
            {
                if (held.node == joint.node)
                {
                    held.pitch += joint.pitch;
                    held.yaw += joint.yaw;
                    held.roll += joint.roll;
                    bFound = true;
                }
            }
            if (!bFound)
                pose.joints.push_back(joint);
        }
    }
    return pose;
}

// Works on its own copy, so the shared constants such as GLIDE stay as they are. The turn is
// replaced, not added to; Lifted does the same with the lift.
Pose Turned(Pose pose, float turn)
{
    pose.turn = turn;
    return pose;
}
Pose Lifted(Pose pose, float lift)
{
    pose.lift = lift;
    return pose;
}

Joint JointOf(const Pose& pose, int node)
{
    for (const Joint& joint : pose.joints)
    {
        if (joint.node == node)
            return joint;
    }
    return Joint{node, 0, 0, 0};
}

// Blends angle by angle: t = 0 gives a and t = 1 gives b. The turn is blended as a plain number,
// so halfway between 0.25 and 1.25 it is 0.75. The result lists each skeleton node, at rest or
// not.
Pose Mix(const Pose& a, const Pose& b, float t)
{
    auto lerp = [t](float from, float to) { return from + (to - from) * t; };
    Pose pose = {lerp(a.lift, b.lift), lerp(a.turn, b.turn), lerp(a.pitch, b.pitch), lerp(a.roll, b.roll), {}};
    for (int node = 0; node < SKATER_SKELETON_NODES; node++)
    {
        Joint ja = JointOf(a, node), jb = JointOf(b, node);
        pose.joints.push_back({node, lerp(ja.pitch, jb.pitch), lerp(ja.yaw, jb.yaw), lerp(ja.roll, jb.roll)});
    }
    return pose;
}

// A move's keys stand in rising frame order. DenseKeys relies on it and divides by the distance
// between two neighbours when it adds keys.
struct MoveKey
{
    int frame; // from the move's first frame
    Pose pose;
};
// Frames count from the move's start; SkaterAnimation_Script adds the start of the move to both.
struct MoveEvent
{
    const char* name;
    int first, last;
};
struct Move
{
    const char* name;
    uint8_t cycle;
    // The last key lies on frame length itself, so a move takes up length + 1 frames of the file.
    int length; // the move plays from its first frame up to (not onto) first + length
    std::vector<MoveKey> keys;
    std::vector<MoveEvent> events;
};

const Pose REST = P({Arms(0.2f)});
const Pose GLIDE = P({Arms(0.6f), Knees(0.4f)});
const Pose CROUCH = P({Arms(0.4f), Knees(0.9f)});
// The right thigh gets 0.21 from Knees and -0.6 from LegBack, together -0.39: the free leg trails
// behind.
const Pose LANDING = P({Arms(1.0f), Knees(0.6f), LegBack(RIGHT, 0.6f)});
Pose Stroke(Side side)
{
    return P({Arms(0.7f), Knees(0.5f), LegBack(side, 0.6f), LegOut(side, 0.3f)});
}
const Pose SIT =
    P({Arms(0.9f), LegForward(LEFT, 1.4f), LegForward(RIGHT, 1.4f), Knee(RIGHT, 1.6f), Lean(0.4f)}, -0.45f);
const Pose CAMEL = P({Arms(1.0f), Lean(1.4f), LegBack(RIGHT, 1.5f)});
const Pose UPRIGHT = P({ArmsUp(), LegForward(LEFT, 0.3f), Knee(LEFT, 0.8f)});
const Pose LAYBACK = P({ArmsUp(), LeanBack(0.9f), LegBack(LEFT, 0.5f), Knee(LEFT, 0.8f)});
// The lift of 0.6 is the top of a jump; Jump replaces it with 0.1 for the take-off.
const Pose AIR = P({Arms(-0.2f), ArmsForward(0.6f)}, 0.6f);

const char* const FAILS[4] = {"failFrontL", "failFrontR", "failBackL", "failBackR"};

// A trick's events: a fail early (a mistimed trick falls there), then the sparkle, the landing of a jump, the
// sparkle's end and the compliment.
std::vector<MoveEvent> TrickEvents(int length, int trick, bool bSpin, int landing)
{
    // A landing of 0 means that the move has no landing event.
    std::vector<MoveEvent> events;
    if (bSpin)
        events.push_back({"stop_movement", 2, 2});
    // Whole-number division sets the frames. A jump of length 60 fails at 12, sparkles from 21,
    // lands at 42, stops sparkling at 45 and gets its compliment at 51.
    int fail = length / 5;
    // The four falls take turns by trick number: trick 6 uses failBackL. The number must not be
    // negative.
    events.push_back({FAILS[trick % 4], fail, fail});
    events.push_back({"sparkle", length * 35 / 100, length * 35 / 100});
    if (landing > 0)
        events.push_back({"landing", landing, landing});
    events.push_back({"no_sparkle", length * 3 / 4, length * 3 / 4});
    events.push_back({"compliment", length * 85 / 100, length * 85 / 100});
    return events;
}

// A jump of whole turns: crouch, take-off, the turns in the air rising and falling, the landing.
Move Jump(const char* name, int trick, int length, float turns, const Pose& air)
{
    // With a length of 70 the crouch is at 14, the take-off at 21, the top at 35 and the landing
    // at 49. A jump of 3 turns has made 1.5 at the top and the full 3 on landing.
    int off = length * 3 / 10, land = length * 7 / 10;
    Move move = {name, VNANIM_CYCLE_STOP, length, {}, {}};
    move.keys = {{0, GLIDE},
                 {length / 5, CROUCH},
                 {off, Lifted(air, 0.1f)},
                 {(off + land) / 2, Turned(air, turns / 2)},
                 {land, Turned(LANDING, turns)},
                 {length, Turned(GLIDE, turns)}};
    // Passes the landing key's frame, so that the event fires as the blade meets the ice. The last
    // key above keeps the full turn count; a plain GLIDE there would unwind the turns between
    // landing and end.
    move.events = TrickEvents(length, trick, false, land);
    return move;
}

// A spin on the spot in one or two positions; a flying spin jumps into it.
Move Spin(const char* name, int trick, int length, const Pose& first, const Pose& second, float turns, bool bFlying)
{
    // The calls must leave room for the keys to rise: the change of position at middle + 4 has to
    // come before end, ten frames before the move's last one.
    Move move = {name, VNANIM_CYCLE_STOP, length, {{0, GLIDE}}, {}};
    int start = 10;
    if (bFlying)
    {
        // The flying entry crouches at 8, is in the air at 16 and comes down into the first
        // position at 24, having made half a turn by then.
        move.keys.push_back({8, CROUCH});
        move.keys.push_back({16, Turned(AIR, 0.25f)});
        start = 24;
        move.keys.push_back({start, Turned(first, 0.5f)});
    }
    else
        move.keys.push_back({start, first});
    // For the sit spin of length 90 and 3 turns, end is 80 and middle 45 with 1.5 turns made; the
    // second position follows at 49 with 1.75. The flying one of length 100 starts from 0.5 at
    // frame 24 and reaches 1.75 turns at 57.
    int end = length - 10;
    float startTurn = bFlying ? 0.5f : 0.0f;
    int middle = (start + end) / 2;
    float middleTurn = startTurn + (turns - startTurn) / 2;
    move.keys.push_back({middle, Turned(first, middleTurn)});
    // The change of position takes four frames and a quarter turn, so the spin doesn't stop during
    // it. One-position spins pass the same pose twice.
    move.keys.push_back({middle + 4, Turned(second, middleTurn + 0.25f)});
    move.keys.push_back({end, Turned(second, turns)});
    move.keys.push_back({length, Turned(GLIDE, turns)});
    // A flying spin lands where the first position is reached; a spin from the ice passes 0 and
    // gets no landing event.
    move.events = TrickEvents(length, trick, true, bFlying ? start : 0);
    return move;
}

// A held position: into it, held, out of it.
Move Hold(const char* name, int trick, int length, const Pose& pose)
{
    // Two keys with the same pose keep it still between them: at length 80 the position is reached
    // at 26, held until 60 and left by 80.
    Move move = {
        name, VNANIM_CYCLE_STOP, length, {{0, GLIDE}, {length / 3, pose}, {length * 3 / 4, pose}, {length, GLIDE}}, {}};
    move.events = TrickEvents(length, trick, false, 0);
    return move;
}

Move Fall(const char* name, float pitch, float roll)
{
    // The sign of pitch tells the kind of fall: negative falls forwards with the arms stretched in
    // front, positive falls backwards with the arms behind. The halfway pose comes at frame 15 of
    // 25, so the second half of the drop is faster. The landing event shares frame 25 with the
    // first lying key.
    Pose down = P({Arms(0.9f), ArmsForward(pitch < 0 ? 1.2f : -0.6f), Knees(0.8f)}, -0.75f, 0, pitch, roll);
    return {
        name,
        VNANIM_CYCLE_STOP,
        60,
        {{0, GLIDE}, {15, Mix(GLIDE, down, 0.5f)}, {25, down}, {40, down}, {50, P({Knees(1.0f)}, -0.4f)}, {60, GLIDE}},
        {{"stop_movement", 3, 3}, {"landing", 25, 25}, {"footscrape_L", 48, 48}, {"footscrape_R", 52, 52}}};
}

Move Wobble(const char* name, Side side)
{
    // The body leans to the named side while the arms swap between high and low; the lean halves
    // at the middle key, so the skater rocks.
    float lean = side == LEFT ? -0.15f : 0.15f;
    Pose one = P({Knees(0.4f), ArmRaised(LEFT, 1.8f), ArmRaised(RIGHT, 0.3f)}, 0, 0, 0, lean);
    Pose other = P({Knees(0.4f), ArmRaised(LEFT, 0.3f), ArmRaised(RIGHT, 1.8f)}, 0, 0, 0, lean * 0.5f);
    return {name,
            VNANIM_CYCLE_STOP,
            40,
            {{0, GLIDE}, {10, one}, {20, other}, {30, one}, {40, GLIDE}},
            {{side == LEFT ? "footscrape_L" : "footscrape_R", 15, 15}}};
}

Move Stumble(const char* name, Side side)
{
    // Tips quickly, in 12 frames, and recovers over the other 28 by way of a halfway pose at 25.
    Pose tipped = P({Lean(0.7f), ArmsForward(1.0f), Knees(0.7f)}, 0, 0, 0, side == LEFT ? -0.2f : 0.2f);
    return {name,
            VNANIM_CYCLE_STOP,
            40,
            {{0, GLIDE}, {12, tipped}, {25, Mix(tipped, GLIDE, 0.5f)}, {40, GLIDE}},
            {{side == LEFT ? "footscrape_L" : "footscrape_R", 10, 10}}};
}

Move Push(const char* name, Side side, bool bStarts)
{
    Move move = {name, VNANIM_CYCLE_STOP, 30, {{0, GLIDE}, {12, Stroke(side)}, {30, GLIDE}}, {}};
    // Added before the scrape to keep the events in frame order.
    if (bStarts)
        move.events.push_back({"start_movement", 2, 2});
    move.events.push_back({side == LEFT ? "footscrape_L" : "footscrape_R", 10, 10});
    return move;
}

Move Curtsey(const char* name, float depth)
{
    // The right shin bends by 0.7 from Knee and 0.21 from Knees at depth 1, the left by 0.21
    // alone, so the right leg folds behind. The hips sink by 0.12 times the depth.
    Pose low = P({Arms(0.5f), Lean(0.3f * depth), LegBack(RIGHT, 0.4f), Knee(RIGHT, 0.7f * depth), Knees(0.3f * depth)},
                 -0.12f * depth);
    return {name, VNANIM_CYCLE_STOP, 60, {{0, REST}, {25, low}, {45, low}, {60, REST}}, {}};
}

// Both the animation and its script call this and compute the frames from the order of the list.
// Moving or lengthening a move shifts the ones after it in both files alike, but the list has to
// come out the same on each call.
std::vector<Move> SkaterMoves()
{
    const Pose spiral1 = P({Arms(0.9f), LegBack(LEFT, 1.2f), Lean(0.6f)});
    const Pose spiral2 = P({Arms(1.2f), LegBack(RIGHT, 1.4f), Lean(0.7f)});
    const Pose spiral3 = P({ArmsForward(1.0f), LegBack(LEFT, 1.6f), Lean(0.8f)});
    const Pose charlotte = P({Arms(0.3f), Lean(1.3f), LegBack(RIGHT, 2.4f)});
    const Pose split = P({Arms(1.2f), LegForward(LEFT, 1.3f), LegBack(RIGHT, 1.3f)}, 0.6f);
    const Pose straddle = P({Arms(1.2f), LegOut(LEFT, 1.3f), LegOut(RIGHT, 1.3f)}, 0.6f);
    const Pose stag = P({ArmsUp(), LegForward(LEFT, 1.2f), Knee(LEFT, 1.2f), LegBack(RIGHT, 1.0f)}, 0.6f);
    // The body pitch of -1.4 tips the skater about 80 degrees forwards, close to level with the
    // ice.
    const Pose butterfly = P({Arms(1.0f), LegOut(LEFT, 0.6f), LegOut(RIGHT, 0.6f)}, 0.5f, 0, -1.4f);
    const Pose hop = P({Arms(1.0f), LegForward(LEFT, 0.5f), LegBack(RIGHT, 0.5f)}, 0.25f);
    const Pose lutzAir = P({ArmsUp()}, 0.6f);
    // The right upper arm gets -2.3 from ArmRaised and -0.18 from Arms. The waving poses of
    // Charsel_02 reuse these joints and swing the forearm between -0.44 and 0.36.
    const Pose wave = P({ArmRaised(RIGHT, 2.3f), Arms(0.2f)});

    // The looping moves start and end on the same pose, so that they repeat without a jump. The
    // trick number passed to the tricks' helpers must follow their place in the list, since it
    // picks the fall.
    std::vector<Move> moves = {
        // The show's start, idling, skating and turning.
        {"start_idle_01", VNANIM_CYCLE_LOOP, 40, {{0, REST}, {20, P({Arms(0.25f), LeanBack(0.03f)})}, {40, REST}}, {}},
        {"start_01",
         VNANIM_CYCLE_STOP,
         40,
         {{0, REST}, {15, P({Arms(0.8f), Knees(0.5f), LegBack(RIGHT, 0.5f)})}, {40, GLIDE}},
         {{"footscrape_R", 15, 15}, {"start_movement", 20, 20}}},
        {"idle_01", VNANIM_CYCLE_LOOP, 40, {{0, GLIDE}, {20, P({Arms(0.7f), Knees(0.45f)})}, {40, GLIDE}}, {}},
        {"idle_02", VNANIM_CYCLE_STOP, 30, {{0, GLIDE}, {15, Stroke(LEFT)}, {30, GLIDE}}, {{"footscrape_L", 12, 12}}},
        {"idle_03", VNANIM_CYCLE_STOP, 30, {{0, GLIDE}, {15, Stroke(RIGHT)}, {30, GLIDE}}, {{"footscrape_R", 12, 12}}},
        {"skate",
         VNANIM_CYCLE_LOOP,
         40,
         {{0, GLIDE}, {10, Stroke(LEFT)}, {20, GLIDE}, {30, Stroke(RIGHT)}, {40, GLIDE}},
         {{"footscrape_L", 8, 8}, {"footscrape_R", 28, 28}}},
        {"turn_left",
         VNANIM_CYCLE_LOOP,
         40,
         {{0, P({Arms(0.6f), Knees(0.5f)}, 0, 0.02f, 0, -0.15f)},
          {20, P({Arms(0.7f), Knees(0.6f), Look(0.3f)}, 0, 0.02f, 0, -0.25f)},
          {40, P({Arms(0.6f), Knees(0.5f)}, 0, 0.02f, 0, -0.15f)}},
         {{"footscrape_L", 10, 10}, {"footscrape_R", 30, 30}}},
        {"turn_right",
         VNANIM_CYCLE_LOOP,
         40,
         {{0, P({Arms(0.6f), Knees(0.5f)}, 0, -0.02f, 0, 0.15f)},
          {20, P({Arms(0.7f), Knees(0.6f), Look(-0.3f)}, 0, -0.02f, 0, 0.25f)},
          {40, P({Arms(0.6f), Knees(0.5f)}, 0, -0.02f, 0, 0.15f)}},
         {{"footscrape_R", 10, 10}, {"footscrape_L", 30, 30}}},
        {"skid",
         VNANIM_CYCLE_STOP,
         30,
         {{0, GLIDE},
          {10, P({Arms(0.9f), Knees(0.8f)}, 0, 0.25f, 0, 0.2f)},
          {30, P({Arms(0.6f), Knees(0.5f)}, 0, 0.25f)}},
         {{"stop_movement", 2, 2}, {"footscrape_L", 6, 6}, {"footscrape_R", 10, 10}}},
        Push("push_off", RIGHT, true),
        Push("push_offopp", LEFT, true),

        // The 24 tricks, in the order of their numbers.
        {"mohawk",
         VNANIM_CYCLE_STOP,
         60,
         {{0, GLIDE},
          {20, P({Arms(0.8f), LegOut(LEFT, 0.3f)}, 0, 0.5f)},
          {40, P({Arms(0.8f), LegOut(RIGHT, 0.3f)}, 0, 1.0f)},
          {60, Turned(GLIDE, 1.0f)}},
         TrickEvents(60, 0, false, 0)},
        Hold("spiral_01", 1, 80, spiral1),
        Hold("spiral_02", 2, 80, spiral2),
        Hold("spiral_03", 3, 80, spiral3),
        Jump("bunny_hop", 4, 50, 0, hop),
        Hold("charlotte", 5, 80, charlotte),
        Spin("sit_spin", 6, 90, SIT, SIT, 3, false),
        Spin("camel_spin", 7, 90, CAMEL, CAMEL, 3, false),
        Spin("upright_spin", 8, 90, UPRIGHT, UPRIGHT, 3, false),
        Spin("layback_spin", 9, 90, LAYBACK, LAYBACK, 3, false),
        Spin("flying_sit_spin", 10, 100, SIT, SIT, 3, true),
        Spin("flying_camel_spin", 11, 100, CAMEL, CAMEL, 3, true),
        Jump("splitz", 12, 60, 0, split),
        Jump("russian_splitz", 13, 60, 0, straddle),
        Jump("waltz_jump", 14, 60, 1, AIR),
        Jump("delayed_axel", 15, 70, 2, AIR),
        Jump("stag_jump", 16, 60, 0, stag),
        Jump("butterfly", 17, 70, 1, butterfly),
        Spin("combo_spin_01", 18, 120, SIT, UPRIGHT, 4, false),
        Spin("combo_spin_02", 19, 120, CAMEL, LAYBACK, 4, false),
        Jump("triple_toeloop", 20, 70, 3, AIR),
        Jump("triple_lutz", 21, 70, 3, lutzAir),
        Jump("triple_salchow", 22, 70, 3, AIR),
        Jump("triple_axel", 23, 80, 4, AIR),

        // Whoopsies.
        Wobble("wobble_L", LEFT),
        Wobble("wobble_R", RIGHT),
        Stumble("stumble_L", LEFT),
        Stumble("stumble_R", RIGHT),
        Fall("fall_frontL", -1.2f, -0.3f),
        Fall("fall_frontR", -1.2f, 0.3f),
        Fall("fall_backL", 1.1f, -0.3f),
        Fall("fall_backR", 1.1f, 0.3f),

        // The end of a show.
        {"final_pose_01",
         VNANIM_CYCLE_STOP,
         40,
         {{0, GLIDE}, {20, P({ArmsUp(), LeanBack(0.3f)})}, {40, P({ArmsUp(), LeanBack(0.3f)})}},
         {{"stop_movement", 2, 2}}},
        Curtsey("curtsey", 1.0f),
        Curtsey("FMVcurtsey", 1.4f),

        // The selection screen's skater.
        {"Charsel_02",
         VNANIM_CYCLE_STOP,
         60,
         {{0, REST},
          {15, P({wave.joints, Forearm(RIGHT, 0.4f)})},
          {25, P({wave.joints, Forearm(RIGHT, -0.4f)})},
          {35, P({wave.joints, Forearm(RIGHT, 0.4f)})},
          {45, wave},
          {60, REST}},
         {}},
        {"Charsel_03",
         VNANIM_CYCLE_STOP,
         60,
         {{0, REST}, {30, P({Arms(0.3f), Look(0.2f)}, 0, 0.02f, 0, 0.05f)}, {60, REST}},
         {}},
        {"yay",
         VNANIM_CYCLE_STOP,
         40,
         {{0, REST}, {8, CROUCH}, {18, P({ArmsUp()}, 0.15f)}, {28, P({ArmsUp()})}, {40, REST}},
         {}},
    };
    return moves;
}

// Hamilton product q1 q2: the turn of q2 then q1 in the engine's matrix order (M(q1 q2) = M(q1) M(q2)).
struct Quat
{
    double x, y, z, w;
};
Quat Multiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}
Quat AboutAxis(int axis, double angle)
{
    // Half angles make a unit quaternion. A full turn gives w = -1, the same position with the
    // opposite sign, so neighbouring keys must be close in turn for their signs to agree.
    Quat q = {0, 0, 0, std::cos(angle / 2)};
    double s = std::sin(angle / 2);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}
// Pitch, then yaw, then roll, as the matrices combine them.
Quat FromAngles(double pitch, double yaw, double roll)
{
    return Multiply(Multiply(AboutAxis(0, pitch), AboutAxis(1, yaw)), AboutAxis(2, roll));
}

// Keys no more than a quarter turn apart, so that every blend between two keys turns the short way.
std::vector<MoveKey> DenseKeys(const Move& move)
{
    // Extra keys are needed because a rotation alone can't tell one full turn from none: two keys
    // a whole turn apart would blend as if the skater stood still.
    std::vector<MoveKey> keys;
    for (size_t k = 0; k < move.keys.size(); k++)
    {
        if (k > 0)
        {
            const MoveKey& a = move.keys[k - 1];
            const MoveKey& b = move.keys[k];
            // A change of 1.5 turns makes 6 steps and so 5 extra keys. The small subtraction stops
            // a rounding error from adding a seventh. Without a change of turn steps is 0 and
            // nothing is added.
            int steps = (int)std::ceil(std::fabs(b.pose.turn - a.pose.turn) / 0.25f - 1e-4f);
            for (int i = 1; i < steps; i++)
            {
                // Division drops the fraction: six steps from frame 21 to 35 fall on 23, 25, 28,
                // 30 and 32. The gap must have at least as many frames as steps, or two keys would
                // share one.
                int frame = a.frame + (b.frame - a.frame) * i / steps;
                // Worked out from the rounded frame, not from i / steps, so that the pose fits the
                // frame it is stored on and the speed stays even.
                float t = (float)(frame - a.frame) / (float)(b.frame - a.frame);
                keys.push_back({frame, Mix(a.pose, b.pose, t)});
            }
        }
        // Follows its in-between keys, which keeps the frames rising.
        keys.push_back(move.keys[k]);
    }
    return keys;
}

// Each move's first frame: one frame apart, so that no blend runs between two moves' keys.
std::vector<int> MoveStarts(const std::vector<Move>& moves)
{
    std::vector<int> starts;
    int frame = 0;
    for (const Move& move : moves)
    {
        starts.push_back(frame);
        // Two moves of length 40 start at 0 and 41, and the next one at 82.
        frame += move.length + 1;
    }
    // One entry more than there are moves: the total number of frames, which SkaterAnimation_Anm
    // takes with back().
    starts.push_back(frame);
    return starts;
}
} // namespace

AnimWriter SkaterAnimation_Anm()
{
    std::vector<Move> moves = SkaterMoves();
    std::vector<int> starts = MoveStarts(moves);
    AnimWriter writer;
    writer.nmbrOfFrames = starts.back();
    for (int node = 0; node < SKATER_SKELETON_NODES; node++)
    {
        AnimWriterNode record = {{0, 0, 0}, SkaterSkeleton_Nodes()[node].parent, {}};
        SkaterSkeleton_Pivot(0, node, record.pivot);
        // Added in node order, since the keys below are stored by node number.
        writer.nodes.push_back(record);
    }
    for (size_t m = 0; m < moves.size(); m++)
    {
        const Move& move = moves[m];
        for (const MoveKey& key : DenseKeys(move))
        {
            // Each key is written for each node, even an unturned one. A node left out would be
            // blended from its keys before and after, which may belong to other moves.
            for (int node = 0; node < SKATER_SKELETON_NODES; node++)
            {
                Joint joint = JointOf(key.pose, node);
                Quat q = FromAngles(joint.pitch, joint.yaw, joint.roll);
                AnimWriterKey out = AnimWriter_Key(starts[m] + key.frame);
                if (node == SKATER_NODE_HIPS)
                {
                    // Whole turns become radians here. Pitch and roll are in radians already.
                    Quat body = FromAngles(key.pose.pitch, key.pose.turn * 2 * PI, key.pose.roll);
                    // The body's turn is the second factor and so comes first, by the order noted
                    // at Multiply. The poses above set no hips joint, so q is still the identity
                    // at this point.
                    q = Multiply(q, body);
                    // Only the hips carry the lift; the other nodes are placed through their
                    // parents and follow along.
                    out.position[1] = key.pose.lift;
                }
                out.rotation[0] = (float)q.x;
                out.rotation[1] = (float)q.y;
                out.rotation[2] = (float)q.z;
                out.rotation[3] = (float)q.w;
                writer.nodes[node].keys.push_back(out);
            }
        }
        // Any cycle other than the loop plays once.
        int32_t mode = move.cycle == VNANIM_CYCLE_LOOP ? ANIMDEF_MODE_LOOP : ANIMDEF_MODE_ONCE;
        // Frames are stored in 16 bits with a sign, so the list as a whole must end by frame
        // 32767. The end is the last key's frame, the same range that the script gives.
        writer.defs.push_back({move.name, mode, (int16_t)starts[m], (int16_t)(starts[m] + move.length), 0});
    }
    return writer;
}

AnimScriptDesc SkaterAnimation_Script()
{
    std::vector<Move> moves = SkaterMoves();
    std::vector<int> starts = MoveStarts(moves);
    AnimScriptDesc script;
    script.mesh = SKATER_ANIMATION_NAME ".mdl";
    // Has to match the file name that SampleData_WriteSkaterAnimation uses.
    script.skeleton = SKATER_ANIMATION_NAME ".anm";
    for (size_t m = 0; m < moves.size(); m++)
    {
        const Move& move = moves[m];
        AnimScriptRangeDesc range = {(int16_t)starts[m], (int16_t)(starts[m] + move.length), 1, {}};
        // start_01 begins at frame 41, so its start_movement at 20 becomes frame 61 of the file.
        for (const MoveEvent& event : move.events)
            range.events.push_back({event.name, (int16_t)(starts[m] + event.first), (int16_t)(starts[m] + event.last)});
        script.anims.push_back({move.name, move.cycle, {range}});
    }
    return script;
}

static void SampleData_WriteSkaterAnimation(const std::string& dataDir)
{
    // The .anm file and the .bad script are written in one step, because the script's frame
    // numbers are valid only for the animation built from the same list.
    std::vector<uint8_t> anm = SkaterAnimation_Anm().Build();
    SampleData_WriteFile(dataDir, SKATER_ANIMATION_NAME ".anm", anm.data(), anm.size());
    SampleData_WriteText(dataDir, SKATER_ANIMATION_NAME ".bad", AnimScriptWriter_Bad(SkaterAnimation_Script()));
}
SAMPLE_DATA_STEP(SKATER_ANIMATION_NAME ".anm", SampleData_WriteSkaterAnimation);
