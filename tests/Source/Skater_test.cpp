/*
 * Exercises a skater's show from set-up through states, trick judging, speed, steering, replays
 * and blade marks to drawing, mostly with exact comparisons. A test adds a profile if it wants
 * one, starts the skater, whose Init takes the profile up, and then either writes her fields and
 * calls single steps or runs whole updates. Whole updates take the input byte from posted keys
 * while recording and from the temporary replay packets in playback. A skater just started or
 * reset has a reset request pending, which her next update handles, so many tests clear it before
 * they run on fields or packets prepared by hand. She is stopped before the collision world, the
 * level models, the ice spray and the shell are taken down.
 */
#include "Skater.h"

#include "Collision.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "RenderTestEnv.h"
#include "ShellTestEnv.h"
#include "StdMath.h"

#include <D3D8Test.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
#define SKATERTEST_BANK "EN_ig_sounds"

// A skater on the sample data, with or without a profile.
class SkaterTest : public ShellTest
{
  protected:
    // Owns the skater. The plain pointer that Start returns is good only until Stop or the next
    // Start.
    std::unique_ptr<Skater> pSkater;

    void SetUp() override
    {
        // A skip or a failed assertion in the base SetUp returns from that function only, so this
        // one runs on and has to look at hWnd itself before it touches sound or the ice spray.
        ShellTest::SetUp();
        if (!hWnd)
            return;
        ASSERT_GT(Sound_LoadBank(SKATERTEST_BANK), 0);
        IceSpray_Init();
        // Puts the runtime generator at the same point for every test, so that what she draws from
        // it does not depend on the tests run before.
        StdMath_TestRestartRand();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. Stop does nothing without a skater, and the
        // steps after it are guarded by their own checks. She goes first because her models,
        // sparkles and marks belong to systems that the following calls take down.
        Stop();
        if (Collision_IsInitialised())
        {
            // The collision world was built from the barrier, one of the level's models, so it
            // goes before the models are unloaded. A test that loads level models without the
            // collision has to unload them itself.
            Collision_Deinit();
            GameInterface::UnloadLevelModels(0);
        }
        if (hWnd)
            IceSpray_Deinit();
        ShellTest::TearDown();
    }
    // The boards of the first location's barrier as the show's collision world, as freeskate needs it.
    static void StartRinkCollision()
    {
        // The models have to be loaded before the barrier can be asked for. Of the barrier only
        // the sub-object "boards" becomes a static obstacle. The assertion on the barrier leaves
        // just this function, so the calling test would run on without a collision world.
        GameInterface::LoadLevelModels(0);
        Model* pBarrier = GameInterface::GetLevelModel(0, SHELL_SLOT_BARRIER);
        ASSERT_NE(pBarrier, nullptr);
        Collision_InitFromModel(GameData::GetLevel(0)->collisionTableSize, pBarrier, 64, 64);
        Collision_AddStaticModel(pBarrier, NULL, pBarrier->GetSubObjectIndex("boards"));
    }
    // A new current profile: practice of level 0, routine 0, beginner, skater 0 unless changed.
    static PlayerData* AddProfile(int32 mode = PLAYERMODE_PRACTICE, int32 difficulty = DIFFICULTY_BEGINNER)
    {
        // Profile 0 is the new one only while no other exists. The shell's set-up removes the save
        // file for that reason, and a test that adds several in a row removes the last one first.
        // It has to be called before Start, since Init decides by the current profile between a
        // profile's show and the demo show.
        GameData::AddPlayer("Skater");
        PlayerData* pPlayer = GameData::GetPlayer(0);
        pPlayer->mode = mode;
        pPlayer->difficulty = difficulty;
        return pPlayer;
    }
    Skater* Start()
    {
        // Replaces a skater still held without calling her Deinit, so a test that starts a second
        // one calls Stop before.
        pSkater.reset(new Skater());
        pSkater->Init();
        return pSkater.get();
    }
    void Stop()
    {
        // Deinit comes before the object is released, and the pointer is null afterwards. TearDown
        // can therefore call this again after a test that has already stopped her.
        if (pSkater)
            pSkater->Deinit();
        pSkater.reset();
    }

