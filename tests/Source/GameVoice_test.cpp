/*
 * Checks which voice line the game queues at each stage of a show, and how the queue starts, fades
 * and times lines. A test sets fields of a Skater and a PlayerData by hand, calls a GameVoice
 * function and reads the outcome back through GameInterface, whose queue, voice handle, marks and
 * timers outlive a table row, so each row starts with Clear. Where a line is drawn at random, the
 * table holds the same draws as a small function, run first on a copy of gGeneralSeed. Comparing
 * both the clip and the final seed then checks the choice and the number of draws.
 */
#include "GameVoice.h"

#include "ShellTestEnv.h"

#include "PlayerData.h"
#include "SoundWriter.h"
#include "Skater.h"
#include "StdMath.h"
#include "Str.h"

#include <memory>
#include <string>
#include <vector>

// The show's lines on the sample data's in-game bank; a line plays until the test stops it.
class GameVoiceTest : public ShellTest
{
  protected:
    std::unique_ptr<Skater> pSkater;
    PlayerData profile = {};

    // Without a window from the base set-up nothing more is made, and pSkater stays null.
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        // A fatal failure in SetUp keeps GoogleTest from running the test body. Without the bank,
        // lookups could give 0 and match an empty queue.
        ASSERT_GT(Sound_LoadBank(SOUND_SAMPLE_INGAME_BANK), 0);
        pSkater.reset(new Skater());
        // With 10 here, point 9 counts as the last real one, where feedback and missed lines are
        // withheld, so points 3 and 8 used below are ordinary ones.
        pSkater->lastNodeIndex = 10;
        pSkater->states.nCurrent = SS_TRICK_MOHAWK - 3; // skating
        PlayerData_InitNew(&profile, "Voice", 0);
    }

    // An unknown name gives 0, the same value as an empty queue, so an expected name must exist in
    // the sample bank for a comparison with Queued() to mean anything.
    static int32 Clip(const std::string& name) { return GameVoice_FindClip(name.c_str()); }
    static int32 Queued() { return GameInterface::GetQueuedVoice(); }
    // The queued line starts (the queue's bookkeeping), as in the show.
    void Start() { GameVoice_UpdateQueue(pSkater.get(), SHELLTEST_DT); }
    // The handle is read for the stop before it is zeroed. The queued line is left alone, so a
    // test can end the playing line and let the next Start begin the one that waits.
    static void StopLine()
    {
        Sound_Stop(GameInterface::GetVoiceHandle());
        GameInterface::SetVoiceHandle(0);
        GameInterface::SetVoiceCut(0);
        GameInterface::SetCurrentVoice(0);
    }
    // Resets the queue and the once-a-show marks on top of StopLine. The profile, the skater, the
    // seed and the idle timer keep their values, so rows that depend on them set them again.
    static void Clear()
    {
        StopLine();
        GameInterface::QueueVoice(0);
        GameInterface::SetOpeningVoiceQueued(0);
        GameInterface::SetEndLineQueued(0);
        GameInterface::SetApplauseHandle(0);
    }
};

TEST_F(GameVoiceTest, ClipsTakeTheLanguageAndTheSkatersLetter)
{
    // The caller leaves out the language: "S_IG_Tips_19" must find the same sound as the full name
    // with "EN_" in front.
    EXPECT_EQ(Sound_FindSound("EN_S_IG_Tips_19"), GameVoice_FindClip("S_IG_Tips_19"));
    EXPECT_NE(0, GameVoice_FindClip("A_IG_Missed_10"));
    EXPECT_EQ(0, GameVoice_FindClip("Z_IG_Tips_19"));
    const char* letters[] = {"S", "K", "A"};
    for (int32 skater = 0; skater < 3; skater++)
    {
        profile.skater = skater;
        EXPECT_STREQ(letters[skater], GameVoice_SkaterLetter(&profile));
    }
    EXPECT_STREQ("S", GameVoice_SkaterLetter(NULL));
}

