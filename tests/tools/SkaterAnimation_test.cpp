#include "SkaterAnimation.h"

#include "Animation.h"
#include "ScratchFolder.h"
#include "SampleData.h"
#include "SkaterSkeleton.h"
#include "VNAnimScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the game asks of the skater's script: the anims its states start (a missing one is fatal through
// SetAnim(NULL)), whether the state waits for the anim to end, and the events it reacts to.
struct SkaterAnimNeed
{
    const char* name;
    bool bEnds; // the state moves on once the anim has stopped
};
const SkaterAnimNeed skaterAnims[] = {
    {"start_idle_01", false},
    {"start_01", true},
    {"final_pose_01", true},
    {"curtsey", true},
    {"FMVcurtsey", true},
    {"skid", true},
    {"push_offopp", true},
    {"push_off", true},
    {"idle_01", false},
    {"idle_02", true},
    {"idle_03", true},
    {"skate", false},
    {"turn_left", false},
    {"turn_right", false},
    {"mohawk", true},
    {"spiral_01", true},
    {"spiral_02", true},
    {"spiral_03", true},
    {"bunny_hop", true},
    {"charlotte", true},
    {"sit_spin", true},
    {"camel_spin", true},
    {"upright_spin", true},
    {"layback_spin", true},
    {"flying_sit_spin", true},
    {"flying_camel_spin", true},
    {"splitz", true},
    {"russian_splitz", true},
    {"waltz_jump", true},
    {"delayed_axel", true},
    {"stag_jump", true},
    {"butterfly", true},
    {"combo_spin_01", true},
    {"combo_spin_02", true},
    {"triple_toeloop", true},
    {"triple_lutz", true},
    {"triple_salchow", true},
    {"triple_axel", true},
    {"wobble_L", true},
    {"wobble_R", true},
    {"fall_frontL", true},
    {"fall_frontR", true},
    {"fall_backL", true},
    {"fall_backR", true},
    {"stumble_L", true},
    {"stumble_R", true},
    // The selection screen's idle rule blends again once its anim has stopped.
    {"Charsel_02", true},
    {"Charsel_03", true},
    {"yay", true},
};
const char* const skaterEvents[] = {"start_movement", "stop_movement", "sparkle",   "no_sparkle",
                                    "footscrape_L",   "footscrape_R",  "landing",   "compliment",
                                    "failFrontL",     "failFrontR",    "failBackL", "failBackR"};
const char* const failEvents[] = {"failFrontL", "failFrontR", "failBackL", "failBackR"};
// The 24 trick anims, from "mohawk" on.
const size_t firstTrick = 14, nmbrOfTricks = 24;

class SkaterAnimationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        for (const SampleDataStep& step : SampleData_Steps())
        {
            if (std::string(step.name) == SKATER_ANIMATION_NAME ".anm")
                step.write(scratch.Dir());
        }
        scratch.Start();
        Animation_Init();
        VNAnimScript_InitModule();
        for (Matrix& m : matrices)
            m.SetIdentity();
    }
    void TearDown() override
    {
        VNAnimScript_DeinitModule();
        Animation_Deinit();
    }
    ScratchFolder scratch;
    Matrix matrices[SKATER_SKELETON_NODES + 1];
};
} // namespace

TEST_F(SkaterAnimationTest, TheAnimationPosesTheSkeleton)
{
    // The model creates it by the name the game gives.
    Animation* pAnimation = Animation::Create("Act_01_Solvie", matrices);
    ASSERT_NE(pAnimation, nullptr);
    ASSERT_EQ(pAnimation->GetNmbrOfNodes(), SKATER_SKELETON_NODES);
    for (int node = 0; node < SKATER_SKELETON_NODES; node++)
    {
        const AnimNodeData* pNode = &pAnimation->pTemplate->pAnimData->pNodes[node];
        float pivot[3];
        SkaterSkeleton_Pivot(0, node, pivot);
        EXPECT_EQ(pNode->parentIndex, SkaterSkeleton_Nodes()[node].parent) << node;
        EXPECT_EQ(pNode->pivot.x, pivot[0]) << node;
        EXPECT_EQ(pNode->pivot.y, pivot[1]) << node;
        EXPECT_EQ(pNode->pivot.z, pivot[2]) << node;
    }
    // At rest the feet stand on the ice under the hips.
    pAnimation->Tween(0, 1.0f);
    pAnimation->ComputeMatrices();
    Vector foot = {0, 0, 0, 1};
    SkaterSkeleton_Pivot(0, SKATER_NODE_LEFT_FOOT, &foot.x);
    Vector placed;
    placed.ApplyMatrix(&foot, pAnimation->GetNodeMatrix(SKATER_NODE_LEFT_FOOT));
    EXPECT_NEAR(placed.y, foot.y, 0.05f);
    pAnimation->Destroy();
}