    // The skater at a distance before trick point n along the path, her model that far to the side of it
    // (world x), skating at the throttle.
    void AtNode(int32 n, float lead, float side, float throttle)
    {
        // Path times are fractions of the whole path, from 0 at its start to 1 at its end, so a
        // distance is divided by the path length: 3 units before a point on a path of 200 is a
        // time 0.015 earlier. Clearing nNext last means that a state found there afterwards was
        // requested by the judging and not left over from the set-up.
        Skater* s = pSkater.get();
        s->currentNode = n;
        PlaceAt(s->trickNodes[n].nodeTime - lead / s->pathLength, side);
        s->throttle = throttle;
        s->states.SetState(SS_SKATE);
        s->states.nNext = INVALID_STATE;
    }
    // The skater at path time t, her model that far to the side of the path.
    void PlaceAt(float t, float side)
    {
        // Sets the path time and the model's place apart from each other, because the judging
        // looks at both: with a side of 3 the time is right for a trick point while the model is
        // too far away. worldPosition is not touched, so this is no full move of the skater.
        Skater* s = pSkater.get();
        s->pathTime = t;
        const Vector q = s->path.GetPosition(t);
        const Vector at = {q.x + side, q.y, q.z, 1.0f};
        s->pModel->SetPosition(&at);
    }
    // One judging step without the motion: approach, the button, the state's trick point check.
    void Judge(uint8 input, uint8 previousInput)
    {
        // Clears the results of the step before, so what is found afterwards comes from this one.
        // bInZone and bWindow are left as they were, which lets a test go into a point's zone with
        // one call and out of it with the next. A press counts as new when the trick bit is in
        // input and not in previousInput.
        Skater* s = pSkater.get();
        s->speedLevel = s->requiredLevel = s->trickKind = s->turnHint = s->feedback = 0;
        s->bNear = s->bMissed = 0;
        s->packet.input = input;
        s->previousPacket.input = previousInput;
        s->UpdateTrickApproach();
        s->JudgeTrickButton();
        s->CheckTrickNode();
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Set-up

TEST_F(SkaterTest, SetUpFromTheSampleDataForEachKindOfShow)
{
    // The skater number picks the model, 1 giving act_02 and 2 giving act_03, and the reflection
    // follows the model. The node counts include the end marker: 9 is eight tricks and the marker,
    // 5 is four and the marker. Mode, difficulty and skater of the demo row are not used, as it
    // has no profile.
    const struct
    {
        const char* what;
        bool bProfile;
        int32 mode, difficulty, skater;
        const char* model;
        const char* reflection;
        int32 nodes; // trick points, the end marker last
        uint8 bShowGuide, bIntroMode;
        int32 replayMode;
    } cases[] = {
        {"the demo show", false, 0, 0, 0, "act_01_solvie", "act_01_reflection", 5, 1, 1, SKATERREPLAY_RECORD},
        {"a practice", true, PLAYERMODE_PRACTICE, DIFFICULTY_INTERMEDIATE, 1, "act_02_kestine", "act_02_reflection", 9,
         1, 0, SKATERREPLAY_RECORD},
        {"a freeskate exhibition", true, PLAYERMODE_EXHIBITION, DIFFICULTY_FREESKATE, 2, "act_03_avrine",
         "act_03_reflection", 9, 0, 0, SKATERREPLAY_RECORD},
        {"a tour show at the fifth location", true, PLAYERMODE_SHOW, DIFFICULTY_ADVANCED, 0, "act_01_solvie",
         "act_01_reflection", 5, 1, 0, SKATERREPLAY_RECORD},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.bProfile)
        {
            PlayerData* pPlayer = AddProfile(c.mode, c.difficulty);
            pPlayer->skater = c.skater;
            if (c.mode == PLAYERMODE_SHOW)
                pPlayer->level = 4; // four segments, one trick each and the end marker in the last
        }
        Skater* s = Start();
        EXPECT_EQ(s->pPlayer, c.bProfile ? GameData::GetPlayer(0) : nullptr);
        // Without a profile the show is at level 1, not 0. With one it is the current level, which
        // the tour row has moved to 4.
        EXPECT_EQ(s->pLevel, GameData::GetLevel(c.bProfile ? GameData::GetCurrentLevel() : 1));
        EXPECT_STREQ(s->pModel->pTemplate->name, c.model);
        EXPECT_STREQ(s->pReflectionModel->pTemplate->name, c.reflection);
        EXPECT_EQ(s->pModel->materialTypeOverride, 0);
        EXPECT_EQ(s->pFlower->materialTypeOverride, 3);
        EXPECT_EQ(s->pArrow->materialTypeOverride, 3);
        EXPECT_NE(s->pGuideMaterial, nullptr);
        EXPECT_EQ(s->nodeCount, c.nodes);
        EXPECT_EQ(s->lastNodeIndex, c.nodes - 1);
        // The end marker is told from a trick point by its negative slot.
        EXPECT_LT(s->trickNodes[c.nodes - 1].slot, 0);
        EXPECT_EQ(s->pathLength, s->path.length);
        EXPECT_GT(s->pathLength, 0.0f);
        EXPECT_EQ(s->bShowGuide, c.bShowGuide);
        EXPECT_EQ(s->bIntroMode, c.bIntroMode);
        // Even the demo show is in record mode straight after Init. The switch to playback comes
        // with the first update, as the next test shows.
        EXPECT_EQ(s->replayMode, c.replayMode);
        for (int32 id : {s->skateSample1, s->skateSample2, s->iceSpinSample, s->sparkleSample})
            EXPECT_GT(id, 0);
        EXPECT_EQ(s->sparkles[0].skaterModel, s->pModel);

        // Reset: at the level's start, standing, in SS_STARTIDLE with its animation at once.
        EXPECT_EQ(s->states.nCurrent, SS_STARTIDLE);
        EXPECT_STREQ(s->skaterScript.pCurrentAnim->pName, "start_idle_01");
        EXPECT_EQ(s->worldPosition.z, s->pLevel->startPosition[2]);
        EXPECT_EQ(s->rotation.y, s->pLevel->startRotation);
        EXPECT_EQ(s->previousAxisX.x, 1.0f);
        EXPECT_EQ(s->maxSpeed, 7.0f);
        EXPECT_EQ(s->acceleration, 4.0f);
        EXPECT_EQ(s->deceleration, 8.0f);
        EXPECT_EQ(s->movementOverride, 0.0f);
        EXPECT_EQ(s->lastNode, -1);
        EXPECT_EQ(s->lastNodeFade, 1.0f);
        EXPECT_TRUE(s->bResetRequested);
        for (int32 i = 0; i < SKATER_SPOKES; i++)
        {
            // Spokes lie on a circle of 0.75 around her, an eighth of a turn apart, with spoke 0
            // straight ahead. Spoke 2, at a quarter turn, has x = -0.75 and z about 0. Exact
            // comparison works because the same fast sine and cosine are called here.
            const float angle = (float)i * (PI / 4.0f);
            EXPECT_EQ(s->spokes[i].x, -(0.75f * FastSin(angle))) << i;
            EXPECT_EQ(s->spokes[i].y, 0.0f) << i;
            EXPECT_EQ(s->spokes[i].z, 0.75f * FastCos(angle)) << i;
        }
        // The profile is removed after the skater that points to it, and before the next row, so
        // that AddProfile finds the new one at index 0 again.
        Stop();
        if (c.bProfile)
            GameData::RemovePlayer(0, -1);
    }
}

TEST_F(SkaterTest, TheDemoShowPlaysTheIntroRecordingAndAReplayTheStoredSlot)
{
    Skater* s = Start();
    // One update is enough to handle the pending reset and to change the demo show over to
    // playback of its recording.
    s->Update(SHELLTEST_DT);
    EXPECT_FALSE(s->bResetRequested);
    EXPECT_EQ(s->replayMode, SKATERREPLAY_PLAYBACK);
    // The sample recording starts with a second of no input.
    EXPECT_EQ(Replay::GetTemporaryPackets()[0].count, 60u);
    EXPECT_EQ(s->packet.input, 0);
    Stop();

    // Watching a replay: the profile is the copy in the stored header.
    PlayerData* pPlayer = AddProfile();
    // The copy is taken while the profile is still in practice mode, and only the copy gets skater
    // 2 and level 2. The profile itself keeps 0 for both, so a skater built from it instead of
    // from the header would show the wrong model and level. The mode is changed to replay only
    // after the header is stored.
    Replay::GetTemporaryHeader()->player = *pPlayer;
    Replay::GetTemporaryHeader()->player.skater = 2;
    Replay::GetTemporaryHeader()->player.level = 2; // recorded at another location than the profile's now
    ASSERT_GE(Replay::StoreTemporary(), 0);
    pPlayer->mode = PLAYERMODE_REPLAY;
    s = Start();
    EXPECT_EQ(s->pPlayer, &Replay::GetTemporaryHeader()->player);
    EXPECT_EQ(s->pLevel, GameData::GetLevel(2));
    EXPECT_STREQ(s->pModel->pTemplate->name, "act_03_avrine");
    EXPECT_EQ(s->replayMode, SKATERREPLAY_PLAYBACK);
    Replay::ClearSection(Replay::GetCurrentSection()); // no replay file is left for later tests
}

// ---------------------------------------------------------------------------------------------------------------
// States

TEST_F(SkaterTest, EachStateStartsItsAnimationAndMovesOnWhenItHasRunOut)
{
    Skater* s = Start();
    const struct
    {
        int32 state;
        const char* anim;
        int32 next; // requested once the animation has run out; -1 none
    } rows[] = {
        {SS_START, "start_01", SS_SKATE},
        {SS_FINISH, "final_pose_01", SS_CURTSEY},
        {SS_CURTSEY, "FMVcurtsey", -1}, // the demo show's
        {SS_STOP, "skid", SS_IDLE},
        {SS_PUSHOFF_L, "push_offopp", SS_IDLE},
        {SS_PUSHOFF_R, "push_off", SS_IDLE},
        {SS_IDLE, "idle_01", -1},
        {SS_IDLE_PUSH_L, "idle_02", SS_IDLE},
        {SS_IDLE_PUSH_R, "idle_03", SS_IDLE},
        {SS_SKATE, "skate", SS_IDLE}, // standing still
        {SS_SKATE_TURN_L, "turn_left", SS_IDLE},
        {SS_SKATE_TURN_R, "turn_right", SS_IDLE},
        {SS_TRICK_MOHAWK, "mohawk", SS_SKATE},
        {SS_TRICK_SPIRAL_01, "spiral_01", SS_SKATE},
        {SS_TRICK_SPIRAL_02, "spiral_02", SS_SKATE},
        {SS_TRICK_SPIRAL_03, "spiral_03", SS_SKATE},
        {SS_TRICK_BUNNYHOP, "bunny_hop", SS_SKATE},
        {SS_TRICK_CHARLOTTE, "charlotte", SS_SKATE},
        {SS_TRICK_SITSPIN, "sit_spin", SS_PUSHOFF_R},
        {SS_TRICK_CAMELSPIN, "camel_spin", SS_PUSHOFF_R},
        {SS_TRICK_UPRIGHTSPIN, "upright_spin", SS_PUSHOFF_R},
        {SS_TRICK_LAYBACKSPIN, "layback_spin", SS_PUSHOFF_R},
        {SS_TRICK_FLYINGSITSPIN, "flying_sit_spin", SS_PUSHOFF_R},
        {SS_TRICK_FLYINGCAMELSPIN, "flying_camel_spin", SS_PUSHOFF_R},
        {SS_TRICK_SPLITZ, "splitz", SS_SKATE},
        {SS_TRICK_RUSSIANSPLITZ, "russian_splitz", SS_SKATE},
        {SS_TRICK_WALTZJUMP, "waltz_jump", SS_SKATE},
        {SS_TRICK_DELAYEDAXEL, "delayed_axel", SS_SKATE},
        {SS_TRICK_STAGJUMP, "stag_jump", SS_SKATE},
        {SS_TRICK_BUTTERFLY, "butterfly", SS_PUSHOFF_R},
        {SS_TRICK_COMBOSPIN_01, "combo_spin_01", SS_PUSHOFF_R},
        {SS_TRICK_COMBOSPIN_02, "combo_spin_02", SS_PUSHOFF_R},
        {SS_TRICK_TRIPLETOELOOP, "triple_toeloop", SS_SKATE},
        {SS_TRICK_TRIPLELUTZ, "triple_lutz", SS_SKATE},
        {SS_TRICK_TRIPLESALCHOW, "triple_salchow", SS_SKATE},
        {SS_TRICK_TRIPLEAXEL, "triple_axel", SS_SKATE},
        {SS_WHOOPSIE_WOBBLE_L, "wobble_L", SS_PUSHOFF_R},
        {SS_WHOOPSIE_WOBBLE_R, "wobble_R", SS_PUSHOFF_R},
        {SS_WHOOPSIE_FALL_FL, "fall_frontL", SS_PUSHOFF_R},
        {SS_WHOOPSIE_FALL_FR, "fall_frontR", SS_PUSHOFF_R},
        {SS_WHOOPSIE_FALL_L, "fall_backL", SS_PUSHOFF_R},
        {SS_WHOOPSIE_FALL_R, "fall_backR", SS_PUSHOFF_R},
        {SS_WHOOPSIE_STUMBLE_L, "stumble_L", SS_PUSHOFF_R},
        {SS_WHOOPSIE_STUMBLE_R, "stumble_R", SS_PUSHOFF_R},
    };
    for (const auto& row : rows)
    {
        // Every row is entered from SS_STARTIDLE, so the blend checked below was started by this
        // change of state and not by the row before.
        s->states.SetState(SS_STARTIDLE);
        s->states.SetState(row.state);
        EXPECT_EQ(s->states.nCurrent, row.state);
        EXPECT_EQ(s->states.pCurrent->id, row.state);
        ASSERT_NE(s->skaterScript.pTweenAnim, nullptr) << row.anim;
        EXPECT_STREQ(s->skaterScript.pTweenAnim->pName, row.anim);
        // A change of state blends into the new animation over 30 updates, half a second at 60 a
        // second. During the blend the new animation is in pTweenAnim, whereas a reset puts its
        // animation straight into pCurrentAnim.
        EXPECT_EQ(s->skaterScript.tweenUpdates, 30) << row.anim;
        // The question is answered by the order of the state numbers: from SS_TRICK_MOHAWK up a
        // state counts as a trick. A new state that is no trick has to be numbered below it.
        EXPECT_EQ(s->IsDoingTrick(), row.state >= SS_TRICK_MOHAWK) << row.anim;

        // Still blending: not run out, whatever the frame step.
        s->skaterScript.step = 0.0f;
        s->states.nNext = INVALID_STATE;
        s->states.Update(SHELLTEST_DT);
        // The three skating states lie next to each other in the numbering. They look at the speed
        // as well as at the animation, and as she stands here they ask for idle even during the
        // blend.
        const bool bBySpeed = row.state >= SS_SKATE && row.state <= SS_SKATE_TURN_R; // standing: back to idle
        EXPECT_EQ(s->states.nNext, bBySpeed ? SS_IDLE : INVALID_STATE) << row.anim;

        // With the blend over and a frame step of zero the animation counts as run out. Setting
        // the two by hand reaches the end of an animation without playing its frames. Rows with -1
        // must leave the cleared request alone.
        s->skaterScript.tweenUpdates = 0;
        s->states.nNext = INVALID_STATE;
        s->states.Update(SHELLTEST_DT);
        EXPECT_EQ(s->states.nNext, row.next) << row.anim;
    }
    // The curtsey is where a show ends: its animation running out requests no further state but
    // marks the routine as done.
    s->states.SetState(SS_CURTSEY);
    s->skaterScript.tweenUpdates = 0;
    s->skaterScript.step = 0.0f;
    s->states.Update(SHELLTEST_DT);
    EXPECT_TRUE(s->bRoutineDone);
}

TEST_F(SkaterTest, StateUpdatesFollowSpeedAndTurnAndTheLastRequestWins)
{
    AddProfile();
    Skater* s = Start();
    // The values lie on both sides of each limit. A turn of 0.3 starts the left turn, 0.2 does not
    // start one but keeps one going, and 0.05 ends it, so small changes do not make her flicker
    // between the two. Positive turns are to the left. A speed of 1.5 or less falls back to idle,
    // and 2.5 leads from idle to skating.
    const struct
    {
        int32 state;
        float speed, turn;
        int32 next;
    } cases[] = {
        {SS_SKATE, 5.0f, 0.3f, SS_SKATE_TURN_L},
        {SS_SKATE, 5.0f, -0.3f, SS_SKATE_TURN_R},
        {SS_SKATE, 1.0f, 0.3f, SS_IDLE}, // the last request wins
        {SS_SKATE, 5.0f, 0.2f, INVALID_STATE},
        {SS_SKATE_TURN_L, 5.0f, 0.05f, SS_SKATE},
        {SS_SKATE_TURN_L, 5.0f, 0.2f, INVALID_STATE},
        {SS_SKATE_TURN_R, 5.0f, -0.05f, SS_SKATE},
        {SS_SKATE_TURN_R, 1.5f, -0.5f, SS_IDLE},
        {SS_IDLE, 2.5f, 0.0f, SS_SKATE},
        {SS_IDLE, 0.4f, 0.0f, INVALID_STATE},
        {SS_IDLE_PUSH_L, 2.5f, 0.0f, SS_SKATE},
    };
    for (const auto& c : cases)
    {
        s->states.SetState(SS_STARTIDLE);
        s->states.SetState(c.state);
        s->speed = c.speed;
        s->turn = c.turn;
        s->states.nNext = INVALID_STATE;
        s->states.Update(SHELLTEST_DT);
        EXPECT_EQ(s->states.nNext, c.next) << c.state << " " << c.speed << " " << c.turn;
    }

    // Standing still in SS_STARTIDLE until the accelerate bit: then the start animation, and the clock runs.
    s->Reset();
    // The first of these updates handles the reset. Playback is switched on only after it, so that
    // the prepared packet is not disturbed.
    for (int32 i = 0; i < 3; i++)
        s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->states.nCurrent, SS_STARTIDLE);
    EXPECT_EQ(s->elapsed, 0.0f);
    s->replayMode = SKATERREPLAY_PLAYBACK;
    Replay::ClearTemporary();
    // A packet is an input byte and the number of updates it lasts. Accelerate is held for 100
    // updates, but only the first is a new press, so the throttle goes to 0.25 and stays there.
    Replay::GetTemporaryPackets()[0] = {SKATERINPUT_ACCELERATE, {}, 100};
    Replay::ResetPlayback();
    s->Update(SHELLTEST_DT); // requests the start
    EXPECT_EQ(s->states.nCurrent, SS_STARTIDLE);
    EXPECT_EQ(s->throttle, 0.25f);
    // A request made in one update is entered in the next. Here the first update requests
    // SS_START, the second enters it and sets bStarted, and the third is the first one that the
    // clock counts.
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->states.nCurrent, SS_START);
    EXPECT_TRUE(s->bStarted);
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->elapsed, SHELLTEST_DT);
}

TEST_F(SkaterTest, AFrozenSkaterTakesNoInputAndNeitherMovesNorAnimates)
{
    AddProfile();
    Skater* s = Start();
    s->replayMode = SKATERREPLAY_PLAYBACK;
    s->bResetRequested = 0;
    Replay::GetTemporaryPackets()[0] = {SKATERINPUT_ACCELERATE, {}, 1000};
    Replay::ResetPlayback();
    // Two seconds with accelerate held get her moving, so that speed, path time and animation
    // frame would all change if the freeze let one of them through.
    for (int32 i = 0; i < 120; i++)
        s->Update(SHELLTEST_DT);
    ASSERT_GT(s->pathTime, 0.0f);
    const int32 state = s->states.nCurrent;
    const float pathTime = s->pathTime, frame = s->skaterScript.currentFrame, speed = s->speed;
    const Vector position = s->worldPosition;
    const int32 index = Replay::GetPacketIndex(), repeats = Replay::GetRepeatCount();
    s->replayMode = SKATERREPLAY_FROZEN;
    // The playback would write the accelerate byte of its packet here. That 0x55 is still there at
    // the end shows that no input was read, and the unchanged packet index and repeat count show
    // that the playback can go on from the same update.
    s->packet.input = 0x55;
    for (int32 i = 0; i < 30; i++)
        s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->states.nCurrent, state);
    EXPECT_EQ(s->pathTime, pathTime);
    EXPECT_EQ(s->skaterScript.currentFrame, frame);
    EXPECT_EQ(s->speed, speed);
    EXPECT_EQ(0, std::memcmp(&s->worldPosition, &position, sizeof(position)));
    EXPECT_EQ(s->packet.input, 0x55);
    EXPECT_EQ(Replay::GetPacketIndex(), index);
    EXPECT_EQ(Replay::GetRepeatCount(), repeats);
}

