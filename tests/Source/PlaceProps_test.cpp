/*
 * Drives the prop placing section, and then the whole selection screen, through entry, updates,
 * drawing and exit, and checks the profile, buttons, camera and voices. A press on a prop button
 * stores its list index in the profile slot of the current placement, and Draw then stands that
 * prop's object at the placement. The props array is indexed by block, rink and slot, with the
 * show in block 0 and the exhibition in block 1. The page and the placement outlive a visit, while
 * the buttons, the list and the collision grid belong to one visit, so the section has to be left
 * before it is entered again.
 */
#include "PlaceProps.h"

#include "Game.h"
#include "GameData.h"
#include "Matrix.h"
#include "MdlWriter.h"
#include "Model.h"
#include "SampleModels.h"
#include "SelectionSectionTestEnv.h"
#include "StdMath.h"
#include "View.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class PlacePropsTest : public SelectionSectionTest
{
  protected:
    // Level 0's barrier made anew with the placement pairs given (camera and object point of each, or a camera
    // alone), as a file of its own that the level then names (one name a barrier: a loaded model is shared by name).
    static void UseBarrier(const std::vector<std::pair<int, bool>>& pairs)
    {
        // The sample's other reference points are kept. Comparing the first 11 characters,
        // "R_Placement", catches both the camera and the object names.
        MdlWriterModel model = SampleModels_Barrier(0);
        std::vector<MdlWriterRefPoint> points;
        for (const MdlWriterRefPoint& point : model.refPoints)
            if (point.name.compare(0, 11, "R_Placement") != 0)
                points.push_back(point);
        for (const auto& pair : pairs)
        {
            // The pair's number doubles as its x, so a position tells which pair it came from:
            // pair 3 has its camera at (3, 3, 0) and its object at (3, 0, 5).
            points.push_back({Str_Printf("R_PlacementCamera_%02d", pair.first), {(float)pair.first, 3.0f, 0.0f}, 0});
            if (pair.second)
                points.push_back(
                    {Str_Printf("R_PlacementObject_%02d", pair.first), {(float)pair.first, 0.0f, 5.0f}, 0});
        }
        model.refPoints = points;
        // The loaded models are dropped before the name changes, so that the next load takes the
        // new barrier. The counter is static and goes on across calls, which keeps the names apart
        // within one run.
        GameInterface::UnloadLevelModels(0);
        static int made = 0;
        const std::string name = "selbarrier" + std::to_string(made++);
        AddFile((name + ".mdl").c_str(), MdlWriter_Write(model));
        std::strcpy(GameData::GetLevel(0)->filenameBarrier, name.c_str());
    }
    void PageUntilAtRest()
    {
        // The bound of 200 keeps a list that never settles from hanging the test. The update after
        // the loop runs even if the list was already at rest, and lets the section act on the
        // settled list.
        for (int32 i = 0; i < 200 && !pMenu->pScrollList->IsScrollDone(); i++)
            Update();
        Update();
    }
};

// One step of the camera's glide toward a point.
float Ease(float from, float to)
{
    // The tests compare these values for exact equality, so even a rearranged formula that rounds
    // differently could fail them.
    return from + (to - from) * PLACEPROPS_CAMERA_EASE;
}
} // namespace

