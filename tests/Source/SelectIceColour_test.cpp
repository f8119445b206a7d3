/*
 * Checks the voice line that opens the ice colour section and what a choice does to the profile
 * and to the rink's barrier model. On the first visit in a mode a fixed prompt plays and its bit
 * is set, and later visits draw a numbered line from gGeneralSeed. The tests foresee that draw by
 * running Random on a copy of the seed. Relighting is judged by comparing the model's vertex
 * colours before and after a press.
 */
#include "SelectIceColour.h"

#include "Game.h"
#include "Model.h"
#include "SelectionSectionTestEnv.h"
#include "StdMath.h"

#include <vector>

namespace
{
// Every vertex colour of a model's strips.
std::vector<uint8> VertexColours(Model* pModel)
{
    std::vector<uint8> colours;
    for (int32 s = 0; s < pModel->GetNmbrOfSubObjects(); s++)
    {
        const ModelSubObject* pSub = pModel->GetSubObject(s);
        for (int32 k = 0; k < pSub->nmbrOfStrips; k++)
        {
            const ModelStripBuffers* pBuffers = pSub->pStrips[k].pBuffers;
            // The null test stands first in the condition, so a strip without buffers adds nothing
            // and its vertex count is never read.
            for (int32 v = 0; pBuffers && v < pBuffers->nmbrOfVertices; v++)
                colours.insert(colours.end(),
                               {pBuffers->pVertices[v].r, pBuffers->pVertices[v].g, pBuffers->pVertices[v].b});
        }
    }
    return colours;
}
} // namespace

using SelectIceColourTest = SelectionSectionTest;

TEST_F(SelectIceColourTest, ThePromptIsHeardOnceAModeThenADrawnLine)
{
    const struct
    {
        int32 mode;
        uint32 heardBit;
    } modes[] = {
        {PLAYERMODE_SHOW, 0x800u}, {PLAYERMODE_EXHIBITION, 0x100000u}, {PLAYERMODE_EXHIBITION_COMPLETE, 0x8000000u}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        PlayerData* p = Profile(m.mode, 0, 0);
        const uint32 otherBits = p->heardPrompts;
        Enter(SCREENSECTION_SELECTICECOLOUR);
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_SS_IceColor_00"));
        EXPECT_EQ(p->heardPrompts, otherBits | m.heardBit);
        Leave();
        for (int32 visit = 0; visit < 4; visit++)
        {
            uint32 seed = gGeneralSeed;
            const int32 expected = Random(&seed, 1, 3);
            Enter(SCREENSECTION_SELECTICECOLOUR);
            EXPECT_EQ(gGeneralSeed, seed); // one draw
            EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip(Str_Printf("S_SS_IceColor_0%d", expected)));
            Leave();
        }
    }
    // Practice has no line.
    Profile(PLAYERMODE_PRACTICE, 0, 0);
    // The line from the last visit could still be queued and would hide that practice queues
    // nothing.
    GameInterface::QueueVoice(0);
    const uint32 seed = gGeneralSeed;
    Enter(SCREENSECTION_SELECTICECOLOUR);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
    EXPECT_EQ(gGeneralSeed, seed);
}

TEST_F(SelectIceColourTest, TheChoiceIsStoredAndRelightsTheIce)
{
    PlayerData* p = Profile(PLAYERMODE_SHOW, 1, 0);
    p->iceColourSet = 3;
    Enter(SCREENSECTION_SELECTICECOLOUR);
    ASSERT_EQ(Name(pMenu->pIceColourButtons[5]), "icecolour_06");
    EXPECT_EQ(pMenu->pIceColourButtons[5]->GetPosition()->x, 250.0f);
    EXPECT_EQ(pMenu->pIceColourButtons[5]->GetPosition()->y, 403.0f);
    for (int32 k = 0; k < SELECTION_ICE_COLOURS; k++)
        EXPECT_EQ(pMenu->pIceColourButtons[k]->IsSelected(), k == 3) << k;
    Model* pBarrier = GameInterface::GetLevelModel(1, SHELL_SLOT_BARRIER);
    ASSERT_NE(pBarrier, nullptr);
    // Lights the barrier for stored set 3 first, so that any difference found later comes from the
    // press on set 5.
    GameInterface::LightIce(p, pBarrier);
    const std::vector<uint8> before = VertexColours(pBarrier);

    Update(pMenu->pIceColourButtons[5]);
    EXPECT_EQ(p->iceColourSet, 5);
    EXPECT_NE(VertexColours(pBarrier), before);
    // Lit again for the stored set, the ice is as LightIce makes it.
    const std::vector<uint8> after = VertexColours(pBarrier);
    // Lighting a second time must give equal colours, which shows that the result does not build
    // up on the earlier lighting.
    GameInterface::LightIce(p, pBarrier);
    EXPECT_EQ(VertexColours(pBarrier), after);
    Draw();

    // Coming back selects the stored set again; a set outside the eight selects none.
    Leave();
    Enter(SCREENSECTION_SELECTICECOLOUR);
    EXPECT_TRUE(pMenu->pIceColourButtons[5]->IsSelected());
    Leave();
    // The indices run from 0 to 7, so 8 is the first value past the end.
    p->iceColourSet = 8;
    Enter(SCREENSECTION_SELECTICECOLOUR);
    for (Button* pButton : pMenu->pIceColourButtons)
        EXPECT_FALSE(pButton->IsSelected());
    Leave();
    for (Button* pButton : pMenu->pIceColourButtons)
        EXPECT_EQ(pButton, nullptr);
    EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("icecolour_selection_scroll_0"), nullptr);
}