TEST_F(SkaterTest, AnimationEventsMoveTheSkaterSparkleAndTurnAFailedTrickIntoAFall)
{
    AddProfile();
    Skater* s = Start();
    // Puts the script on the first frame of the anim that raises the event, as an Advance onto it leaves it.
    auto OnEvent = [&](const char* pAnim, const char* pEvent)
    {
        // Only the events of the first range are searched. If the name is not among them the frame
        // stays where SetAnim put it, and the last assertion reports it. A failed assertion leaves
        // the lambda only, not the test.
        VNAnim* pVNAnim = s->skaterScript.GetAnim(pAnim);
        ASSERT_NE(pVNAnim, nullptr) << pAnim;
        s->skaterScript.SetAnim(pVNAnim);
        const VNAnimRange* pRange = &pVNAnim->pAnimRanges[0];
        for (int32 e = 0; e < pRange->nmbrOfEvents; e++)
            if (std::strcmp(pRange->pEvents[e].pName, pEvent) == 0)
                s->skaterScript.currentFrame = (float)pRange->pEvents[e].firstFrame;
        s->skaterScript.lastWholeFrame = -1;
        ASSERT_STREQ(s->skaterScript.GetEvent(0), pEvent);
    };

    // The override of -1 hands the speed over to the throttle, while 0 holds her still whatever
    // the throttle says. The start animation thus lets her go only at its movement event, and the
    // skid stops her at its own.
    OnEvent("start_01", "start_movement");
    s->HandleAnimEvents();
    EXPECT_EQ(s->movementOverride, -1.0f);
    OnEvent("skid", "stop_movement");
    s->HandleAnimEvents();
    EXPECT_EQ(s->movementOverride, 0.0f);

    OnEvent("mohawk", "sparkle");
    s->HandleAnimEvents();
    EXPECT_TRUE(s->sparkles[0].enabled);
    EXPECT_TRUE(s->sparkles[1].enabled);
    // The sparkle sound fades in and, at the end event, out again. The applause starts at the
    // first event and is stopped outright at the second.
    EXPECT_EQ(GameInterface::GetFadeMode(), GAMEINTERFACE_FADE_IN);
    EXPECT_EQ(GameInterface::GetFadeSound(), GameInterface::GetSparkleSound());
    // The handle is kept because the shell's own is 0 after the end event, and the test still has
    // to ask whether that voice is silent.
    const voiceCode applause = GameInterface::GetApplauseHandle();
    EXPECT_TRUE(Sound_IsVoicePlaying(applause));
    EXPECT_TRUE(Sound_IsVoicePlaying(GameInterface::GetSparkleSound()));
    OnEvent("mohawk", "no_sparkle");
    s->HandleAnimEvents();
    EXPECT_FALSE(s->sparkles[0].enabled);
    EXPECT_EQ(GameInterface::GetFadeMode(), GAMEINTERFACE_FADE_OUT);
    EXPECT_EQ(GameInterface::GetApplauseHandle(), 0);
    EXPECT_FALSE(Sound_IsVoicePlaying(applause));

    // A compliment waits with the skater until the trick's animation reaches its event. It is then
    // handed to the voice queue and cleared here, so it is spoken once.
    s->SetQueuedCompliment(clip);
    OnEvent("mohawk", "compliment");
    s->HandleAnimEvents();
    EXPECT_EQ(GameInterface::GetQueuedVoice(), clip);
    EXPECT_EQ(s->queuedCompliment, 0);

    // A fail event is a fall only while the attempt failed, and only once.
    const struct
    {
        const char* anim;
        const char* event;
        int32 fall;
    } fails[] = {{"mohawk", "failFrontL", SS_WHOOPSIE_FALL_FL},
                 {"spiral_01", "failFrontR", SS_WHOOPSIE_FALL_FR},
                 {"spiral_02", "failBackL", SS_WHOOPSIE_FALL_L},
                 {"spiral_03", "failBackR", SS_WHOOPSIE_FALL_R}};
    for (const auto& fail : fails)
    {
        // The script is not advanced between the two calls, so both find the same event on the
        // same frame. Only bFailed differs. It is cleared with the request, so the event cannot
        // start a second fall for the same attempt.
        OnEvent(fail.anim, fail.event);
        s->states.nNext = INVALID_STATE;
        s->bFailed = 0;
        s->HandleAnimEvents();
        EXPECT_EQ(s->states.nNext, INVALID_STATE) << fail.event;
        s->bFailed = 1;
        s->HandleAnimEvents();
        EXPECT_EQ(s->states.nNext, fail.fall) << fail.event;
        EXPECT_FALSE(s->bFailed);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Trick judging

TEST_F(SkaterTest, TrickPointsAreJudgedByTimingAndSpeedLevel)
{
    // Trick point 0 of the sample routine: slot 0, the mohawk, speed level 1.
    const struct
    {
        // A point asks for the right place and the right speed level, and the level is the
        // throttle in quarters: 0.25 is 1, 0.5 is 2. Beginner and freeskate perform the trick by
        // themselves when both fit and otherwise do nothing. Intermediate and advanced need a new
        // press, and a press that does not fit still plays the trick, marked as failed. Too fast
        // leaves the feedback at 0, as the timing was right. Three units early is EARLY, ten is
        // MISS.
        const char* what;
        int32 difficulty;
        float throttle;
        float lead, side; // distance before the point along the path, the model's sideways offset
        bool bPress, bHeld;
        int32 request, hits, feedback;
        bool bFailed;
    } cases[] = {
        {"automatic, in the window at the level", DIFFICULTY_BEGINNER, 0.25f, 0, 0, false, false, SS_TRICK_MOHAWK, 1,
         SKATERFEEDBACK_CLEAN, false},
        {"automatic, in the window too fast", DIFFICULTY_BEGINNER, 0.5f, 0, 0, false, false, INVALID_STATE, 0, 0,
         false},
        {"automatic, standing", DIFFICULTY_BEGINNER, 0.0f, 0, 0, false, false, INVALID_STATE, 0, 0, false},
        {"automatic, the model off the path", DIFFICULTY_BEGINNER, 0.25f, 0, 3, false, false, INVALID_STATE, 0, 0,
         false},
        {"freeskate, in the window at the level", DIFFICULTY_FREESKATE, 0.25f, 0, 0, false, false, SS_TRICK_MOHAWK, 1,
         SKATERFEEDBACK_CLEAN, false},
        {"manual, a press in the window at the level", DIFFICULTY_INTERMEDIATE, 0.25f, 0, 0, true, false,
         SS_TRICK_MOHAWK, 1, SKATERFEEDBACK_CLEAN, false},
        {"advanced, a press in the window at the level", DIFFICULTY_ADVANCED, 0.25f, 0, 0, true, false, SS_TRICK_MOHAWK,
         1, SKATERFEEDBACK_CLEAN, false},
        {"manual, a press in the window too fast", DIFFICULTY_INTERMEDIATE, 0.75f, 0, 0, true, false, SS_TRICK_MOHAWK,
         0, 0, true},
        {"manual, no press", DIFFICULTY_INTERMEDIATE, 0.25f, 0, 0, false, false, INVALID_STATE, 0, 0, false},
        {"manual, the button held from before", DIFFICULTY_INTERMEDIATE, 0.25f, 0, 0, true, true, INVALID_STATE, 0, 0,
         false},
        {"manual, a press just before the window", DIFFICULTY_INTERMEDIATE, 0.25f, 3, 0, true, false, SS_TRICK_MOHAWK,
         0, SKATERFEEDBACK_EARLY, true},
        {"manual, a press long before", DIFFICULTY_INTERMEDIATE, 0.25f, 10, 0, true, false, SS_TRICK_MOHAWK, 0,
         SKATERFEEDBACK_MISS, true},
        {"manual, a press at the point's time off the path", DIFFICULTY_INTERMEDIATE, 0.25f, 0, 3, true, false,
         SS_TRICK_MOHAWK, 0, SKATERFEEDBACK_MISS, true},
    };
    PlayerData* pPlayer = AddProfile();
    Skater* s = Start();
    ASSERT_EQ(s->trickNodes[0].slot, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The skater holds a pointer to the profile, so a changed difficulty counts from the next
        // step on without starting her anew.
        pPlayer->difficulty = c.difficulty;
        // Reset takes back the hits, nodes, fade and failure of the row before. It also puts her
        // at the start of the path, so AtNode has to come after it.
        s->Reset();
        AtNode(0, c.lead, c.side, c.throttle);
        Judge(c.bPress ? SKATERINPUT_TRICK : 0, c.bHeld ? SKATERINPUT_TRICK : 0);
        EXPECT_EQ(s->speedLevel, (int32)(c.throttle * 4.0f));
        EXPECT_EQ(s->requiredLevel, 1);
        EXPECT_TRUE(s->bNear);
        EXPECT_EQ(s->states.nNext, c.request);
        EXPECT_EQ(s->trickKind, 0);
        EXPECT_EQ(s->hits, c.hits);
        // One hit moves on from point 0: the current node becomes 1 and the last node 0. Without a
        // hit they stay at 0 and -1, so both follow from the number of hits. A failed attempt does
        // not use the point up.
        EXPECT_EQ(s->currentNode, c.hits);
        EXPECT_EQ(s->lastNode, c.hits - 1);
        EXPECT_EQ(s->feedback, c.feedback);
        EXPECT_EQ(s->bFailed, c.bFailed);
        EXPECT_EQ(s->lastNodeFade, c.hits ? 0.99f : 1.0f);
    }
}

TEST_F(SkaterTest, ASlotTheLevelListsNoTrickForIsNeitherPerformedNorScored)
{
    PlayerData* pPlayer = AddProfile();
    Skater* s = Start();
    LevelData* pLevel = GameData::GetLevel(0);
    const int32 listed = pLevel->tricksAvailable[0];
    // Takes the trick out of the level's own data, which the skater points to, and it is put back
    // at the end. Even a press at the right place and speed then requests nothing, counts as no
    // failure and leaves the point current.
    pLevel->tricksAvailable[0] = TRICK_NONE;
    for (int32 difficulty : {DIFFICULTY_BEGINNER, DIFFICULTY_INTERMEDIATE})
    {
        pPlayer->difficulty = difficulty;
        s->Reset();
        AtNode(0, 0, 0, 0.25f);
        Judge(SKATERINPUT_TRICK, 0);
        EXPECT_EQ(s->states.nNext, INVALID_STATE) << difficulty;
        EXPECT_EQ(s->hits, 0) << difficulty;
        EXPECT_EQ(s->currentNode, 0) << difficulty;
        EXPECT_FALSE(s->bFailed) << difficulty;
    }
    pLevel->tricksAvailable[0] = listed;
}

TEST_F(SkaterTest, APassedPointIsMissedAndALatePressIsTimedAgainstIt)
{
    AddProfile(PLAYERMODE_PRACTICE, DIFFICULTY_BEGINNER);
    Skater* s = Start();
    // Too fast for point 2 (the bunny hop, speed level 2): through its zone and out of it.
    AtNode(2, 0, 0, 0.75f);
    // Three quarters of throttle is level 3 where the point needs 2. The window is open all the
    // same, since it depends on place and time only. The point is not missed as long as she is in
    // its zone.
    Judge(0, 0);
    EXPECT_TRUE(s->bInZone);
    EXPECT_TRUE(s->bWindow);
    EXPECT_EQ(s->requiredLevel, 2);
    EXPECT_EQ(s->states.nNext, INVALID_STATE);
    EXPECT_FALSE(s->bMissed);
    // Five units past the point is outside its zone. Leaving the zone without a hit is what makes
    // the point missed and the next one current.
    PlaceAt(s->trickNodes[2].nodeTime + 5.0f / s->pathLength, 0);
    Judge(0, 0);
    EXPECT_TRUE(s->bMissed);
    EXPECT_EQ(s->currentNode, 3);
    EXPECT_EQ(s->lastNode, 2);
    EXPECT_EQ(s->lastNodeFade, 0.99f);
    EXPECT_FALSE(s->bInZone);
    // The miss is reported in one step only. The fade of the point left behind starts at 0.99 in
    // that step and loses 0.025 in each later one, so it is 0.965 here.
    Judge(0, 0);
    EXPECT_FALSE(s->bMissed);
    EXPECT_EQ(s->lastNodeFade, 0.99f - 0.025f);

    // At the level the same point is performed: a jump.
    s->Reset();
    // Half throttle is level 2, the one this point needs.
    AtNode(2, 0, 0, 0.5f);
    Judge(0, 0);
    EXPECT_EQ(s->states.nNext, SS_TRICK_BUNNYHOP);
    EXPECT_EQ(s->trickKind, TRICKKIND_JUMP);

    // Freeskate opens the window at any time the model comes near the point; the other difficulties not before
    // the path time is within 20 units of it.
    for (int32 difficulty : {DIFFICULTY_FREESKATE, DIFFICULTY_BEGINNER})
    {
        GameData::GetPlayer(0)->difficulty = difficulty;
        s->Reset();
        // Reset has left the path time at 0, so only the model is near the point. That separates
        // the two rules: freeskate goes by the model's place alone, beginner by the path time too.
        s->pModel->SetPosition(&s->trickNodes[2].point);
        s->currentNode = 2;
        Judge(0, 0);
        EXPECT_EQ(s->bWindow, difficulty == DIFFICULTY_FREESKATE) << difficulty;
    }

    // Manual: a press two units past point 2, nearer to it than to point 3, is late; six units past is a miss.
    GameData::GetPlayer(0)->difficulty = DIFFICULTY_INTERMEDIATE;
    for (float past : {2.0f, 6.0f})
    {
        s->Reset();
        // The last node has to be set after Reset, which makes it -1. AtNode then makes point 3
        // current without touching it, and PlaceAt takes her back to just behind point 2,
        // overriding the time AtNode chose.
        s->lastNode = 2;
        AtNode(3, 0, 0, 0.25f);
        PlaceAt(s->trickNodes[2].nodeTime + past / s->pathLength, 0);
        Judge(SKATERINPUT_TRICK, 0);
        EXPECT_EQ(s->feedback, past < 3.0f ? SKATERFEEDBACK_LATE : SKATERFEEDBACK_MISS) << past;
        EXPECT_TRUE(s->bFailed);
    }
}

TEST_F(SkaterTest, TheDemoShowPerformsItsOwnTricks)
{
    Skater* s = Start();
    // Without a profile the tricks come from a list of the demo's own, not from those of a level.
    // The throttle below follows the slots: the first two need speed level 1, the next two level
    // 2.
    const int32 tricks[4] = {SS_TRICK_WALTZJUMP, SS_TRICK_UPRIGHTSPIN, SS_TRICK_FLYINGCAMELSPIN, SS_TRICK_LAYBACKSPIN};
    for (int32 n = 0; n < 4; n++)
    {
        ASSERT_EQ(s->trickNodes[n].slot, n);
        s->Reset();
        AtNode(n, 0, 0, n < 2 ? 0.25f : 0.5f);
        Judge(0, 0);
        EXPECT_EQ(s->states.nNext, tricks[n]) << n;
        EXPECT_EQ(s->hits, 1) << n;
    }
}

TEST_F(SkaterTest, TheEndMarkerFinishesTheRoutineAndTheRatingIsAThirdOfTheShare)
{
    AddProfile();
    Skater* s = Start();
    ASSERT_EQ(s->lastNodeIndex, 8);
    const struct
    {
        int32 hits, rating;
    } ratings[] = {{8, 3}, {7, 2}, {6, 2}, {5, 1}, {3, 1}, {2, 0}, {0, 0}};
    // The rating is the share of hits times three, cut to a whole number. Of the eight tricks, 7
    // hits give 2.625 and so 2, 5 give 1.875 and so 1, and 2 give 0.75 and so 0. Only all eight
    // give 3.
    for (const auto& r : ratings)
    {
        s->hits = r.hits;
        EXPECT_EQ((int32)(s->GetProgress() * 3.0f), r.rating) << r.hits;
    }
    s->hits = 0;

    // The end marker becomes current: finished at once, SS_FINISH at the next trick point check.
    s->bResetRequested = 0;
    // She stands 30 units before the marker with the throttle closed, so it is the marker becoming
    // current that finishes the routine and not her reaching it. Of the two updates that follow
    // the finish, one requests SS_FINISH and the other enters it.
    AtNode(8, 30, 0, 0.0f);
    s->Update(SHELLTEST_DT);
    EXPECT_TRUE(s->bFinished);
    EXPECT_EQ(s->currentNode, 8);
    s->Update(SHELLTEST_DT);
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->states.nCurrent, SS_FINISH);
    EXPECT_EQ(s->hits, 0); // the end marker is no trick
    EXPECT_EQ(s->currentNode, 8);
}

// ---------------------------------------------------------------------------------------------------------------
// Input, speed and steering

TEST_F(SkaterTest, TheBindingsMakeTheInputByte)
{
    AddProfile();
    Skater* s = Start();
    // The default bindings: the arrows, space and C, V, B for actions 0 to 3; T (action 4) is not recorded.
    const struct
    {
        int vk;
        uint8 bit;
    } keys[] = {{VK_UP, SKATERINPUT_ACCELERATE},
                {VK_DOWN, SKATERINPUT_BRAKE},
                {VK_LEFT, SKATERINPUT_LEFT},
                {VK_RIGHT, SKATERINPUT_RIGHT},
                {VK_SPACE, SKATERINPUT_TRICK},
                {'C', 0x20},
                {'V', 0x40},
                {'B', 0x80},
                {'T', 0}};
    for (const auto& k : keys)
    {
        Win32Test_PostKey(hWnd, k.vk, true, false);
        PumpInput();
        EXPECT_EQ(s->controls.BuildInput(), k.bit) << k.vk;
        // The state is looked at only for the up key and for space, which is action 0. For the
        // other keys only the byte matters.
        const ControlState state = k.vk == VK_UP ? s->controls.GetUp() : s->controls.GetAction(0);
        if (k.vk == VK_UP || k.vk == VK_SPACE)
        {
            EXPECT_TRUE(state.held);
            EXPECT_TRUE(state.pressed);
        }
        Win32Test_PostKey(hWnd, k.vk, false, false);
        PumpInput();
        EXPECT_EQ(s->controls.BuildInput(), 0) << k.vk;
    }
    // Action numbers just below and just above the valid range give an empty state instead of
    // reading outside the table.
    EXPECT_EQ(s->controls.GetAction(-1).held, 0);
    EXPECT_EQ(s->controls.GetAction(CONTROLS_ACTIONS).held, 0);

    // The pad: the direction buttons (pad ids 4 to 7, joystick buttons 13 to 16) and the default action buttons
    // (pad ids 12 to 15, buttons 1 to 4); the directions also read the left stick.
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    // Input is set up again so that it finds the joystick attached a moment ago, and once more
    // after the joystick has gone, so that the rest of the test works with the keyboard alone.
    Input_Init();
    const struct
    {
        int button; // from 0
        uint8 bit;
    } buttons[] = {{12, SKATERINPUT_ACCELERATE},
                   {14, SKATERINPUT_BRAKE},
                   {15, SKATERINPUT_LEFT},
                   {13, SKATERINPUT_RIGHT},
                   {0, SKATERINPUT_TRICK},
                   {1, 0x20},
                   {2, 0x40},
                   {3, 0x80},
                   {4, 0}};
    for (const auto& b : buttons)
    {
        Win32Test_SetJoystickButton(b.button, true);
        PumpInput();
        EXPECT_EQ(s->controls.BuildInput(), b.bit) << b.button;
        Win32Test_SetJoystickButton(b.button, false);
        PumpInput();
        EXPECT_EQ(s->controls.BuildInput(), 0) << b.button;
    }
    Win32Test_SetJoystickAxis(0, 32767);
    PumpInput();
    // The stick does reach the control's values, with 255 and 127 for an axis pushed to its end.
    // The byte is built from buttons and keys, so it stays 0.
    EXPECT_EQ(s->controls.GetUp().value, 255);
    EXPECT_EQ(s->controls.GetUp().value2, 127);
    EXPECT_EQ(s->controls.BuildInput(), 0); // the stick alone moves nothing
    Win32Test_DetachJoystick();
    Input_Init();

    // A recorded update stores the byte with the replay.
    Replay::ClearTemporary();
    // Without a pending reset the packets begin with the first of these updates. The same byte
    // twice running becomes one packet with a count of 2, not two packets.
    s->bResetRequested = 0;
    Win32Test_PostKey(hWnd, VK_LEFT, true, false);
    PumpInput();
    s->Update(SHELLTEST_DT);
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->packet.input, SKATERINPUT_LEFT);
    EXPECT_EQ(Replay::GetTemporaryPackets()[0].input, SKATERINPUT_LEFT);
    EXPECT_EQ(Replay::GetTemporaryPackets()[0].count, 2u);
}