TEST_F(PlacePropsTest, TheTourShowOffersTheRinksEightPropsAtEveryPlacementOfItsBarrier)
{
    PlayerData* p = Profile(PLAYERMODE_SHOW, 2, 1);
    Enter(SCREENSECTION_PLACEPROPS);
    ASSERT_EQ(SelectionMenu::GetNumProps(), 8);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_SS_Decoration_00"));
    EXPECT_TRUE(p->heardPrompts & 0x1000u);
    for (int32 i = 0; i < 8; i++)
    {
        // Both numbers in the name count from 1: rink index 2 and list index 0 give
        // userprop_03_01.
        EXPECT_EQ(Name(pMenu->pPropButtons[i]), Str_Printf("userprop_03_%.2d", i + 1));
        EXPECT_EQ(pMenu->pPropButtons[i]->GetVoice(BUTTON_VOICE_FIRST), Clip("S_SS_Decoration_01"));
        EXPECT_FALSE(pMenu->pPropButtons[i]->firstVoicePlayed);
    }
    EXPECT_EQ(Name(pMenu->pCameraPrev), "cameraprev");
    EXPECT_STREQ(pMenu->pCameraPrev->typeName, "scroll_left");
    EXPECT_STREQ(pMenu->pRemoveProp->typeName, "delete");

    // The placements are the barrier's reference point pairs, in their order.
    ASSERT_EQ(pMenu->nPlacements, SAMPLE_PLACEMENT_POINTS);
    Model* pBarrier = GameInterface::GetLevelModel(2, SHELL_SLOT_BARRIER);
    Vector at;
    // The barrier numbers its points from 01 and the arrays count from 0, so point 04 is entry 3.
    pBarrier->GetRefPointPosition(pBarrier->GetRefPointIndex("R_PlacementObject_04"), &at);
    EXPECT_EQ(pMenu->placementObjectPos[3].x, at.x);
    EXPECT_EQ(pMenu->placementObjectPos[3].z, at.z);

    // A real click on the sixth prop, on the second page.
    Update(nullptr, pMenu->pScrollRight);
    // The page index changes with the press itself, but the list still has to move there, so the
    // buttons' visibility is read only after it rests.
    EXPECT_EQ(pMenu->nPropListFirst, 4);
    PageUntilAtRest();
    EXPECT_EQ(Visible(pMenu->pPropButtons, 8), (std::vector<bool>{false, false, false, false, true, true, true, true}));
    // One step on from placement 0 makes slot 1 the target; the sixth button then stores its list
    // index, 5.
    Update(nullptr, pMenu->pCameraNext);
    Click(pMenu->pPropButtons[5]);
    EXPECT_EQ(p->props[0][2][1], 5);
    EXPECT_EQ(pMenu->pScrollList->GetSelected(), 5);
    // User props are numbered through the rinks, eight to each: 2 * 8 + 5 = 21.
    ASSERT_NE(GameInterface::GetUserProp(21)->object, nullptr);
    EXPECT_STREQ(GameInterface::GetUserProp(21)->object->name, "userprop_03_06");
    // The first placing's comment replaces the first-press line, and neither comes again.
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_SS_Decoration_02"));
    EXPECT_EQ(p->heardPrompts & 0x6000u, 0x6000u);
    for (int32 i = 0; i < 8; i++)
        EXPECT_TRUE(pMenu->pPropButtons[i]->firstVoicePlayed) << i;
    Draw();

    // "removeprop" empties the slot; nothing is drawn there any more.
    Update(nullptr, pMenu->pRemoveProp);
    EXPECT_EQ(p->props[0][2][1], -1);
    // Block 1 is the exhibition's; placing and removing in the show leave it at its empty value.
    EXPECT_EQ(p->props[1][2][1], -1);
    Draw();

    Leave();
    // With the queue emptied, the line found next must have been queued by this second entry.
    GameInterface::QueueVoice(0);
    Enter(SCREENSECTION_PLACEPROPS);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_SS_Decoration_03"));
    EXPECT_EQ(pMenu->pScrollList->GetFirstVisible(), 4); // the page is kept across visits
    EXPECT_EQ(pMenu->nCurrentPlacement, 1);
    // The first placing set the 0x6000 bits, so on this visit the buttons get no first-press line.
    EXPECT_EQ(pMenu->pPropButtons[0]->GetVoice(BUTTON_VOICE_FIRST), 0);
}

