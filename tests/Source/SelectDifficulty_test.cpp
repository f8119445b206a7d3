/*
 * Checks how the difficulty section greets the player, which choices it allows, and which key
 * pictures it lights. A profile is set up before Enter, since entering reads the mode, the stored
 * difficulty and the prompts already heard from it. Update with a button then acts as a press that
 * writes the choice back to the profile, and Leave has to clear away what Enter made. Two tests
 * look at state and at the table of drawn pictures, and the last one reads back what Draw put on
 * the screen.
 */
#include "SelectDifficulty.h"

#include "SelectionSectionTestEnv.h"

using SelectDifficultyTest = SelectionSectionTest;

TEST_F(SelectDifficultyTest, FreeskateIsOfferedOnlyInTheExhibitionModes)
{
    const struct
    {
        int32 mode;
        const char* firstPrompt;
        // Bit of heardPrompts that entering sets in this mode, so a prompt heard in one mode is
        // still played in the others.
        uint32 heardBit;
        bool bFreeskate;
    } modes[] = {
        {PLAYERMODE_SHOW, "S_PS_Style_00", 0x400u, false},
        {PLAYERMODE_EXHIBITION, "S_ES_Style_00", 0x40000u, true},
        {PLAYERMODE_EXHIBITION_COMPLETE, "S_ES_Style_00", 0x2000000u, true},
        {PLAYERMODE_PRACTICE, "S_PS_Style_00", 0x20u, false},
    };
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        PlayerData* p = Profile(m.mode, 1, 0);
        // Freeskate is stored beforehand so that Enter has to deal with it: show and practice
        // replace it with beginner, both exhibition modes keep it.
        p->difficulty = DIFFICULTY_FREESKATE;
        const uint32 otherBits = p->heardPrompts;
        Enter(SCREENSECTION_SELECTDIFFICULTY);
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip(m.firstPrompt));
        EXPECT_EQ(p->heardPrompts, otherBits | m.heardBit); // each mode has its own bit
        Button* pFreeskate = pMenu->pDifficultyButtons[DIFFICULTY_FREESKATE];
        EXPECT_EQ(pFreeskate->IsDisabled(), !m.bFreeskate);
        // Voice 0 means none, so the disabled button has no press voice and, as the next check
        // shows, no big picture either.
        EXPECT_EQ(pFreeskate->GetVoice(BUTTON_VOICE_ACTIVATE), m.bFreeskate ? Clip("S_ES_Style_02") : 0);
        EXPECT_EQ(pMenu->pDifficultyBig[DIFFICULTY_FREESKATE] != nullptr, m.bFreeskate);
        EXPECT_EQ(p->difficulty, m.bFreeskate ? DIFFICULTY_FREESKATE : DIFFICULTY_BEGINNER);
        EXPECT_TRUE(pMenu->pDifficultyButtons[p->difficulty]->IsSelected());
        EXPECT_EQ(pMenu->pDifficultyButtons[DIFFICULTY_ADVANCED]->GetVoice(BUTTON_VOICE_ACTIVATE),
                  Clip("S_PS_Style_03"));
        Leave();
        // Empties the queue, so the voice checked next comes from the second Enter, which finds
        // the heard bit set and plays the common line.
        GameInterface::QueueVoice(0);
        Enter(SCREENSECTION_SELECTDIFFICULTY);
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_PS_Style_01"));
        Leave();
    }
}

TEST_F(SelectDifficultyTest, TheChoiceIsStoredAndShownWithTheKeysItUses)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 1, 0);
    Enter(SCREENSECTION_SELECTDIFFICULTY);
    EXPECT_EQ(pMenu->pDifficultyButtons[DIFFICULTY_INTERMEDIATE]->GetPosition()->x, 247.0f);
    EXPECT_STREQ(pMenu->pControlPictures[DIFFICULTYPICTURE_SPACEBAR_FOCUS]->name, "spacebar_focus");
    for (int32 d : {DIFFICULTY_ADVANCED, DIFFICULTY_FREESKATE, DIFFICULTY_BEGINNER, DIFFICULTY_INTERMEDIATE})
    {
        Update(pMenu->pDifficultyButtons[d]);
        EXPECT_EQ(p->difficulty, d);
        Draw();
    }
    // Only steering difficulties light the left-right arrows; only the two with a trick key the space bar.
    for (int32 d = 0; d < SELECTION_DIFFICULTIES; d++)
    {
        // A row holds the picture indices for left-right, up-down and space bar in that order. For
        // intermediate that is plain left-right, lit up-down, lit space bar.
        const int32* pDrawn = DIFFICULTY_DRAWN_PICTURES[d];
        EXPECT_EQ(pDrawn[0] == DIFFICULTYPICTURE_LEFT_RIGHT_FOCUS, d >= DIFFICULTY_ADVANCED) << d;
        EXPECT_EQ(pDrawn[1], DIFFICULTYPICTURE_UP_DOWN_FOCUS) << d;
        EXPECT_EQ(pDrawn[2] == DIFFICULTYPICTURE_SPACEBAR_FOCUS,
                  d == DIFFICULTY_INTERMEDIATE || d == DIFFICULTY_ADVANCED)
            << d;
    }
    const int32 buttons = GameInterface::GetButtonManager()->buttonCount;
    Leave();
    // The count was taken while the section was open, so the drop of four is the difficulty
    // buttons that Leave removed.
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons - 4);
    for (const char* pName : {"difficulty_freeskate_big", "arrows_up_down", "large_scroll_01"})
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject(pName), nullptr) << pName;
    EXPECT_EQ(pMenu->pControlPictures[DIFFICULTYPICTURE_SPACEBAR], nullptr);
}

using SelectDifficultyPictureTest = SelectionPictureTest;

TEST_F(SelectDifficultyPictureTest, TheDrawShowsTheChoicesPictureAndTheKeysItUses)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION_COMPLETE, 0, 4);
    Enter(SCREENSECTION_SELECTDIFFICULTY);
    const struct
    {
        const char *big, *leftRight, *upDown, *space;
    } draws[] = {
        {"difficulty_beginner_big", "arrows_left_right", "arrows_up_down_focus", "spacebar"},
        {"difficulty_intermediate_big", "arrows_left_right", "arrows_up_down_focus", "spacebar_focus"},
        {"difficulty_advanced_big", "arrows_left_right_focus", "arrows_up_down_focus", "spacebar_focus"},
        {"difficulty_freeskate_big", "arrows_left_right_focus", "arrows_up_down_focus", "spacebar"},
    };
    for (int32 d = 0; d < SELECTION_DIFFICULTIES; d++)
    {
        SCOPED_TRACE(d);
        Update(pMenu->pDifficultyButtons[d]);
        ASSERT_EQ(p->difficulty, d);
        Draw();
        RenderTest_SavePicture(Str_Printf("select_difficulty_%d", d));
        // The place to read comes from the unlit picture even where the lit one is expected, so
        // both versions of a key must be drawn at the same spot.
        EXPECT_EQ(Read(pMenu->pDifficultyBig[d], 96, 64), Fill(draws[d].big));
        EXPECT_EQ(Read(pMenu->pControlPictures[DIFFICULTYPICTURE_LEFT_RIGHT], 48, 32), Fill(draws[d].leftRight));
        EXPECT_EQ(Read(pMenu->pControlPictures[DIFFICULTYPICTURE_UP_DOWN], 48, 32), Fill(draws[d].upDown));
        EXPECT_EQ(Read(pMenu->pControlPictures[DIFFICULTYPICTURE_SPACEBAR], 48, 32), Fill(draws[d].space));
    }
}