TEST_F(SkaterTest, EachPressStepsTheThrottleOnlyWhileSkating)
{
    AddProfile();
    Skater* s = Start();
    // A new press moves the throttle by a quarter within 0 to 1, and a button held from the update
    // before does nothing. Accelerate wins over brake: both at 0.5 give 0.75. From idle with the
    // throttle closed she also pushes off, but not when it was already open. Tricks and the final
    // pose ignore both buttons.
    const uint8 ACC = SKATERINPUT_ACCELERATE, BRAKE = SKATERINPUT_BRAKE;
    const struct
    {
        int32 state;
        uint8 previous, input;
        float before, after;
        int32 request;
    } cases[] = {
        {SS_STARTIDLE, 0, ACC, 0.0f, 0.25f, INVALID_STATE},  {SS_SKATE, ACC, ACC, 0.25f, 0.25f, INVALID_STATE},
        {SS_SKATE, 0, ACC, 1.0f, 1.0f, INVALID_STATE},       {SS_SKATE, 0, BRAKE, 0.5f, 0.25f, INVALID_STATE},
        {SS_SKATE, 0, BRAKE, 0.0f, 0.0f, INVALID_STATE},     {SS_SKATE, 0, ACC | BRAKE, 0.5f, 0.75f, INVALID_STATE},
        {SS_SKATE, BRAKE, BRAKE, 0.5f, 0.5f, INVALID_STATE}, {SS_IDLE, 0, ACC, 0.0f, 0.25f, SS_PUSHOFF_R},
        {SS_IDLE, 0, ACC, 0.5f, 0.75f, INVALID_STATE},       {SS_TRICK_MOHAWK, 0, ACC, 0.25f, 0.25f, INVALID_STATE},
        {SS_FINISH, 0, BRAKE, 0.5f, 0.5f, INVALID_STATE},
    };
    for (const auto& c : cases)
    {
        // SS_NONE comes first because several rows in a row use the same state and each should
        // enter it anew.
        s->states.SetState(SS_NONE);
        s->states.SetState(c.state);
        s->states.nNext = INVALID_STATE;
        s->previousPacket.input = c.previous;
        s->packet.input = c.input;
        s->throttle = c.before;
        s->SpeedInput(SHELLTEST_DT);
        EXPECT_EQ(s->throttle, c.after) << c.state << " " << (int)c.input << " " << c.before;
        EXPECT_EQ(s->states.nNext, c.request) << c.state;
    }

    // Moving off cuts the commentator short, unless a replay is watched.
    const voiceCode line = StartLine();
    ASSERT_TRUE(Sound_IsVoicePlaying(line));
    // The line is playing and she is about to move off, in record mode. The shell has to remember
    // exactly this voice as the one to cut, and no other line may be left in the queue.
    s->states.SetState(SS_STARTIDLE);
    s->previousPacket.input = 0;
    s->packet.input = ACC;
    s->throttle = 0.0f;
    s->SpeedInput(SHELLTEST_DT);
    EXPECT_EQ(GameInterface::GetVoiceCut(), line);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
}