// Each row walks one profile through its opening. The first call queues a line by skater and
// difficulty and marks the profile at once; the following lines come one at a time, each after the
// line before it has started.
TEST_F(GameVoiceTest, OpeningLinePlaysOncePerProfileThenItsClose)
{
    const struct
    {
        int32 skater, difficulty;
        const char* opening;
        std::vector<const char*> close; // the lines that follow, the last one marks the opening queued
    } cases[] = {
        {0, 0, "S_IG_Intro_00", {"S_IG_Intro_04"}},
        {1, 1, "K_IG_Intro_01", {"S_IG_Intro_04"}},
        {2, 2, "A_IG_Intro_02", {"S_IG_Intro_04"}},
        {1, 3, "K_IG_Intro_03", {"S_IG_Intro_06", "S_IG_Intro_04"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.opening);
        Clear();
        profile.skater = c.skater;
        profile.difficulty = c.difficulty;
        // The rows share one profile, and the exact comparisons below would fail on marks left by
        // the row before.
        profile.heardPrompts = profile.flags = 0;
        GameVoice_OpeningLines(&profile, false);
        EXPECT_EQ(Clip(c.opening), Queued());
        const bool bFreeskate = c.difficulty == DIFFICULTY_FREESKATE;
        // Difficulties 0, 1 and 2 take bits 29, 30 and 31, so 1 must be unsigned. Difficulty 3
        // would shift by 32, out of range for 32 bits; freeskate is marked by bit 0 of flags
        // instead.
        EXPECT_EQ(bFreeskate ? 0u : 1u << (29 + c.difficulty), profile.heardPrompts);
        EXPECT_EQ(bFreeskate ? 1u : 0u, profile.flags);
        // While it waits in the queue nothing follows it.
        GameVoice_OpeningLines(&profile, false);
        EXPECT_EQ(Clip(c.opening), Queued());
        // For freeskate this runs twice: K_IG_Intro_03 starts and S_IG_Intro_06 is queued, then
        // that one starts and S_IG_Intro_04 is queued, which sets the opening mark. The other rows
        // run it once.
        for (const char* pNext : c.close)
        {
            Start();
            EXPECT_FALSE(GameInterface::IsOpeningVoiceQueued());
            GameVoice_OpeningLines(&profile, false);
            EXPECT_EQ(Clip(pNext), Queued()) << pNext;
            // Only the playing line ends here; pNext stays queued for the next Start.
            StopLine();
        }
        EXPECT_TRUE(GameInterface::IsOpeningVoiceQueued());
        GameInterface::QueueVoice(0);
        GameVoice_OpeningLines(&profile, false);
        EXPECT_EQ(0, Queued());

        // The next show of the same profile has no opening lines at all.
        Clear();
        // Start moves a queued line on to the player, so the current voice is checked below as
        // well as the queue.
        for (int i = 0; i < 3; i++)
        {
            GameVoice_OpeningLines(&profile, false);
            Start();
        }
        EXPECT_EQ(0, Queued());
        EXPECT_EQ(0, GameInterface::GetCurrentVoice());
        EXPECT_FALSE(GameInterface::IsOpeningVoiceQueued());
    }
    // Without a profile (the demo show) nothing is said.
    Clear();
    GameVoice_OpeningLines(NULL, false);
    EXPECT_EQ(0, Queued());
}

TEST_F(GameVoiceTest, WatchedReplayOpensWithAPlaybackLine)
{
    profile.mode = PLAYERMODE_REPLAY;
    uint32 seed = gGeneralSeed;
    const int32 n = Random(&seed, 0, 3);
    GameVoice_OpeningLines(&profile, true);
    EXPECT_EQ(Clip("S_PB_InGame_0" + std::to_string(n)), Queued());
    EXPECT_EQ(seed, gGeneralSeed);
    // Watching a replay leaves the profile's heard marks as they were, so its own opening is not
    // used up.
    EXPECT_EQ(0u, profile.heardPrompts);
    // Drawn again while nothing plays.
    const int32 again = Random(&seed, 0, 3);
    // Unlike a profile's opening line, a waiting playback line does not hold back the next call,
    // which draws again and replaces it.
    GameVoice_OpeningLines(&profile, true);
    EXPECT_EQ(Clip("S_PB_InGame_0" + std::to_string(again)), Queued());
    // Once it plays, the last playback line follows and closes the opening.
    Start();
    GameVoice_OpeningLines(&profile, true);
    EXPECT_EQ(Clip("S_PB_InGame_03"), Queued());
    EXPECT_TRUE(GameInterface::IsOpeningVoiceQueued());
    // The closing playback line is fixed and takes no draw.
    EXPECT_EQ(seed, gGeneralSeed);
}

namespace
{
// A plain function pointer accepts only lambdas without captures, so a rule cannot use the test's
// local variables.
typedef int32 (*ExpectedDraw)(uint32* pSeed); // what the rules draw, on a copy of the seed; -1 no line

// Makes one draw and uses it as an index, so the order of the choices matters as much as their
// values. Four choices draw 0 to 3; an empty list would have no valid index.
int32 Pick(uint32* pSeed, std::initializer_list<int32> choices)
{
    return choices.begin()[Random(pSeed, 0, (int32)choices.size())];
}
} // namespace

TEST_F(GameVoiceTest, PracticeTipsByTurnAndSpeed)
{
    const struct
    {
        // Without a turn hint the tip follows from speed against required level: above it the
        // lists contain 0, below it they contain 1, and an equal speed gives no tip and no draw. A
        // turn hint leads to tips 16 to 18 instead.
        int32 turnHint, speedLevel, requiredLevel;
        // A draw multiplied by 0 gives tip 0 whatever was drawn but still moves the seed on, while
        // a rule that just returns a number expects the seed untouched.
        ExpectedDraw expected; // the tip's number
    } cases[] = {
        {1, 3, 1, [](uint32*) { return 18; }},
        {1, 1, 1, [](uint32* s) { return 10 + Random(s, 7, 9); }},
        {2, 3, 2, [](uint32*) { return 18; }},
        {2, 0, 1, [](uint32* s) { return Random(s, 0, 2) == 0 ? 16 : 18; }},
        {0, 3, 1,
         [](uint32* s) {
             // As the required level goes from 1 to 3, the second choice falls from 7 to 5, while
             // the third rises from 8 to 10 and the fourth from 12 to 14.
             return Pick(s, {0, 7, 8, 12});
         }},
        {0, 4, 2,
         [](uint32* s) {
             return Pick(s, {0, 6, 9, 13});
         }},
        {0, 4, 3,
         [](uint32* s) {
             return Pick(s, {0, 5, 10, 14});
         }},
        {0, 5, 4, [](uint32* s) { return Random(s, 0, 4) * 0; }},
        {0, 0, 1,
         [](uint32* s) {
             // Required level 1 has only three choices here, so the draw's range is 3 and not 4 as
             // in the next rows.
             return Pick(s, {1, 8, 12});
         }},
        {0, 1, 2,
         [](uint32* s) {
             return Pick(s, {1, 2, 9, 13});
         }},
        {0, 0, 3,
         [](uint32* s) {
             return Pick(s, {1, 3, 10, 14});
         }},
        {0, 0, 4,
         [](uint32* s) {
             return Pick(s, {1, 4, 11, 15});
         }},
        {0, 0, 5, [](uint32*) { return 0; }},
        {0, 2, 2, [](uint32*) { return -1; }},
    };
    profile.mode = PLAYERMODE_PRACTICE;
    profile.skater = 2;
    uint32 start = 777;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.turnHint << " " << c.speedLevel << " " << c.requiredLevel);
        Clear();
        // The assignment runs from right to left: start grows first, then becomes the seed, so the
        // first row uses 777 + 7919 = 8696. Fixed seeds make a failing row repeatable.
        gGeneralSeed = start += 7919;
        uint32 seed = gGeneralSeed;
        const int32 n = c.expected(&seed);
        // The same skater serves all rows, and a mark left by the row before would silence this
        // one.
        pSkater->bTipGiven = 0;
        pSkater->bNear = 1;
        pSkater->turnHint = c.turnHint;
        pSkater->speedLevel = c.speedLevel;
        pSkater->requiredLevel = c.requiredLevel;
        GameVoice_TrickLines(pSkater.get(), &profile, false);
        EXPECT_EQ(seed, gGeneralSeed);
        EXPECT_EQ(n < 0 ? 0 : Clip(Str_Printf("A_IG_Tips_%02d", n)), Queued());
        EXPECT_EQ(n >= 0, pSkater->bTipGiven);
    }

    // One tip for each approach: none while given, none outside practice, none while a line plays, none while
    // watching a replay; away from the point with no line the marks go.
    const struct
    {
        const char* what;
        int32 mode;
        bool bTipGiven, bLine, bReplay, bFinished;
    } quiet[] = {
        {"tip given", PLAYERMODE_PRACTICE, true, false, false, false},
        {"a show", PLAYERMODE_SHOW, false, false, false, false},
        {"a line plays", PLAYERMODE_PRACTICE, false, true, false, false},
        {"a replay", PLAYERMODE_PRACTICE, false, false, true, false},
        {"finished", PLAYERMODE_PRACTICE, false, false, false, true},
    };
    for (const auto& c : quiet)
    {
        SCOPED_TRACE(c.what);
        Clear();
        profile.mode = c.mode;
        pSkater->bTipGiven = c.bTipGiven;
        pSkater->bFinished = c.bFinished;
        // Speed 0 against required level 1 gives a tip in the table above, and bNear is still 1
        // from there, so only the row's own condition can silence the call.
        pSkater->speedLevel = 0;
        pSkater->requiredLevel = 1;
        pSkater->turnHint = 0;
        if (c.bLine)
        {
            GameInterface::QueueVoice(clip);
            Start();
        }
        GameVoice_TrickLines(pSkater.get(), &profile, c.bReplay);
        EXPECT_EQ(0, Queued());
    }
    // The last row left the skater finished.
    pSkater->bFinished = 0;
    Clear();
    pSkater->bNear = 0;
    pSkater->bTipGiven = pSkater->bMissLineGiven = 1;
    GameInterface::QueueVoice(clip);
    Start();
    GameVoice_TrickLines(pSkater.get(), &profile, false);
    // The mark outlasts leaving the point for as long as the line plays, and goes at the first
    // call after it has stopped.
    EXPECT_EQ(1, pSkater->bTipGiven);
    StopLine();
    GameVoice_TrickLines(pSkater.get(), &profile, false);
    EXPECT_EQ(0, pSkater->bTipGiven);
    EXPECT_EQ(0, pSkater->bMissLineGiven);
}