TEST_F(SkaterAnimationTest, EveryAnimAndEventTheGameNamesIsThere)
{
    // The skater binds the script as "Act_01_Solvie", the interface shell as "act_01_solvie": one script.
    VNAnimScript skater, frontEnd;
    skater.Init("Act_01_Solvie");
    frontEnd.Init("act_01_solvie");
    ASSERT_NE(skater.pScript, nullptr);
    EXPECT_EQ(skater.pScript, frontEnd.pScript);
    Animation* pAnimation = Animation::Create("act_01_solvie", matrices);
    ASSERT_NE(pAnimation, nullptr);
    const float lastFrame = (float)(pAnimation->GetNmbrOfFrames() - 1);

    std::map<std::string, std::vector<std::string>> eventsOf;
    for (const SkaterAnimNeed& need : skaterAnims)
    {
        SCOPED_TRACE(need.name);
        VNAnim* pAnim = skater.GetAnim(need.name);
        ASSERT_NE(pAnim, nullptr);
        skater.SetAnim(pAnim);
        std::vector<std::string>& events = eventsOf[need.name];
        int32 updates = 0;
        for (; updates < 2000 && skater.step != 0.0f; updates++)
        {
            skater.Advance();
            // Inside the animation without the clamp's help.
            ASSERT_GE(skater.currentFrame, 0.0f);
            ASSERT_LE(skater.currentFrame, lastFrame);
            skater.ApplyToAnimation(pAnimation);
            for (int32 n = 0; const char* pEvent = skater.GetEvent(n); n++)
                events.push_back(pEvent);
            if (!need.bEnds && skater.loopCount > 0)
                break;
        }
        if (need.bEnds)
            EXPECT_EQ(skater.step, 0.0f) << "still playing after " << updates << " updates";
        else
            EXPECT_EQ(skater.loopCount, 1) << "stopped after " << updates << " updates";
        pAnimation->ComputeMatrices();
    }

    for (const char* pEvent : skaterEvents)
    {
        bool bFound = false;
        for (const auto& anim : eventsOf)
            bFound = bFound || std::count(anim.second.begin(), anim.second.end(), pEvent) > 0;
        EXPECT_TRUE(bFound) << pEvent << " is raised by no anim";
    }
    // The show only moves once the start anim releases the skater; a push-off after a spin releases her again.
    EXPECT_EQ(std::count(eventsOf["start_01"].begin(), eventsOf["start_01"].end(), "start_movement"), 1);
    EXPECT_EQ(std::count(eventsOf["push_off"].begin(), eventsOf["push_off"].end(), "start_movement"), 1);
    // A mistimed trick falls at its one fail event, before the sparkle of a clean one; a clean one is praised.
    for (size_t t = firstTrick; t < firstTrick + nmbrOfTricks; t++)
    {
        const std::vector<std::string>& events = eventsOf[skaterAnims[t].name];
        SCOPED_TRACE(skaterAnims[t].name);
        size_t fails = 0, failAt = events.size();
        for (size_t i = 0; i < events.size(); i++)
        {
            for (const char* pFail : failEvents)
            {
                if (events[i] == pFail)
                {
                    fails++;
                    failAt = std::min(failAt, i);
                }
            }
        }
        EXPECT_EQ(fails, 1u);
        auto sparkle = std::find(events.begin(), events.end(), "sparkle");
        ASSERT_NE(sparkle, events.end());
        EXPECT_LT(failAt, (size_t)(sparkle - events.begin()));
        EXPECT_EQ(std::count(events.begin(), events.end(), "compliment"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "no_sparkle"), 1);
    }
    pAnimation->Destroy();
    skater.Destroy();
    frontEnd.Destroy();
}