TEST_F(SkaterTest, TheThrottleSetsTheTargetSpeedAndTheSkaterFollowsThePath)
{
    AddProfile();
    Skater* s = Start();
    const float dt = SHELLTEST_DT;
    const struct
    {
        // An override of 0 or more is the target speed itself, and -1 leaves it to the throttle.
        // An open throttle gives 5 plus 7 times its value, so 0.25 gives 6.75 and 1 gives 12, the
        // highest speed there is. A closed one gives 0 and not 5.
        float override_, throttle, target;
    } targets[] = {{-1.0f, 0.0f, 0.0f},    {-1.0f, 0.25f, 6.75f}, {-1.0f, 0.5f, 8.5f},
                   {-1.0f, 0.75f, 10.25f}, {-1.0f, 1.0f, 12.0f},  {0.0f, 1.0f, 0.0f}};
    for (const auto& t : targets)
    {
        s->movementOverride = t.override_;
        s->throttle = t.throttle;
        // From 5, one update leads up to about 5.067 or down to about 4.867. The speed moves
        // towards the target in small steps and does not jump to it.
        s->speed = 5.0f;
        s->Move(dt);
        EXPECT_EQ(s->targetSpeed, t.target) << t.throttle;
        // Up at 4 a second each second, down at 8, never past the target.
        const float expected = t.target > 5.0f ? 5.0f + dt * 4.0f : 5.0f - dt * 8.0f;
        EXPECT_EQ(s->speed, expected) << t.throttle;
    }
    // A full step down would be about 0.133, more than the speed left, so the speed has to stop at
    // 0 and must not turn negative.
    s->speed = 0.01f;
    s->movementOverride = 0.0f;
    s->Move(dt);
    EXPECT_EQ(s->speed, 0.0f);

    // Along the path: the position is the path's at the time before the step; the yaw faces along it and the
    // model stands off the path by the lateral offset, turned with her.
    s->Reset();
    s->pathTime = 0.25f;
    s->speed = 8.0f;
    // The override equals the speed, so the step neither speeds her up nor slows her down and the
    // distance is exactly 8 times dt.
    s->movementOverride = 8.0f;
    s->lateralOffset = 1.0f;
    s->Move(dt);
    const Vector at = s->path.GetPosition(0.25f);
    EXPECT_EQ(0, std::memcmp(&s->worldPosition, &at, sizeof(float) * 3));
    EXPECT_EQ(s->pathTime, 0.25f + 8.0f / s->pathLength * dt);
    // The direction leads from the position just taken to a point a thousandth of the path beyond
    // the new time, with the height left out. The yaw is that angle less a quarter turn, so
    // heading along +z is a yaw of 0, and the sideways offset then lies along +x.
    const Vector ahead = s->path.GetPosition(s->pathTime + 0.001f);
    const Vector d = {ahead.x - at.x, 0.0f, ahead.z - at.z, 0.0f};
    Vector unit;
    unit.Normalise(&d);
    EXPECT_EQ(s->pathDirection.x, unit.x);
    EXPECT_EQ(s->rotation.y, std::atan2(unit.z, unit.x) - HALF_PI);
    const Matrix* pRoot = &s->pModel->pMatrices[0];
    EXPECT_EQ(pRoot->m[3][0], at.x + FastCos(s->rotation.y));
    EXPECT_EQ(pRoot->m[3][2], at.z + FastSin(s->rotation.y));
    EXPECT_EQ(s->pReflectionModel->pMatrices[0].m[3][0], pRoot->m[3][0]);
    EXPECT_NEAR(Vector(s->velocity).Magnitude(), 8.0f, 1e-4f);

    // At the path's end she stays on its last point and keeps her direction.
    s->pathTime = 1.0f;
    // At time 1 no path is left to look along, so a new direction cannot be worked out and the
    // last one has to stand. The speed is still 8 here, which shows that the time stops at 1 as
    // well.
    const Vector direction = s->pathDirection;
    s->Move(dt);
    s->Move(dt);
    const Vector end = s->path.GetPosition(1.0f);
    EXPECT_EQ(0, std::memcmp(&s->worldPosition, &end, sizeof(float) * 3));
    EXPECT_EQ(0, std::memcmp(&s->pathDirection, &direction, sizeof(direction)));
    EXPECT_EQ(s->pathTime, 1.0f);
}

TEST_F(SkaterTest, SteeringDriftsTheSkaterSidewaysWithinTheLimits)
{
    PlayerData* pPlayer = AddProfile(PLAYERMODE_PRACTICE, DIFFICULTY_ADVANCED);
    (void)pPlayer;
    Skater* s = Start();
    const float dt = SHELLTEST_DT;
    // Steering changes the sideways speed by 1.5 a second, which is 0.025 in one update, with left
    // negative. At a speed of 0.5 it has half the effect. Both directions together cancel out, and
    // during a trick there is no steering.
    const struct
    {
        float speed;
        uint8 input;
        bool bTrick;
        float change;
    } steers[] = {{3.0f, SKATERINPUT_LEFT, false, -1.5f * dt},
                  {3.0f, SKATERINPUT_RIGHT, false, 1.5f * dt},
                  {0.5f, SKATERINPUT_LEFT, false, -(1.5f * dt * 0.5f)},
                  {3.0f, SKATERINPUT_LEFT | SKATERINPUT_RIGHT, false, 0.0f},
                  {3.0f, SKATERINPUT_LEFT, true, 0.0f}};
    for (const auto& st : steers)
    {
        s->states.SetState(st.bTrick ? SS_TRICK_MOHAWK : SS_SKATE);
        s->speed = st.speed;
        s->lateralVelocity = 0.0f;
        s->packet.input = st.input;
        s->SteerInput(dt);
        EXPECT_EQ(s->lateralVelocity, st.change) << st.speed << " " << (int)st.input;
    }

    // The turn is added to the sideways speed, then 3 percent is lost, and only then does the
    // offset move. In the second row 10 becomes 9.7, which would carry 1.99 to about 2.15, so the
    // offset stops at 2 and the speed is dropped. The hint appears near a limit, 2 on the positive
    // side and 1 on the negative: 1.3 raises it, -1.2 does not.
    const struct
    {
        float offset, velocity, turn;
        float offsetAfter, velocityAfter;
        int32 hint;
    } drifts[] = {
        {0.0f, 0.0f, 0.6f, dt * ((dt * 0.6f) * 0.97f), (dt * 0.6f) * 0.97f, 0},
        {1.99f, 10.0f, 0.0f, 2.0f, 0.0f, 2},
        {-1.99f, -10.0f, 0.0f, -2.0f, 0.0f, 1},
        {1.3f, 0.0f, 0.0f, 1.3f, 0.0f, 2},
        {-1.2f, 0.0f, 0.0f, -1.2f, 0.0f, 0},
    };
    for (const auto& d : drifts)
    {
        s->lateralOffset = d.offset;
        s->lateralVelocity = d.velocity;
        s->turn = d.turn;
        s->IntegrateTurn(dt);
        EXPECT_EQ(s->lateralOffset, d.offsetAfter) << d.offset;
        EXPECT_EQ(s->lateralVelocity, d.velocityAfter) << d.offset;
        EXPECT_EQ(s->turnHint, d.hint) << d.offset;
    }
}