TEST_F(PlacePropsTest, EveryThirdPlacingCarriesARandomComment)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 1, 1);
    // With both bits set beforehand the first-placing lines stay out of the way, and the activate
    // voices depend on the count of placings alone.
    p->heardPrompts |= 0x6000u;
    Enter(SCREENSECTION_PLACEPROPS);
    const int32 count = SelectionMenu::GetNumProps();
    ASSERT_EQ(count, 16);
    for (int32 placing = 0; placing < 4; placing++)
    {
        SCOPED_TRACE(placing);
        // The draws are predicted on a copy of the seed taken before the press. A placing that
        // carries a comment draws once for each of the sixteen buttons, in order; the others must
        // not draw at all, or the seeds compared below would differ.
        uint32 seed = gGeneralSeed;
        std::vector<int32> expected;
        for (int32 i = 0; i < count; i++)
            expected.push_back(placing % 3 == 0 ? Clip(Str_Printf("S_SS_Decoration_0%d", Random(&seed, 4, 8))) : 0);
        Update(nullptr, pMenu->pPropButtons[placing]);
        std::vector<int32> voices;
        for (int32 i = 0; i < count; i++)
            voices.push_back(pMenu->pPropButtons[i]->GetVoice(BUTTON_VOICE_ACTIVATE));
        EXPECT_EQ(voices, expected);
        EXPECT_EQ(gGeneralSeed, seed);
        // The counter reads 1, 2, 0, 1 after the four placings, so the first and the fourth carry
        // a comment.
        EXPECT_EQ(pMenu->nPropChoices, (placing + 1) % 3);
        EXPECT_EQ(p->props[1][1][0], placing); // the exhibition keeps the prop number
    }
}

TEST_F(PlacePropsTest, TheExhibitionPagesFourAtATimeAndIgnoresPressesWhileTheListMoves)
{
    Profile(PLAYERMODE_EXHIBITION, 1, 1);
    Enter(SCREENSECTION_PLACEPROPS);
    // The exhibition lists the rinks' props one after the other: index 12 is 1 * 8 + 4, the fifth
    // prop of the second rink.
    EXPECT_EQ(Name(pMenu->pPropButtons[12]), "userprop_02_05");
    Update();
    EXPECT_TRUE(pMenu->pScrollLeft->IsDisabled());
    EXPECT_FALSE(pMenu->pScrollRight->IsDisabled());
    Update(nullptr, pMenu->pScrollRight);
    // This second press comes while the list still moves and is dropped; otherwise the page would
    // already start at 8.
    Update(nullptr, pMenu->pScrollRight);
    EXPECT_EQ(pMenu->nPropListFirst, 4);
    EXPECT_EQ(pMenu->pScrollList->targetFirstVisible, 4);
    // Two more pages, each asked for once the list has settled, lead from 4 to 8 to 12. With
    // sixteen props shown four at a time, 12 is the last start, so the right arrow is disabled
    // there.
    for (int32 page = 2; page < 4; page++)
    {
        PageUntilAtRest();
        Update(nullptr, pMenu->pScrollRight);
    }
    PageUntilAtRest();
    EXPECT_EQ(pMenu->nPropListFirst, 12);
    EXPECT_FALSE(pMenu->pScrollLeft->IsDisabled());
    EXPECT_TRUE(pMenu->pScrollRight->IsDisabled());
    Update(nullptr, pMenu->pScrollLeft);
    EXPECT_EQ(pMenu->nPropListFirst, 8);
}