TEST_F(GameVoiceTest, TrickFeedbackComplimentsOrNamesTheMistake)
{
    // Seeds whose first draw from 0 to 9 is a number the trick kind never takes, so the draw is repeated.
    auto seedDrawingFirst = [](int32 first)
    {
        // Tries seeds 1, 2, 3 and on, drawing from a copy so that the returned seed has not been
        // advanced. The search has no limit, so first must be a value from 0 to 9.
        uint32 seed = 1;
        for (;; seed++)
        {
            uint32 copy = seed;
            if (Random(&copy, 0, 10) == first)
                return seed;
        }
    };
    const struct
    {
        int32 feedback, trickKind, mode;
        uint32 seed;
        ExpectedDraw compliment; // -1: no compliment
        int32 missed;            // the queued missed line, -1 none
    } cases[] = {
        {1, 0, PLAYERMODE_SHOW, 5, [](uint32*) { return 0; }, -1},
        {1, 1, PLAYERMODE_SHOW, seedDrawingFirst(7),
         [](uint32* s)
         {
             int32 n;
             // The row's seed draws 7 first, so this loop runs at least twice, and the seed
             // comparison shows that the game repeated its draw too.
             while ((n = Random(s, 0, 10)) == 7)
                 ;
             return n;
         },
         -1},
        {1, 2, PLAYERMODE_SHOW, seedDrawingFirst(8),
         [](uint32* s)
         {
             int32 n;
             while ((n = Random(s, 0, 10)) == 2 || n == 8)
                 ;
             return n;
         },
         -1},
        {2, 0, PLAYERMODE_SHOW, 5, [](uint32*) { return -1; }, 3},
        {3, 0, PLAYERMODE_EXHIBITION, 5, [](uint32*) { return -1; }, 2},
        {4, 0, PLAYERMODE_PRACTICE, 5, [](uint32*) { return -1; }, 4},
        {4, 0, PLAYERMODE_SHOW, 5, [](uint32*) { return -1; }, -1},
    };
    profile.skater = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.feedback << " " << c.trickKind << " " << c.mode);
        Clear();
        profile.mode = c.mode;
        gGeneralSeed = c.seed;
        uint32 seed = c.seed;
        const int32 n = c.compliment(&seed);
        *pSkater = Skater();
        // The fresh Skater has lost what SetUp gave it, so the last index has to be set again.
        pSkater->lastNodeIndex = 10;
        // With a last index of 10, point 8 still gets feedback; point 9 does not, as the second
        // table checks.
        pSkater->currentNode = 8;
        pSkater->states.nCurrent = SS_TRICK_MOHAWK - 1;
        pSkater->bNear = 1;
        pSkater->feedback = c.feedback;
        pSkater->trickKind = c.trickKind;
        GameVoice_TrickLines(pSkater.get(), &profile, false);
        EXPECT_EQ(seed, gGeneralSeed);
        // The compliment waits for the trick's animation event.
        EXPECT_EQ(n < 0 ? 0 : Clip(Str_Printf("K_IG_Compliment_%02d", n)), pSkater->queuedCompliment);
        // A compliment goes to the skater and not to the voice queue, so the queue must be empty
        // for feedback 1.
        EXPECT_EQ(c.missed < 0 ? 0 : Clip(Str_Printf("K_IG_Missed_%02d", c.missed)), Queued());
        // The mark is set in each row, even when feedback 4 in a show says nothing.
        EXPECT_EQ(1, pSkater->bMissLineGiven);
    }

    // No feedback while a trick runs, at the start, after a fall began, while watching, or at the last real point.
    const struct
    {
        const char* what;
        int32 state, currentNode;
        bool bReplay;
    } quiet[] = {
        {"a trick", SS_TRICK_MOHAWK, 3, false},
        {"start idle", SS_STARTIDLE, 3, false},
        {"start", SS_START, 3, false},
        {"last point", SS_TRICK_MOHAWK - 1, 9, false},
        {"a replay", SS_TRICK_MOHAWK - 1, 3, true},
    };
    profile.mode = PLAYERMODE_SHOW;
    for (const auto& c : quiet)
    {
        SCOPED_TRACE(c.what);
        Clear();
        *pSkater = Skater();
        pSkater->lastNodeIndex = 10;
        pSkater->bNear = 1;
        // Feedback 2 queues a missed line in a show, as checked above, so silence here comes from
        // the row's state, point or replay.
        pSkater->feedback = 2;
        pSkater->states.nCurrent = c.state;
        pSkater->currentNode = c.currentNode;
        GameVoice_TrickLines(pSkater.get(), &profile, c.bReplay);
        EXPECT_EQ(0, Queued());
        // A call that is held back must not use up the point's one line.
        EXPECT_EQ(0, pSkater->bMissLineGiven);
    }
}