TEST(SkaterArc, APredictedArcTurnsAboutItsCentre)
{
    // She starts at x 1, z 2 and moves along +z at 2. The radius is speed over turn, so a turn of
    // 1 puts the centre 2 to the -x side, at (-1, 2): a quarter circle ends at (-1, 4), a half at
    // (-3, 2). A turn of 0.00009 would have a radius above 22000, and it must give the same point
    // as going straight.
    const Vector p = {1.0f, 0.5f, 2.0f, 1.0f};
    const Vector v = {0.0f, 0.0f, 2.0f, 0.0f};
    const struct
    {
        float turn, time;
        float x, z;
    } cases[] = {{0.0f, 1.5f, 1.0f, 5.0f}, {0.00009f, 1.5f, 1.0f, 5.0f}, {1.0f, HALF_PI, -1.0f, 4.0f},
                 {1.0f, PI, -3.0f, 2.0f},  {-1.0f, HALF_PI, 3.0f, 4.0f}, {2.0f, HALF_PI, -1.0f, 2.0f},
                 {-0.5f, 0.0f, 1.0f, 2.0f}};
    for (const auto& c : cases)
    {
        Vector out;
        Skater::PredictArc(&out, &p, &v, c.turn, c.time);
        EXPECT_NEAR(out.x, c.x, 2e-4f) << c.turn << " " << c.time;
        EXPECT_EQ(out.y, 0.5f);
        EXPECT_NEAR(out.z, c.z, 2e-4f) << c.turn << " " << c.time;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Replays

namespace
{
// What one update leaves of the skater's motion, for bitwise comparison.
struct SkaterStep
{
    // Holds the input and the state beside the motion, so that a difference in either shows in the
    // update where it begins and not only once she has moved away.
    uint8 input;
    int32 state;
    float pathTime, speed, throttle, lateralOffset;
    Vector position, rotation;
    Matrix root;
};
} // namespace

static SkaterStep SkaterTest_Step(const Skater* s)
{
    SkaterStep step;
    // The steps are compared as raw memory, and there are unused bytes between the one-byte input
    // and the state after it. They are zeroed, or equal steps could compare as different.
    std::memset(&step, 0, sizeof(step));
    step.input = s->packet.input;
    step.state = s->states.nCurrent;
    step.pathTime = s->pathTime;
    step.speed = s->speed;
    step.throttle = s->throttle;
    step.lateralOffset = s->lateralOffset;
    step.position = s->worldPosition;
    step.rotation = s->rotation;
    step.root = s->pModel->pMatrices[0];
    return step;
}

TEST_F(SkaterTest, AShowPlayedBackFromItsInputBytesMovesTheSameBitForBit)
{
    PlayerData* pPlayer = AddProfile(PLAYERMODE_PRACTICE, DIFFICULTY_ADVANCED);
    // Key changes by update: off, two steps up, a left turn, a trick press, a brake, a right turn.
    const struct
    {
        int32 at;
        int vk;
        bool bDown;
    } keys[] = {{5, VK_UP, true},     {8, VK_UP, false},     {40, VK_UP, true},     {44, VK_UP, false},
                {200, VK_LEFT, true}, {260, VK_LEFT, false}, {330, VK_SPACE, true}, {333, VK_SPACE, false},
                {400, VK_DOWN, true}, {402, VK_DOWN, false}, {450, VK_RIGHT, true}, {520, VK_RIGHT, false}};
    const int32 steps = 700;
    Skater* s = Start();
    // The recording starts empty, before the first update writes its byte.
    Replay::ClearTemporary();
    std::vector<SkaterStep> recorded;
    size_t next = 0;
    for (int32 i = 0; i < steps; i++)
    {
        // The keys are sorted by update, so one index running through the list is enough, and
        // several changes may fall in the same update. Each press is released again, since a held
        // key does not step the throttle twice.
        while (next < sizeof(keys) / sizeof(keys[0]) && keys[next].at == i)
        {
            Win32Test_PostKey(hWnd, keys[next].vk, keys[next].bDown, false);
            next++;
        }
        PumpInput();
        s->Update(SHELLTEST_DT);
        recorded.push_back(SkaterTest_Step(s));
    }
    // These make sure that the recording is worth comparing: she has covered part of the path, and
    // the steering has had an effect.
    ASSERT_GT(s->pathTime, 0.05f);
    ASSERT_NE(s->lateralOffset, 0.0f);
    Stop();

    // Stored and watched: the same bytes again, the same motion.
    Replay::GetTemporaryHeader()->player = *pPlayer;
    ASSERT_GE(Replay::StoreTemporary(), 0);
    pPlayer->mode = PLAYERMODE_REPLAY;
    // The runtime generator and the general seed go back to where the first run started. She draws
    // from both, for idling and for the ice from her blades, so without this the two runs would
    // not begin alike.
    StdMath_TestRestartRand();
    gGeneralSeed = GAME_SEED_START;
    s = Start();
    ASSERT_EQ(s->replayMode, SKATERREPLAY_PLAYBACK);
    // The keys are not posted again. Whatever input shows up in this loop can only come from the
    // stored packets.
    for (int32 i = 0; i < steps; i++)
    {
        PumpInput();
        s->Update(SHELLTEST_DT);
        const SkaterStep step = SkaterTest_Step(s);
        ASSERT_EQ(0, std::memcmp(&step, &recorded[i], sizeof(step))) << "update " << i;
    }
    Replay::ClearSection(Replay::GetCurrentSection());
}

TEST_F(SkaterTest, TheDemoShowRunsTheSameEveryTime)
{
    std::vector<SkaterStep> first;
    for (int32 run = 0; run < 2; run++)
    {
        // Both generators are put back before each run, so the second differs from the first in
        // nothing but having come later. The first run fills the list and the second is compared
        // with it, update by update.
        StdMath_TestRestartRand();
        gGeneralSeed = GAME_SEED_START;
        Skater* s = Start();
        bool bVisited[SS_COUNT] = {};
        for (int32 i = 0; i < 900; i++)
        {
            s->Update(SHELLTEST_DT);
            bVisited[s->states.nCurrent] = true;
            const SkaterStep step = SkaterTest_Step(s);
            if (run == 0)
                first.push_back(step);
            else
                ASSERT_EQ(0, std::memcmp(&step, &first[i], sizeof(step))) << "update " << i;
        }
        EXPECT_GT(s->pathTime, 0.1f);
        // The sample recording keeps the first speed level: the first two points' tricks of the demo's own.
        EXPECT_TRUE(bVisited[SS_TRICK_WALTZJUMP]);
        EXPECT_TRUE(bVisited[SS_TRICK_UPRIGHTSPIN]);
        EXPECT_EQ(s->hits, 2);
        Stop();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Freeskate, blades and drawing

TEST_F(SkaterTest, InFreeskateTheBarrierAheadForcesATurnAndIsNeverPassed)
{
    AddProfile(PLAYERMODE_EXHIBITION, DIFFICULTY_FREESKATE);
    Skater* s = Start();
    ASSERT_FALSE(s->bShowGuide);
    StartRinkCollision();

    // Flat out towards the near end of the rink, ten units away, nothing pressed.
    s->bResetRequested = 0;
    s->states.SetState(SS_SKATE);
    s->movementOverride = -1.0f;
    s->throttle = 1.0f;
    s->speed = 12.0f;
    // A yaw of 0 faces +z, so half a turn faces -z.
    s->rotation.y = PI;
    bool bForced = false;
    for (int32 i = 0; i < 600; i++)
    {
        s->Update(SHELLTEST_DT);
        // The forced turn may be over by the last update, so every update is asked.
        bForced = bForced || s->forcedTurn != 0;
        // The boards are taken as an ellipse of 15 by 30 units about the centre, and below 1 is
        // inside: x 0 and z -29 give about 0.93. Ten seconds at about 12 a second are some 120
        // units, twice the length of the rink, so she stays inside only by turning.
        const float x = s->worldPosition.x / 15.0f, z = s->worldPosition.z / 30.0f;
        ASSERT_LT(x * x + z * z, 1.0f) << "update " << i;
        EXPECT_EQ(s->worldPosition.y, 0.0f);
    }
    EXPECT_TRUE(bForced);
    EXPECT_GT(s->speed, 11.0f); // she kept skating
    // The clear ice: nothing forced.
    s->worldPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    // From the middle of the ice, at a crawl and without a turn, the boards are out of reach, and
    // the velocity has to come through the collision step unchanged.
    s->velocity = {0.0f, 0.0f, 0.1f, 0.0f};
    s->turn = 0.0f;
    s->CollideRink(SHELLTEST_DT);
    EXPECT_EQ(s->forcedTurn, 0);
    EXPECT_EQ(s->velocity.z, 0.1f);
}

TEST_F(SkaterTest, TurningAtSpeedThrowsIceFromTheBladesOnTheIceAndTheBladesLeaveMarks)
{
    AddProfile();
    Skater* s = Start();
    Vector blade[4];
    // The points come in pairs, the left foot's first, so 0 and 2 are the fronts of the two
    // blades. Both have to lie below 0.05, or the feet would count as lifted and the rows that
    // expect ice could not pass.
    for (int32 i = 0; i < 4; i++)
        s->pModel->GetRefPointPosition(s->bladePoints[i], &blade[i]);
    ASSERT_LT(blade[0].y, 0.05f);
    ASSERT_LT(blade[2].y, 0.05f);
    const struct
    {
        float speed;
        Vector previousAxisX;
        float lift;                                         // of the model: blades from 0.05 up are in the air
        int32 sprays;                                       // records made: one per foot on the ice
    } cases[] = {{7.0f, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0}, // not turning
                 {0.0f, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0}, // not moving
                 {7.0f, {0.8f, 0.0f, 0.6f, 0.0f}, 0.3f, 0},
                 {7.0f, {0.8f, 0.0f, 0.6f, 0.0f}, 0.0f, 2}};
    // Her side axis points along +x. How far she has turned since the step before can then be read
    // from the x of the previous axis alone: 1 is no turn, and 0.8 is some.
    const Matrix* pRoot = &s->pModel->pMatrices[0];
    const Vector axisX = {pRoot->m[0][0], pRoot->m[0][1], pRoot->m[0][2], 0.0f};
    ASSERT_EQ(axisX.x, 1.0f);
    for (const auto& c : cases)
    {
        // The pool is made anew for every row, so the records counted are those of this one
        // update.
        IceSpray_Deinit();
        IceSpray_Init();
        s->speed = c.speed;
        s->velocity = {0.5f, 0.0f, 2.0f, 0.0f};
        s->previousAxisX = c.previousAxisX;
        const Vector at = {0.0f, c.lift, 0.0f, 1.0f};
        s->pModel->SetPosition(&at);
        // A copy of the seed from before the update. The same draws are repeated from it below,
        // and at the end it has to equal the real seed, which shows that no further draw was made.
        uint32 seed = gGeneralSeed;
        s->UpdateBlades(SHELLTEST_DT);
        std::vector<IceSprayRecord*> made;
        for (IceSprayRecord** ppRecord = IceSpray_GetPool()->GetFirst(); *ppRecord; ppRecord++)
            if ((*ppRecord)->active)
                made.push_back(*ppRecord);
        ASSERT_EQ((int32)made.size(), c.sprays) << c.speed;
        if (!c.sprays)
        {
            EXPECT_EQ(gGeneralSeed, seed);
            continue;
        }
        // Seven draws a foot, the left first; the left foot's spray is thrown to its side (-x), the right's to +x.
        std::sort(made.begin(), made.end(),
                  [](const IceSprayRecord* a, const IceSprayRecord* b) { return a->velocity.x < b->velocity.x; });
        // With a previous x of 0.8 at speed 7 this is 0.2 times 1 times 20, so 4. Her own velocity
        // is added, which gives about -3.5 for the left foot and 4.5 for the right, far enough
        // apart for the sort to tell them by x.
        const float k = (1.0f - std::fabs(c.previousAxisX.x)) * (c.speed / 7.0f) * 20.0f;
        for (int32 foot = 0; foot < 2; foot++)
        {
            // The order of these draws is part of what is tested. Within the velocity and within
            // the position z is drawn first and x last, and the vertical scatter of the left foot
            // is ten times as wide as that of the right. Changing the order or a range changes
            // every number drawn after it.
            const float r1 = Randomf(&seed, -0.01f, 0.01f);
            const float r2 = foot == 0 ? Randomf(&seed, -0.1f, 0.1f) : Randomf(&seed, -0.01f, 0.01f);
            const float r3 = Randomf(&seed, -0.01f, 0.01f);
            const float r4 = Randomf(&seed, 0.02f, 0.04f);
            const float r5 = Randomf(&seed, -0.1f, 0.1f);
            const float r6 = Randomf(&seed, -0.1f, 0.1f);
            const float r7 = Randomf(&seed, -0.1f, 0.1f);
            const float side = foot == 0 ? -k : k;
            const Vector& front = blade[foot * 2];
            const IceSprayRecord* pRecord = made[foot];
            EXPECT_EQ(pRecord->position.x, front.x + r7) << foot;
            EXPECT_EQ(pRecord->position.y, front.y + r6) << foot;
            EXPECT_EQ(pRecord->position.z, front.z + r5) << foot;
            EXPECT_EQ(pRecord->velocity.x, side * axisX.x + r3 + 0.5f) << foot;
            EXPECT_EQ(pRecord->velocity.y, side * axisX.y + r2 + r4 + 0.0f) << foot;
            EXPECT_EQ(pRecord->velocity.z, side * axisX.z + r1 + 2.0f) << foot;
        }
        EXPECT_EQ(gGeneralSeed, seed);
    }

    // Marks: a segment when the front of a blade has moved more than 0.1; lifted from 0.05 up.
    s->trails[0].Reset();
    s->trails[1].Reset();
    // The marks are measured from these points. They are set to where the blades are now, so that
    // the first update sees no movement and adds nothing.
    s->lastLeftBladePoint = blade[0];
    s->lastRightBladePoint = blade[2];
    s->UpdateBlades(SHELLTEST_DT);
    EXPECT_EQ(s->trails[0].count, 0);
    const struct
    {
        float x, y;
        int32 count;
        float w; // of the newest point: 1 where lifted
    } moves[] = {{0.05f, 0.0f, 0, 0.0f}, {0.2f, 0.0f, 2, 0.0f}, {0.4f, 0.3f, 4, 1.0f}};
    for (const auto& m : moves)
    {
        const Vector at = {m.x, m.y, 0.0f, 1.0f};
        s->pModel->SetPosition(&at);
        s->UpdateBlades(SHELLTEST_DT);
        EXPECT_EQ(s->trails[0].count, m.count) << m.x;
        EXPECT_EQ(s->trails[1].count, m.count) << m.x;
        if (m.count)
        {
            EXPECT_EQ(s->trails[0].ring[m.count - 1].w, m.w) << m.x;
        }
    }
    // The guide colour eases a tenth of the way an update.
    s->guideColour[0] = 0.0f;
    s->guideTargetColour[0] = 1.0f;
    s->UpdateBlades(SHELLTEST_DT);
    EXPECT_EQ(s->guideColour[0], 0.1f);
}

TEST_F(SkaterTest, TheGuideTakesTheColourOfTheSpeedLevelAndTheReflectionIsPutBack)
{
    AddProfile();
    Skater* s = Start();
    const struct
    {
        // Slots go in pairs with the speed levels: 0 and 1 are level 1 and pink, 2 and 3 are level
        // 2 and blue, and so on up to level 4.
        int32 slot;
        float r, g, b;
    } colours[] = {{0, 1.0f, 0.2f, 1.0f},    {1, 1.0f, 0.2f, 1.0f},   {2, 0.0f, 0.0f, 1.0f},
                   {3, 0.0f, 0.0f, 1.0f},    {4, 0.18f, 1.0f, 0.18f}, {5, 0.18f, 1.0f, 0.18f},
                   {6, 1.0f, 0.625f, 0.18f}, {7, 1.0f, 0.625f, 0.18f}};
    auto Draw = [&]()
    {
        // The guide is recognised among the draws by its size, as a strip of n vertices has n - 2
        // triangles. The log is cleared first, so only this call's draws are counted.
        D3D8Test_ClearLogs();
        pd3dDevice->BeginScene();
        s->DrawEffects();
        pd3dDevice->EndScene();
        size_t strips = 0;
        for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
            strips += draw.type == D3DPT_TRIANGLESTRIP && draw.primitiveCount == SKATER_GUIDE_VERTICES - 2;
        return strips;
    };
    for (const auto& c : colours)
    {
        AtNode(0, 10, 0, 0.25f);
        // Put in after AtNode, so that point 0 stands in for every slot and only the colour
        // changes. The draw sets the colour to aim for, and the colour shown follows in
        // UpdateBlades.
        s->currentTrickSlot = c.slot;
        EXPECT_EQ(Draw(), 1u) << c.slot;
        EXPECT_EQ(s->guideTargetColour[0], c.r) << c.slot;
        EXPECT_EQ(s->guideTargetColour[1], c.g) << c.slot;
        EXPECT_EQ(s->guideTargetColour[2], c.b) << c.slot;
        EXPECT_EQ(s->guideTargetColour[3], 1.0f) << c.slot;
    }
    // Finished, at the end marker, or watching a replay: no guide.
    s->bFinished = 1;
    EXPECT_EQ(Draw(), 0u);
    // The alpha to aim for is 0 once she has finished, so the guide's colour fades instead of
    // being left at full strength.
    EXPECT_EQ(s->guideTargetColour[3], 0.0f);
    s->bFinished = 0;
    s->currentNode = s->nodeCount - 1;
    EXPECT_EQ(Draw(), 0u);
    s->currentNode = 0;
    s->replayMode = SKATERREPLAY_PLAYBACK;
    EXPECT_EQ(Draw(), 0u);

    // The reflection is drawn with a matrix and an alpha of its own for the moment. Both have to
    // be back afterwards, or the changes would build up from frame to frame.
    const Matrix before = s->pReflectionModel->pMatrices[0];
    const float alpha = s->pReflectionModel->colour.w;
    pd3dDevice->BeginScene();
    s->DrawReflection();
    pd3dDevice->EndScene();
    EXPECT_EQ(0, std::memcmp(&before, &s->pReflectionModel->pMatrices[0], sizeof(before)));
    EXPECT_EQ(s->pReflectionModel->colour.w, alpha);
}

// ---------------------------------------------------------------------------------------------------------------
// The update's own steps

TEST_F(SkaterTest, TheRoutineFinishesAtTheTimeLimitOfFreeskateOrNearThePathsEnd)
{
    PlayerData* pPlayer = AddProfile();
    Skater* s = Start();
    StartRinkCollision();
    // Freeskate ends by the clock, between 209 and 210.5 seconds, unless she is already in her
    // curtsey. The other difficulties have no time limit, as the row with 300 seconds shows. They
    // end near the end of the path: 11 units before it is close enough, 13 is not.
    const struct
    {
        int32 difficulty;
        int32 state;
        float elapsed, lead; // seconds skated; distance left to the path's end
        bool bFinished;
    } cases[] = {
        {DIFFICULTY_FREESKATE, SS_SKATE, 210.5f, 100.0f, true},
        {DIFFICULTY_FREESKATE, SS_CURTSEY, 210.5f, 100.0f, false},
        {DIFFICULTY_FREESKATE, SS_SKATE, 209.0f, 100.0f, false},
        {DIFFICULTY_BEGINNER, SS_SKATE, 300.0f, 100.0f, false},
        {DIFFICULTY_BEGINNER, SS_SKATE, 10.0f, 11.0f, true},
        {DIFFICULTY_ADVANCED, SS_SKATE, 10.0f, 13.0f, false},
    };
    for (const auto& c : cases)
    {
        pPlayer->difficulty = c.difficulty;
        s->Reset();
        s->bResetRequested = 0;
        s->states.SetState(c.state);
        // The clock runs only for a show that has started, so this is needed for the last check,
        // where an unfinished show has to gain one more step.
        s->bStarted = 1;
        s->elapsed = c.elapsed;
        s->pathTime = 1.0f - c.lead / s->pathLength;
        s->Update(SHELLTEST_DT);
        EXPECT_EQ(s->bFinished, c.bFinished) << c.difficulty << " " << c.elapsed << " " << c.lead;
        // Once finished the clock stands still.
        const float elapsed = s->elapsed;
        s->Update(SHELLTEST_DT);
        EXPECT_EQ(s->elapsed, c.bFinished ? elapsed : elapsed + SHELLTEST_DT);
    }
}

TEST_F(SkaterTest, OnlyTheBladeFartherFromTheSkaterSparklesAndTheHighlightLastsThreeSeconds)
{
    AddProfile();
    Skater* s = Start();
    s->bResetRequested = 0;
    s->replayMode = SKATERREPLAY_PLAYBACK;
    Replay::ClearTemporary();
    Replay::ResetPlayback();
    const Vector start = s->path.GetPosition(0.0f);
    const struct
    {
        float left, right; // stale sparkle points, that far from the skater in x
        bool bLeft, bRight;
    } cases[] = {{1.0f, 0.5f, true, false}, {0.5f, -1.0f, false, true}, {0.5f, -0.5f, false, false}};
    for (const auto& c : cases)
    {
        // The update before has moved the points, so her place and both sparkles are set again for
        // each row. A sparkle that was updated shows it by a changed last position.
        s->worldPosition = start;
        s->pathTime = 0.0f;
        s->sparkles[0].enabled = s->sparkles[1].enabled = 1;
        const Vector left = {start.x + c.left, 0.0f, start.z, 0.0f}, right = {start.x + c.right, 0.0f, start.z, 0.0f};
        s->sparkles[0].lastPosition = left;
        // The distances are compared without their sign, and one has to be strictly greater: 0.5
        // against -1.0 picks the right blade, while 0.5 against -0.5 picks neither.
        s->sparkles[1].lastPosition = right;
        s->Update(SHELLTEST_DT);
        EXPECT_EQ(s->sparkles[0].lastPosition.x != left.x, c.bLeft) << c.left << " " << c.right;
        EXPECT_EQ(s->sparkles[1].lastPosition.x != right.x, c.bRight) << c.left << " " << c.right;
    }

    s->SetSpeedBarHighlight(2);
    EXPECT_EQ(s->speedBarHighlight, 2);
    for (int32 i = 0; i < 180; i++)
        s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->speedBarHighlight, 2); // 180 steps of 1/60 s add up to a little under three seconds
    s->Update(SHELLTEST_DT);
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->speedBarHighlight, 0);
    EXPECT_EQ(s->speedBarClock, 0.0f);
}

TEST_F(SkaterTest, IdlingDrawsFromTheRuntimeGeneratorOnlyWhileMoving)
{
    AddProfile();
    Skater* s = Start();
    for (float speed : {0.4f, 1.0f})
    {
        s->states.SetState(SS_IDLE);
        s->speed = speed;
        StdMath_TestRestartRand();
        s->states.Update(SHELLTEST_DT);
        // The next number tells how many the update has drawn. At 0.4 it is still the first of the
        // restarted series, so none was drawn. At 1.0 it is the second, so exactly one was, which
        // is why one is thrown away below before comparing.
        const int32 next = StdMath_Rand();
        StdMath_TestRestartRand();
        if (speed > 0.5f)
            StdMath_Rand();
        EXPECT_EQ(StdMath_Rand(), next) << speed;
    }
}

TEST_F(SkaterTest, TheDemoShowFadesOutDuringItsFinalPose)
{
    Skater* s = Start();
    // This first update handles the pending reset, so that the state set after it is not taken
    // back.
    s->Update(SHELLTEST_DT);
    s->states.SetState(SS_FINISH);
    for (int32 i = 0; i < 3; i++)
        s->Update(SHELLTEST_DT);
    // The fade grows by 0.01 an update. From 0.995 a full step would lead past 1, so it has to
    // stop there.
    EXPECT_FLOAT_EQ(s->demoFade, 0.03f);
    s->demoFade = 0.995f;
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->demoFade, 1.0f);
}

TEST_F(SkaterTest, ARoutineWithoutTrickPointsIsSkatedToItsEnd)
{
    // Routine 6 of the first location: waypoints only.
    std::string text = "[SOLVIEPATH]\n";
    for (int32 i = 0; i <= 20; i++)
        text += "waypoint " + std::to_string(100 * i) + " 0 " + std::to_string(-2000 + 150 * i) + "\n";
    AddFile("Scene_01_Level_06.lv2", std::vector<uint8_t>(text.begin(), text.end()));
    PlayerData* pPlayer = AddProfile();
    // Routines count from 0 and the files from 1, so routine 5 reads the file numbered 06. The
    // file has to be there before Start, as the path is read in Init.
    pPlayer->routine[0] = 5;
    Skater* s = Start();
    // With no nodes the last index is -1. The progress has to be a plain 0 then, without a
    // division by the number of tricks.
    EXPECT_EQ(s->nodeCount, 0);
    EXPECT_EQ(s->lastNodeIndex, -1);
    EXPECT_EQ(s->GetProgress(), 0.0f);
    s->bResetRequested = 0;
    s->states.SetState(SS_SKATE);
    s->movementOverride = 12.0f;
    // At 12 units a second, 1200 updates reach 240 units, and the loop ends as soon as she has
    // finished. The effects are drawn in every step because they too look for the current trick
    // point, and here there is none.
    for (int32 i = 0; i < 1200 && !s->bFinished; i++)
    {
        s->Update(SHELLTEST_DT);
        pd3dDevice->BeginScene();
        s->DrawEffects();
        pd3dDevice->EndScene();
    }
    EXPECT_TRUE(s->bFinished);
    EXPECT_EQ(s->hits, 0);
    EXPECT_EQ(s->currentNode, 0);
    std::remove("Scene_01_Level_06.lv2");
}

TEST_F(SkaterTest, ARestartGoesBackToTheStartStandingWithTheThrottleClosed)
{
    AddProfile();
    Skater* s = Start();
    s->bResetRequested = 0;
    s->replayMode = SKATERREPLAY_PLAYBACK;
    Replay::ClearTemporary();
    Replay::GetTemporaryPackets()[0] = {SKATERINPUT_ACCELERATE, {}, 2};
    Replay::GetTemporaryPackets()[1] = {0, {}, 300}; // the second press once she skates
    Replay::GetTemporaryPackets()[2] = {SKATERINPUT_ACCELERATE, {}, 1000};
    Replay::ResetPlayback();
    // Six hundred updates pass both presses, the second after 302 of them. The throttle of 0.5
    // asserted below shows that each counted once, although the second is held to the end.
    for (int32 i = 0; i < 600; i++)
        s->Update(SHELLTEST_DT);
    ASSERT_GT(s->pathTime, 0.0f);
    ASSERT_EQ(s->throttle, 0.5f);
    // These are set by hand, so that Reset has something to take back whether or not she performed
    // a trick on the way.
    s->hits = 2;
    s->currentNode = 3;
    s->lastNode = 2;
    s->Reset();
    EXPECT_TRUE(s->bResetRequested);
    EXPECT_EQ(s->states.nCurrent, SS_STARTIDLE);
    EXPECT_STREQ(s->skaterScript.pCurrentAnim->pName, "start_idle_01");
    EXPECT_EQ(s->throttle, 0.0f);
    EXPECT_EQ(s->speed, 0.0f);
    EXPECT_EQ(s->pathTime, 0.0f);
    EXPECT_EQ(s->worldPosition.z, s->pLevel->startPosition[2]);
    EXPECT_EQ(s->hits, 0);
    EXPECT_EQ(s->currentNode, 0);
    EXPECT_EQ(s->lastNode, -1);
    EXPECT_EQ(s->trails[0].count, 0);
    EXPECT_EQ(s->movementOverride, 0.0f);
    // The playback is wound back with her, to the first packet and none of its repeats, so a
    // restarted replay begins with its first byte.
    EXPECT_EQ(Replay::GetPacketIndex(), 0);
    EXPECT_EQ(Replay::GetRepeatCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The show, read back

namespace
{
class SkaterPictureTest : public SkaterTest
{
  protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which chooses the window and the device by it.
        bPictures = true;
        SkaterTest::SetUp();
    }
};
} // namespace

TEST_F(SkaterPictureTest, TheSkaterSkatesAlongThePinkGuideTowardsHerFirstTrickPoint)
{
    AddProfile();
    // The level's models are loaded for the picture drawn at the end. No collision world is made
    // here, so TearDown would not unload them and the test does it itself.
    GameInterface::LoadLevelModels(0);
    Skater* s = Start();
    // Off at the first speed level, out of the start.
    Win32Test_PostKey(hWnd, VK_UP, true, false);
    for (int32 i = 0; i < 240; i++)
    {
        PumpInput();
        s->Update(SHELLTEST_DT);
        // The draw sets the colour that the guide eases towards.
        pd3dDevice->BeginScene();
        s->DrawEffects();
        pd3dDevice->EndScene();
        RenderTest_EndFrame();
    }
    // The range covers skating straight and both turns, as the three states are numbered one after
    // the other.
    ASSERT_GE(s->states.nCurrent, SS_SKATE); // skating the curve
    ASSERT_LE(s->states.nCurrent, SS_SKATE_TURN_R);
    ASSERT_EQ(s->currentNode, 0);

    // Seen from behind her and above, looking along the path.
    const Vector* pAt = &s->worldPosition;
    // The eye is 5 units behind her and 3 up, and it looks at a point 3 units ahead of her and
    // half a unit up, so the guide runs away from the viewer.
    const Vector eye = {pAt->x - 5.0f * s->pathDirection.x, 3.0f, pAt->z - 5.0f * s->pathDirection.z, 0.0f};
    const Vector target = {pAt->x + 3.0f * s->pathDirection.x, 0.5f, pAt->z + 3.0f * s->pathDirection.z, 0.0f};
    pd3dDevice->BeginScene();
    GameInterface::SetupView();
    GameInterface::GetView()->SetLookAt(&eye, &target);
    GameInterface::DrawLevel(0);
    s->DrawModel();
    s->DrawReflection();
    s->DrawEffects();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("skater_guide");
    // The ribbon is pink (speed level 1) and runs from her feet up the picture.
    int32 pink = 0, minY = 480, maxY = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
        {
            const DWORD pixel = D3D8Test_ReadPixel(x, y);
            const int32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            // The full guide colour is red 1, green 0.2 and blue 1, or 255, 51, 255 in a pixel.
            // The limits leave room for blending with the ice below, and the low green keeps white
            // ice out of the count.
            if (r > 180 && b > 180 && g < 120)
            {
                pink++;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    EXPECT_GT(pink, 300);
    EXPECT_GT(maxY - minY, 40);
    GameInterface::UnloadLevelModels(0);
}

TEST_F(SkaterTest, InFreeskateAnArrowBesideHerPointsAtTheTrickPoint)
{
    AddProfile(PLAYERMODE_EXHIBITION, DIFFICULTY_FREESKATE);
    Skater* s = Start();
    // Only her position and the camera's are set. No update runs, so what is found in the matrices
    // afterwards comes from this one draw.
    s->worldPosition = {2.0f, 0.0f, -10.0f, 0.0f};
    s->cameraPosition = {2.0f, 4.0f, -20.0f, 0.0f}; // behind her
    D3D8Test_ClearLogs();
    pd3dDevice->BeginScene();
    s->DrawEffects();
    pd3dDevice->EndScene();
    const Matrix* pArrow = &s->pArrow->pMatrices[0];
    EXPECT_EQ(pArrow->m[3][0], 2.0f);
    EXPECT_EQ(pArrow->m[3][1], 0.0f);
    // The arrow stands 1.5 units from her towards the camera, which is behind her on the z axis:
    // -10 becomes -11.5. Its direction is therefore measured from there and not from her own
    // position.
    EXPECT_EQ(pArrow->m[3][2], -11.5f);
    const Vector* pPoint = &s->trickNodes[0].point;
    Vector toPoint = {pPoint->x - 2.0f, 0.0f, pPoint->z + 11.5f, 0.0f};
    toPoint.Normalise(&toPoint);
    EXPECT_NEAR(pArrow->m[2][0], toPoint.x, 1e-3f);
    EXPECT_NEAR(pArrow->m[2][2], toPoint.z, 1e-3f);
    EXPECT_EQ(pArrow->m[1][1], 1.0f);
    // The flower marks the point, whatever the path time, at two and a half times its size.
    const Matrix* pFlower = &s->pFlower->pMatrices[0];
    EXPECT_EQ(pFlower->m[0][0], 2.5f);
    EXPECT_EQ(pFlower->m[3][0], pPoint->x);
    EXPECT_EQ(pFlower->m[3][1], pPoint->y + 0.05f);
    EXPECT_EQ(pFlower->m[3][2], pPoint->z);
    EXPECT_EQ(s->pFlower->colour.w, 1.0f);
}

TEST_F(SkaterTest, AnyInputKeepsEveryDifficultyWithinItsLimits)
{
    PlayerData* pPlayer = AddProfile();
    StartRinkCollision();
    for (int32 difficulty : {DIFFICULTY_BEGINNER, DIFFICULTY_INTERMEDIATE, DIFFICULTY_ADVANCED, DIFFICULTY_FREESKATE})
    {
        SCOPED_TRACE(difficulty);
        pPlayer->difficulty = difficulty;
        Skater* s = Start();
        s->bResetRequested = 0;
        s->replayMode = SKATERREPLAY_PLAYBACK;
        // Runs of random bytes, a few updates to half a second each.
        Replay::ClearTemporary();
        // The seed is fixed for each difficulty, so a failure comes back with the same bytes in
        // the next run.
        uint32 seed = 99u + (uint32)difficulty;
        for (int32 n = 0; n < 400; n++)
            Replay::GetTemporaryPackets()[n] = {(uint8)Random(&seed, 0, 256), {}, (uint32)Random(&seed, 1, 30)};
        Replay::ResetPlayback();
        for (int32 i = 0; i < 5000 && !s->bRoutineDone; i++)
        {
            s->Update(SHELLTEST_DT);
            ASSERT_GE(s->throttle, 0.0f);
            ASSERT_LE(s->throttle, 1.0f);
            ASSERT_GE(s->speed, 0.0f);
            ASSERT_LE(s->speed, 12.0f);
            ASSERT_LE(std::fabs(s->lateralOffset), 2.0f);
            ASSERT_GE(s->pathTime, 0.0f);
            ASSERT_LE(s->pathTime, 1.0f);
            // The current node may equal the node count, one past the last, when a routine has no
            // end marker. The hits can reach the last index only, because the marker at that index
            // is not a trick.
            ASSERT_LE(s->currentNode, s->nodeCount);
            ASSERT_LE(s->hits, s->lastNodeIndex);
            ASSERT_GT(s->states.nCurrent, SS_NONE);
            ASSERT_LT(s->states.nCurrent, SS_COUNT);
            ASSERT_TRUE(std::isfinite(s->worldPosition.x) && std::isfinite(s->worldPosition.z));
        }
        EXPECT_TRUE(s->bStarted);
        Stop();
    }
}

TEST_F(SkaterTest, APressOfTheTrickKeyInTheWindowPerformsTheTrickCleanly)
{
    AddProfile(PLAYERMODE_PRACTICE, DIFFICULTY_INTERMEDIATE);
    Skater* s = Start();
    Replay::ClearTemporary();
    Win32Test_PostKey(hWnd, VK_UP, true, false); // the first speed level, which point 0 needs
    bool bPressed = false;
    int32 feedback = 0, trickKind = -1;
    for (int32 i = 0; i < 3000 && s->currentNode == 0; i++)
    {
        // bWindow is what the update before left, so the key goes down one update after the window
        // opened. She is slow enough at the first speed level to be still inside it.
        if (s->bWindow && !bPressed)
        {
            Win32Test_PostKey(hWnd, VK_SPACE, true, false);
            bPressed = true;
        }
        PumpInput();
        s->Update(SHELLTEST_DT);
        // Both are kept from the last update run. They belong to the step that judged the press,
        // and the loop ends with it, because the hit makes point 1 current.
        feedback = s->feedback;
        trickKind = s->trickKind;
    }
    ASSERT_TRUE(bPressed);
    EXPECT_EQ(s->hits, 1);
    EXPECT_EQ(feedback, SKATERFEEDBACK_CLEAN);
    EXPECT_EQ(trickKind, TRICKKIND_OTHER);
    EXPECT_EQ(s->lastNode, 0);
    EXPECT_FALSE(s->bFailed);
    // The judging only requests the trick, and one more update is needed to enter its state.
    s->Update(SHELLTEST_DT);
    EXPECT_EQ(s->states.nCurrent, SS_TRICK_MOHAWK);
    EXPECT_TRUE(s->IsDoingTrick());
}

TEST_F(SkaterTest, APressLongBeforeTheWindowPlaysTheTrickIntoAFall)
{
    AddProfile(PLAYERMODE_PRACTICE, DIFFICULTY_INTERMEDIATE);
    Skater* s = Start();
    Replay::ClearTemporary();
    Win32Test_PostKey(hWnd, VK_UP, true, false);
    bool bPressed = false, bFell = false, bPushedOff = false;
    int32 feedback = 0;
    for (int32 i = 0; i < 1200 && !bPushedOff; i++)
    {
        // The press comes as soon as she skates, long before the first point. She plays the trick
        // as a failed attempt, the fail event in its animation turns it into the fall, and the
        // fall ends in a push-off.
        if (s->states.nCurrent == SS_SKATE && !bPressed)
        {
            Win32Test_PostKey(hWnd, VK_SPACE, true, false);
            bPressed = true;
        }
        PumpInput();
        s->Update(SHELLTEST_DT);
        // The feedback lasts for one update while the loop runs on to the push-off, so the last
        // value other than 0 is kept.
        if (s->feedback)
            feedback = s->feedback;
        bFell = bFell || s->states.nCurrent == SS_WHOOPSIE_FALL_FL; // the mohawk's fail event
        bPushedOff = bFell && s->states.nCurrent == SS_PUSHOFF_R;
    }
    ASSERT_TRUE(bPressed);
    EXPECT_EQ(feedback, SKATERFEEDBACK_MISS);
    EXPECT_TRUE(bFell);
    EXPECT_TRUE(bPushedOff);
    EXPECT_FALSE(s->bFailed);
    EXPECT_EQ(s->hits, 0);
    // The failed attempt left the point current, so she can still perform it when she gets there.
    EXPECT_EQ(s->currentNode, 0);
}

TEST_F(SkaterTest, PastTheLastTrickPointOfARoutineWithoutAnEndMarkerThereIsNone)
{
    // Routine 7 of the first location: a straight run through the rink's centre with one trick point before it.
    std::string text = "[SOLVIEPATH]\n";
    for (int32 i = 0; i <= 20; i++)
        text += "waypoint 0 0 " + std::to_string(-2000 + 200 * i) + "\n";
    text += "[FLOWER]\npos 0 0 -1000\nTrickID 3\n";
    AddFile("Scene_01_Level_07.lv2", std::vector<uint8_t>(text.begin(), text.end()));
    PlayerData* pPlayer = AddProfile();
    pPlayer->routine[0] = 6;
    Skater* s = Start();
    ASSERT_EQ(s->nodeCount, 1);
    AtNode(0, 0, 0, 0.5f); // too fast: passed
    Judge(0, 0);
    PlaceAt(s->trickNodes[0].nodeTime + 5.0f / s->pathLength, 0);
    Judge(0, 0);
    // The index is now equal to the node count, so there is no node behind it and GetCurrentNode
    // has to say so instead of reading past the list.
    EXPECT_EQ(s->currentNode, 1);
    EXPECT_EQ(s->GetCurrentNode(), nullptr);
    // At the centre, where a record of zeroes would lie, at the speed its slot would need.
    const float centre = 0.5f;
    // The waypoints run evenly from -2000 to 2000, so the middle of the path in time is also the
    // centre of the rink.
    PlaceAt(centre, 0);
    s->throttle = 0.25f;
    for (int32 i = 0; i < 3; i++)
        Judge(0, 0);
    EXPECT_EQ(s->states.nNext, INVALID_STATE);
    EXPECT_EQ(s->hits, 0);
    EXPECT_EQ(s->currentNode, 1);
    EXPECT_FALSE(s->bInZone);
    s->bResetRequested = 0;
    s->Update(SHELLTEST_DT);
    // There is no marker to finish at, and the end of the path is still far off, so the routine
    // goes on.
    EXPECT_FALSE(s->bFinished);
    std::remove("Scene_01_Level_07.lv2");
}

TEST_F(SkaterTest, LoadingModelsReplacesBothWithTheirOwnReflection)
{
    AddProfile();
    Skater* s = Start();
    // Counted while she holds her first two models. Once those are really gone the count has to be
    // the same again, with the two new ones in their place.
    const int32 instances = Model_GetNmbrOfInstances();
    s->LoadModels("Act_02_Kestine");
    EXPECT_STRCASEEQ(s->pModel->pTemplate->name, "act_02_kestine");
    EXPECT_STRCASEEQ(s->pReflectionModel->pTemplate->name, "act_02_reflection");
    EXPECT_EQ(s->pModel->materialTypeOverride, 0);
    EXPECT_EQ(s->pReflectionModel->materialTypeOverride, 0);
    // The index of a blade point belongs to one model, so it has to be looked up again after the
    // change.
    EXPECT_EQ(s->bladePoints[0], s->pModel->GetRefPointIndex("R_Blade_FL"));
    // The two it held go three frames later, as every destroyed model.
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
    EXPECT_EQ(Model_GetNmbrOfInstances(), instances);
}

TEST_F(SkaterTest, DeinitGivesBackEverythingInitMade)
{
    AddProfile();
    // Models destroyed earlier may still be waiting to go. They are cleared out before the count,
    // or they would drop out of it later and hide a model that was not given back.
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
    GameInterface::LoadSkaterModel(0); // the shell's own, which Init loads too
    const int32 instances = Model_GetNmbrOfInstances();
    Skater* s = Start();
    EXPECT_EQ(Model_GetNmbrOfInstances(), instances + 4); // the skater, her reflection, the flower, the arrow
    EXPECT_NE(Material::Find(TRICKPARTICLES_MATERIAL), nullptr);
    // Called directly instead of through Stop, because the object is needed afterwards to see that
    // its pointers have been cleared.
    s->Deinit();
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
    EXPECT_EQ(Model_GetNmbrOfInstances(), instances);
    EXPECT_EQ(Material::Find(TRICKPARTICLES_MATERIAL), nullptr);
    EXPECT_EQ(s->path.nodes, nullptr);
    EXPECT_EQ(s->pModel, nullptr);
    EXPECT_EQ(s->sparkles[0].emitter, nullptr);
    // Releases the object here, so that TearDown finds no skater and does not call Deinit a second
    // time.
    pSkater.reset();
}