TEST_F(PlacePropsTest, TheCameraGlidesToEachPlacementAndWrapsAtTheEnds)
{
    Profile(PLAYERMODE_SHOW, 0, -1);
    Enter(SCREENSECTION_PLACEPROPS);
    const int32 last = pMenu->nPlacements - 1;
    Update(nullptr, pMenu->pCameraPrev);
    EXPECT_EQ(pMenu->nCurrentPlacement, last);
    // Both points start at the origin, and the update that takes the press already makes the first
    // step of the glide.
    Vector base = {Ease(0.0f, pMenu->placementCameraPos[last].x), Ease(0.0f, pMenu->placementCameraPos[last].y),
                   Ease(0.0f, pMenu->placementCameraPos[last].z), 0.0f};
    Vector look = {Ease(0.0f, pMenu->placementObjectPos[last].x), Ease(0.0f, pMenu->placementObjectPos[last].y),
                   Ease(0.0f, pMenu->placementObjectPos[last].z), 0.0f};
    EXPECT_EQ(pMenu->cameraBase.x, base.x);
    EXPECT_EQ(pMenu->cameraBase.z, base.z);
    EXPECT_EQ(pMenu->lookPoint.y, look.y);
    // The next step looks from behind the base, at a fixed height, before moving on.
    Update();
    const View* pView = GameInterface::GetView();
    // The view is built from the base and look point as they stood before this update's step. In x
    // and z it lies ten times as far from the look point as the base does: base 1 and look 0 give
    // 1 + 9 * 1 = 10.
    EXPECT_EQ(pView->position.x, base.x + 9.0f * (base.x - look.x));
    EXPECT_EQ(pView->position.y, 5.0f);
    EXPECT_EQ(pView->position.z, base.z + 9.0f * (base.z - look.z));
    EXPECT_EQ(pMenu->cameraBase.x, Ease(base.x, pMenu->placementCameraPos[last].x));
    // Going on from the last placement wraps to 0; the press after that is a plain step.
    Update(nullptr, pMenu->pCameraNext);
    EXPECT_EQ(pMenu->nCurrentPlacement, 0);
    Update(nullptr, pMenu->pCameraNext);
    EXPECT_EQ(pMenu->nCurrentPlacement, 1);
}

TEST_F(PlacePropsTest, APlacementTheRinkLacksStartsOverAndARinkWithoutPlacementsKeepsNothing)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 3, 3);
    pMenu->nCurrentPlacement = 17; // kept from another rink
    Enter(SCREENSECTION_PLACEPROPS);
    EXPECT_EQ(pMenu->nCurrentPlacement, 0);
    // Set to 0 after the entry, so the buttons exist but have no placement to act on. The presses
    // must neither store a prop nor move the index away from 0.
    pMenu->nPlacements = 0;
    for (Button* pButton : {pMenu->pCameraNext, pMenu->pCameraPrev, pMenu->pRemoveProp, pMenu->pPropButtons[3]})
        Update(nullptr, pButton);
    for (int32 slot = 0; slot < PLAYER_PROP_SLOTS; slot++)
        EXPECT_EQ(p->props[1][3][slot], -1) << slot;
    EXPECT_EQ(pMenu->nCurrentPlacement, 0);
    Draw();
}

TEST_F(PlacePropsTest, LeavingRemovesTheButtonsAndReleasesTheCollisionGrid)
{
    const int32 buttons = GameInterface::GetButtonManager()->buttonCount;
    Profile(PLAYERMODE_EXHIBITION_COMPLETE, 4, 4);
    for (int32 visit = 0; visit < 2; visit++)
    {
        Enter(SCREENSECTION_PLACEPROPS); // a grid left behind would make the second build fatal
        // Five fixed buttons (two for the camera, two for scrolling, one to remove) and forty
        // props, eight from each of five rinks.
        EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons + 5 + 40);
        Leave();
        EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons);
        EXPECT_EQ(pMenu->pPropButtons, nullptr);
        EXPECT_EQ(pMenu->pScrollList, nullptr);
        EXPECT_EQ(pMenu->pRemoveProp, nullptr);
    }
}

TEST_F(PlacePropsTest, APropOutsideTheListIsAWarning)
{
    Profile(PLAYERMODE_SHOW, 0, -1);
    Enter(SCREENSECTION_PLACEPROPS);
    // The show lists eight props, 0 to 7, so 8 is the first index out of range. EXPECT_EXIT runs
    // the call in a child process, as the warning ends the program with code 1.
    EXPECT_EXIT(SelectionMenu::SetProp(8), ::testing::ExitedWithCode(1), "Prop out of range");
}