TEST_F(GameVoiceTest, MissedLinesBySpeedTurnAndDifficulty)
{
    const struct
    {
        // Speed above the required level has 1 in its list, below it 0. At equal speed
        // intermediate and advanced get 2 or 4, while a beginner gets 6 to 10 with a turn hint and
        // plain 0, without a draw, when there is none.
        int32 speedLevel, requiredLevel, difficulty, turnHint;
        ExpectedDraw expected;
    } cases[] = {
        {2, 2, DIFFICULTY_INTERMEDIATE, 1, [](uint32* s) { return Random(s, 0, 2) == 0 ? 2 : 4; }},
        {3, 3, DIFFICULTY_ADVANCED, 0, [](uint32* s) { return Random(s, 0, 2) == 0 ? 2 : 4; }},
        {2, 2, DIFFICULTY_BEGINNER, 2, [](uint32* s) { return Random(s, 6, 11); }},
        {3, 2, DIFFICULTY_ADVANCED, 0,
         [](uint32* s) {
             return Pick(s, {1, 5, 7, 8, 9, 10});
         }},
        {1, 2, DIFFICULTY_FREESKATE, 0,
         [](uint32* s) {
             return Pick(s, {0, 5, 7, 8, 9, 10});
         }},
        {2, 2, DIFFICULTY_BEGINNER, 0, [](uint32*) { return 0; }},
    };
    profile.mode = PLAYERMODE_SHOW; // no tips
    uint32 start = 99;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speedLevel << " " << c.requiredLevel << " " << c.difficulty);
        Clear();
        profile.difficulty = c.difficulty;
        gGeneralSeed = start += 104729;
        uint32 seed = gGeneralSeed;
        const int32 n = c.expected(&seed);
        *pSkater = Skater();
        pSkater->lastNodeIndex = 10;
        pSkater->bNear = 1;
        pSkater->bMissed = 1;
        pSkater->speedLevel = c.speedLevel;
        pSkater->requiredLevel = c.requiredLevel;
        pSkater->turnHint = c.turnHint;
        GameVoice_TrickLines(pSkater.get(), &profile, false);
        EXPECT_EQ(seed, gGeneralSeed);
        EXPECT_EQ(Clip(Str_Printf("S_IG_Missed_%02d", n)), Queued());
        EXPECT_EQ(1, pSkater->bMissLineGiven);
        // Once per point.
        GameInterface::QueueVoice(0);
        // bMissed is still set and the queue is empty again, so the mark is what keeps this call
        // silent.
        GameVoice_TrickLines(pSkater.get(), &profile, false);
        EXPECT_EQ(0, Queued());
    }
    // Not for the last real point, nor during a trick.
    Clear();
    *pSkater = Skater();
    pSkater->bNear = pSkater->bMissed = 1;
    pSkater->lastNodeIndex = 10;
    pSkater->currentNode = 9;
    GameVoice_TrickLines(pSkater.get(), &profile, false);
    // Back at an ordinary point, only the trick state can silence the next call.
    pSkater->currentNode = 3;
    pSkater->states.nCurrent = SS_TRICK_MOHAWK + 4;
    GameVoice_TrickLines(pSkater.get(), &profile, false);
    // The queue is not emptied between the two calls, so this one check catches a line from
    // either.
    EXPECT_EQ(0, Queued());
}