TEST_F(PlacePropsTest, TheDrawStandsEachPlacedPropAtItsSpotTurnedTowardItsCamera)
{
    PlayerData* p = Profile(PLAYERMODE_SHOW, 1, 0);
    Enter(SCREENSECTION_PLACEPROPS);
    const struct
    {
        // Two different props, so that each object still has its own matrix after the single Draw,
        // and entries unlike their placements, so that a mix-up of the two would show.
        int32 placement, entry;
    } placings[] = {{0, 2}, {3, 7}};
    for (const auto& placing : placings)
    {
        while (pMenu->nCurrentPlacement != placing.placement)
            Update(nullptr, pMenu->pCameraNext);
        Update(nullptr, pMenu->pPropButtons[placing.entry]);
        EXPECT_EQ(p->props[0][1][placing.placement], placing.entry);
    }
    Draw();
    for (const auto& placing : placings)
    {
        SCOPED_TRACE(placing.placement);
        const Vector* pObject = &pMenu->placementObjectPos[placing.placement];
        const Vector* pCamera = &pMenu->placementCameraPos[placing.placement];
        // The second rink's props start at number 8, so entry 2 is user prop 10.
        const Matrix* pMatrix = &GameInterface::GetUserProp(8 + placing.entry)->object->GetModel()->pMatrices[0];
        // Row 3 of the matrix holds the translation, which has to be the object point itself.
        EXPECT_EQ(pMatrix->m[3][0], pObject->x);
        EXPECT_EQ(pMatrix->m[3][1], pObject->y);
        EXPECT_EQ(pMatrix->m[3][2], pObject->z);
        // The turn about y is 45 degrees less the direction from camera to object. For an object
        // straight along z, atan2(0, 5) is 0 and leaves 0.785; for one along x, atan2(5, 0) is
        // 1.571 and gives -0.785.
        const Vector angles = {0.0f, 0.7853982f - std::atan2(pObject->x - pCamera->x, pObject->z - pCamera->z), 0.0f,
                               0.0f};
        Matrix turned;
        turned.SetIdentity();
        turned.SetRotationPYR(&angles);
        for (int32 row = 0; row < 3; row++)
            for (int32 column = 0; column < 3; column++)
                EXPECT_EQ(pMatrix->m[row][column], turned.m[row][column]) << row << column;
    }
}

namespace
{
// The whole screen around the sections: its Init, Update and Draw, the mouse on the tabs.
class SelectionScreenSectionsTest : public SelectionSectionTest
{
  protected:
    void ScreenFrame(int x, int y, bool bDown)
    {
        Sound_StopAll(); // every line ends at once, so a tab's section opens in the next steps
        MoveMouse(x, y);
        if (bDown != bHeld)
            LeftButton(bDown, x, y);
        bHeld = bDown;
        SelectionMenu::Update(SHELLTEST_DT);
    }
    void OpenTab(int32 tab)
    {
        const int x = (int)pMenu->pTabs[tab]->GetPosition()->x + 8, y = (int)pMenu->pTabs[tab]->GetPosition()->y + 8;
        // Hover, press and release, then three more updates in which the change of section can
        // finish.
        for (bool bDown : {false, true, false, false, false, false})
            ScreenFrame(x, y, bDown);
    }
};
} // namespace