TEST_F(GameVoiceTest, ClosingLineAndApplauseByModeAndRating)
{
    const struct
    {
        int32 mode, hits; // of 10 points: 7 rates 2, 6 rates 1
        bool bApplause;
        ExpectedDraw expected; // the line's number, after the applause's draw; -1 no line
        const char* format;
    } cases[] = {
        {PLAYERMODE_SHOW, 7, true, [](uint32*) { return 3; }, "K_CS_Show_%02d"},
        {PLAYERMODE_EXHIBITION, 8, true,
         [](uint32* s)
         {
             // This result is dropped on purpose. The applause draws before the line does, and
             // without this step the line's number would come from the wrong place in the
             // sequence.
             Random(s, 1, 3);
             return Random(s, 0, 4);
         },
         "K_CS_ExCongrats_%02d"},
        {PLAYERMODE_PRACTICE, 10, false, [](uint32* s) { return Random(s, 0, 3); }, "K_CS_Practice_%02d"},
        {PLAYERMODE_EXHIBITION_COMPLETE, 7, true, [](uint32* s) { return Random(s, 1, 3) * 0 - 1; }, ""},
        {PLAYERMODE_REPLAY, 9, true, [](uint32* s) { return Random(s, 1, 3) * 0 - 1; }, ""},
        {PLAYERMODE_SHOW, 6, false, [](uint32* s) { return Random(s, 0, 3); }, "K_TA_Show_%02d"},
        {PLAYERMODE_PRACTICE, 0, false, [](uint32* s) { return Random(s, 0, 3); }, "K_TA_Practice_%02d"},
        {PLAYERMODE_EXHIBITION, 1, false, [](uint32* s) { return Random(s, 0, 3) * 0 - 1; }, ""},
    };
    profile.skater = 1;
    profile.level = 3;
    uint32 start = 4242;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.hits);
        Clear();
        profile.mode = c.mode;
        gGeneralSeed = start += 65537;
        uint32 seed = gGeneralSeed;
        const int32 n = c.expected(&seed);
        pSkater->hits = c.hits;
        pSkater->states.nCurrent = SS_CURTSEY;
        GameVoice_ClosingLine(pSkater.get(), &profile);
        EXPECT_EQ(seed, gGeneralSeed);
        EXPECT_EQ(n < 0 ? 0 : Clip(Str_Printf(c.format, n)), Queued());
        EXPECT_EQ(c.bApplause, Sound_IsVoicePlaying(GameInterface::GetApplauseHandle()));
        // The end mark is set even in the rows that queue no line.
        EXPECT_TRUE(GameInterface::IsEndLineQueued());
        // The applause has its own handle, which StopLine does not touch, and the next Clear sets
        // it to 0, so the sound is stopped while the handle is still known.
        Sound_Stop(GameInterface::GetApplauseHandle());
        // Once a show.
        GameInterface::QueueVoice(0);
        GameVoice_ClosingLine(pSkater.get(), &profile);
        EXPECT_EQ(0, Queued());
    }
    // Only in the curtsey, with no line playing, and with a profile.
    Clear();
    profile.mode = PLAYERMODE_SHOW;
    pSkater->states.nCurrent = SS_FINISH;
    GameVoice_ClosingLine(pSkater.get(), &profile);
    pSkater->states.nCurrent = SS_CURTSEY;
    GameVoice_ClosingLine(pSkater.get(), NULL);
    GameInterface::QueueVoice(clip);
    Start();
    GameVoice_ClosingLine(pSkater.get(), &profile);
    // One check covers the three calls above, since any of them going through would have set the
    // mark.
    EXPECT_FALSE(GameInterface::IsEndLineQueued());
}

TEST_F(GameVoiceTest, QueueStartsLinesAndOpeningLinesBlinkTheSpeedBarThenTheGuide)
{
    // A queued line starts at full volume once nothing plays.
    GameInterface::QueueVoice(Clip("S_IG_Tips_03"));
    Start();
    const voiceCode line = GameInterface::GetVoiceHandle();
    EXPECT_TRUE(Sound_IsVoicePlaying(line));
    EXPECT_EQ(255, Volume(line));
    EXPECT_EQ(Clip("S_IG_Tips_03"), GameInterface::GetCurrentVoice());
    EXPECT_EQ(0, Queued());
    // A second one waits.
    GameInterface::QueueVoice(Clip("S_IG_Tips_04"));
    Start();
    EXPECT_EQ(line, GameInterface::GetVoiceHandle());
    EXPECT_EQ(Clip("S_IG_Tips_04"), Queued());
    // Only opening lines keep the voice time.
    for (int i = 0; i < 70; i++)
        Start();
    EXPECT_EQ(0.0f, GameInterface::GetVoiceTime());
    EXPECT_EQ(0, pSkater->speedBarHighlight);

    // The cut line fades nine tenths a step; the voice time goes back to 0.
    GameInterface::SetVoiceCut(line);
    GameInterface::SetVoiceTime(3.0f);
    Start();
    // 255 * 0.9 is 229.5, cut to the whole number 229.
    EXPECT_EQ(229, Volume(line));
    EXPECT_EQ(0.0f, GameInterface::GetVoiceTime());
    Clear();

    // An opening line of any skater: the speed bar blinks in its second 1, the guide in its second 5, and the
    // blink ends when no line plays.
    GameInterface::QueueVoice(Clip("A_IG_Intro_02"));
    Start();
    int32 steps = 1;
    // Ends only because an opening line moves the voice time on with each Start; for a tip the
    // time stays at 0, as checked above.
    for (; GameInterface::GetVoiceTime() < 1.0f; steps++)
        Start();
    // The value 2 blinks the speed bar, and 1, expected from second 5, the guide.
    EXPECT_EQ(2, pSkater->speedBarHighlight);
    pSkater->speedBarClock = 0.5f;
    Start();
    EXPECT_EQ(0.0f, pSkater->speedBarClock); // set again each step of that second
    for (; GameInterface::GetVoiceTime() < 5.0f; steps++)
        Start();
    EXPECT_EQ(1, pSkater->speedBarHighlight);
    // While the line still plays, the idle hint must leave the blink alone.
    GameVoice_IdleHint(pSkater.get(), &profile, false);
    EXPECT_EQ(1, pSkater->speedBarHighlight);
    StopLine();
    Start();
    GameVoice_IdleHint(pSkater.get(), &profile, false);
    EXPECT_EQ(0, pSkater->speedBarHighlight);
}

TEST_F(GameVoiceTest, IdleHintAfterThirtyQuietSeconds)
{
    profile.skater = 2;
    const struct
    {
        const char* what;
        int32 speedLevel;
        bool bLine, bReplay, bHint;
    } cases[] = {
        {"quiet", 0, false, false, true},
        {"moving", 1, false, false, false},
        {"a line plays", 0, true, false, false},
        {"a replay", 0, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear();
        if (c.bLine)
        {
            GameInterface::QueueVoice(clip);
            Start();
        }
        pSkater->speedLevel = c.speedLevel;
        // The timer counts down, so 0 stands for the quiet time having run out.
        GameInterface::SetIdleTimer(0.0f);
        GameVoice_IdleHint(pSkater.get(), &profile, c.bReplay);
        EXPECT_EQ(c.bHint ? Clip("A_IG_Tips_19") : 0, Queued());
        // Moving or a playing line also sets the timer back to its full time, without a hint; a
        // replay leaves it at the 0 set above.
        EXPECT_EQ(c.bReplay ? 0.0f : GAMEVOICE_IDLE_TIME, GameInterface::GetIdleTimer());
    }
}