TEST_F(SelectionScreenSectionsTest, EverySectionOpensFromItsTabBesideTheScreensOwnButtons)
{
    // After the whole tour on the fifth rink every list is at its longest: forty props, fifteen songs.
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION_COMPLETE, 4, 4);
    p->heardPrompts = 0xFFFFFFFFu;
    SelectionMenu::Init();
    const struct
    {
        // The count covers the section's buttons alone: 45 is forty props and the five fixed ones.
        int32 tab, section, buttons;
    } tabs[] = {
        {SELECTIONTAB_ROUTINE, SCREENSECTION_CREATEROUTINE, 8},
        {SELECTIONTAB_DIFFICULTY, SCREENSECTION_SELECTDIFFICULTY, 4},
        {SELECTIONTAB_ICECOLOUR, SCREENSECTION_SELECTICECOLOUR, 8},
        {SELECTIONTAB_PLACEPROPS, SCREENSECTION_PLACEPROPS, 45},
        {SELECTIONTAB_MUSIC, SCREENSECTION_SELECTMUSIC, 17},
    };
    const int32 shellButtons = 3 + SELECTIONTAB_COUNT;
    for (const auto& t : tabs)
    {
        SCOPED_TRACE(t.section);
        OpenTab(t.tab);
        EXPECT_EQ(pMenu->stateMachine.nCurrent, t.section);
        // The count must match exactly: buttons left behind by the section before would make it
        // too high.
        EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, shellButtons + t.buttons);
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        // Direct3D expects draw calls between BeginScene and EndScene, so the caller opens and
        // closes the scene around Draw.
        pd3dDevice->BeginScene();
        SelectionMenu::Draw();
        pd3dDevice->EndScene();
    }
    // The music section is still open here, so Deinit has to take down its buttons and list along
    // with the screen's own.
    SelectionMenu::Deinit();
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, 0);
    EXPECT_EQ(pMenu->pScrollList, nullptr);
}

TEST_F(PlacePropsTest, PlacementsAreTheBarriersNumberedPairsAtMostOneASlot)
{
    const struct
    {
        // 22 pairs are more than a rink has slots, and the surplus is left out.
        int pairs;
        int32 placements;
    } barriers[] = {{0, 0}, {3, 3}, {22, PLAYER_PROP_SLOTS}};
    for (const auto& barrier : barriers)
    {
        SCOPED_TRACE(barrier.pairs);
        std::vector<std::pair<int, bool>> pairs;
        for (int n = 1; n <= barrier.pairs; n++)
            pairs.push_back({n, true});
        UseBarrier(pairs);
        PlayerData* p = Profile(PLAYERMODE_SHOW, 0, -1);
        // The placement outlives a visit, so it goes back to 0 before each barrier.
        pMenu->nCurrentPlacement = 0;
        Enter(SCREENSECTION_PLACEPROPS);
        EXPECT_EQ(pMenu->nPlacements, barrier.placements);
        if (barrier.placements > 0)
        {
            // A camera point's x is its pair number: with 3 pairs, entry 2 has x 3.
            EXPECT_EQ(pMenu->placementCameraPos[barrier.placements - 1].x, (float)barrier.placements);
            EXPECT_EQ(pMenu->placementObjectPos[barrier.placements - 1].z, 5.0f);
        }
        // Without a placement the buttons change nothing and the camera stays.
        Update(nullptr, pMenu->pPropButtons[1]);
        Update(nullptr, pMenu->pCameraPrev);
        // Prop 1 went into slot 0 before the camera moved; the step back from 0 then wrapped to
        // the last placement.
        EXPECT_EQ(p->props[0][0][0], barrier.placements > 0 ? 1 : -1);
        EXPECT_EQ(pMenu->nCurrentPlacement, barrier.placements > 0 ? barrier.placements - 1 : 0);
        Draw();
        Leave();
    }
}

TEST_F(PlacePropsTest, ACameraPointWithoutItsObjectPointIsAWarning)
{
    // Pair 2 has a camera alone. The pairs are gathered on entry, so Enter itself has to end the
    // program.
    UseBarrier({{1, true}, {2, false}});
    Profile(PLAYERMODE_SHOW, 0, -1);
    EXPECT_EXIT(Enter(SCREENSECTION_PLACEPROPS), ::testing::ExitedWithCode(1),
                "A prop placement camera position was found,\nbut there was no matching object position.");
}
