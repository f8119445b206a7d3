/*
 * Checks the player of frame-range animations: how it steps frames and reports events, how it
 * poses an Animation, how it reads its .bad text and prebuilt .was files, and how loaded scripts
 * are shared. The stepping tests build a VNAnim in memory and compare a text trace of the updates.
 * The file tests write a scratch file, bind it by name and compare the loaded block put into
 * words. Files have to be written before the Start or scratch.Start that precedes their Bind.
 * Fatal paths run inside EXPECT_EXIT, in a child process, so an exit there leaves the test's own
 * engine and script pool as they were.
 */
#include "VNAnimScript.h"

#include "AnimScriptWriter.h"
#include "AnimationScratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Anims held by the test itself, for the stepping rules.
class HeldAnim
{
  public:
    explicit HeldAnim(const AnimScriptAnimDesc& desc)
    {
        // The events of all ranges share one array, so their total is needed first. Both vectors
        // get their final size before a pointer into them is taken; growing them later would leave
        // those pointers dangling.
        size_t nmbrOfEvents = 0;
        for (const AnimScriptRangeDesc& range : desc.ranges)
            nmbrOfEvents += range.events.size();
        ranges.resize(desc.ranges.size());
        events.resize(nmbrOfEvents);
        name = desc.name;
        size_t e = 0;
        for (size_t r = 0; r < desc.ranges.size(); r++)
        {
            const AnimScriptRangeDesc& range = desc.ranges[r];
            // Each range points at its own slice of the shared array: with 2 events in the first
            // range and 3 in the second, the slices start at elements 0 and 2. A range without
            // events gets a count of 0, and e does not move.
            ranges[r] = {range.firstFrame,           range.endFrame,    range.divisor,
                         (int16)range.events.size(), events.data() + e, NULL};
            for (const AnimScriptEventDesc& event : range.events)
            {
                eventNames.push_back(event.name);
                events[e++] = {NULL, event.firstFrame, event.lastFrame};
            }
        }
        // The name pointers wait until eventNames is complete. push_back may move the strings, and
        // a short string can keep its characters inside the object, so a c_str() taken in the loop
        // above could go stale.
        for (size_t i = 0; i < events.size(); i++)
            events[i].pName = eventNames[i].c_str();
        anim = {name.c_str(), (int16)ranges.size(), 0, 0, desc.cycle, 0, ranges.empty() ? NULL : ranges.data()};
    }
    // Points into the private members below, so it is valid only while this object lives. A copied
    // HeldAnim would carry an anim that still points into the source object.
    VNAnim anim;

  private:
    std::string name;
    std::vector<VNAnimRange> ranges;
    std::vector<VNAnimEvent> events;
    std::vector<std::string> eventNames;
};

// Frames as "%.4g", each followed by the events reported in that update in brackets.
std::string Trace(VNAnimScript* pScript, int32 updates)
{
    // Advance comes before the frame is printed, so the starting frame is not in the trace: a
    // range from 10 begins with 10.5. Four significant digits turn 12.1666... into 12.17, which
    // lets sixths of a frame be compared as text.
    std::string trace;
    for (int32 i = 0; i < updates; i++)
    {
        pScript->Advance();
        char frame[32];
        std::snprintf(frame, sizeof(frame), "%.4g", pScript->currentFrame);
        trace += (i ? " " : "") + std::string(frame);
        std::string names;
        // GetEvent takes an index into the events of the last update and returns NULL past the
        // end, which ends the loop. Events 0 and 1 of one update come out as [glide both].
        for (int32 n = 0; const char* pName = pScript->GetEvent(n); n++)
            names += (n ? " " : "") + std::string(pName);
        if (!names.empty())
            trace += "[" + names + "]";
    }
    return trace;
}

VNAnimScript ClearedScript()
{
    VNAnimScript script;
    // Clears every field without going through Init, so no script file is bound and the test can
    // set an anim of its own. The cast to void* keeps compilers from warning about a memset over a
    // class.
    std::memset((void*)&script, 0, sizeof(script));
    return script;
}

const char* CycleName(uint8 cycle)
{
    // Value 0 reads as stop. A value that is neither 0 nor one of the two named cycles shows as
    // "?", so a wrong cycle in a loaded block fails the comparison instead of passing for a stop.
    return cycle == VNANIM_CYCLE_LOOP ? "loop" : cycle == VNANIM_CYCLE_REBOUND ? "rebound" : cycle ? "?" : "stop";
}

// The whole block in words: names, cycles, total frames, ranges and their events.
std::string Describe(const VNAnimScriptHeader* pHeader)
{
    // A std::string cannot be built from NULL, so an absent name is written as (none).
    std::string out = std::string("mesh=") + (pHeader->pMeshName ? pHeader->pMeshName : "(none)") +
                      " skeleton=" + (pHeader->pSkeletonName ? pHeader->pSkeletonName : "(none)");
    // GetAnims is called through a non-const pointer, hence the cast. The block is only read here.
    VNAnimScriptHeader* pData = (VNAnimScriptHeader*)pHeader;
    for (int32 a = 0; a < pHeader->nmbrOfAnims; a++)
    {
        const VNAnim* pAnim = &pData->GetAnims()[a];
        out += std::string(" | ") + pAnim->pName + " " + CycleName(pAnim->cycle) + " " +
               std::to_string(pAnim->totalFrames) + " [";
        // A count of 0 or less skips the loop, so an anim whose pAnimRanges is NULL can be
        // described too.
        for (int32 r = 0; r < pAnim->nmbrOfRanges; r++)
        {
            const VNAnimRange* pRange = &pAnim->pAnimRanges[r];
            out += (r ? " " : "") + std::to_string(pRange->firstFrame) + "-" + std::to_string(pRange->endFrame) + "/" +
                   std::to_string(pRange->divisor);
            for (int32 e = 0; e < pRange->nmbrOfEvents; e++)
            {
                const VNAnimEvent* pEvent = &pRange->pEvents[e];
                out += std::string(" {") + pEvent->pName + " " + std::to_string(pEvent->firstFrame) + "-" +
                       std::to_string(pEvent->lastFrame) + "}";
            }
        }
        out += "]";
    }
    return out;
}

class VNAnimScriptTest : public AnimationScratchTest
{
  protected:
    // An animation of `frames` frames whose node's x is the frame.
    void StartWithAnimation(int32 frames)
    {
        // The file has to exist before Start, and Start has to run before Create. Callers assert
        // that pAnimation is not NULL, because PosedX follows it unchecked.
        Write("frames.anm", AnimationScratch_FrameRamp(frames));
        Start();
        pAnimation = Create("frames");
    }
    // Row 3 of the matrix holds the translation. With the ramp written above, node 0's x reads
    // back the frame that was posed, fractions included.
    float PosedX() { return pAnimation->GetNodeMatrix(0)->m[3][0]; }

    Animation* pAnimation = NULL;
};
} // namespace

TEST(VNAnimScriptSteps, AdvanceTable)
{
    // The step is half a frame divided by the divisor. A range ends when the frame would reach
    // endFrame: 10-13 stops on 12.5, since 13 is the end. Rebound treats its two ends differently:
    // on 0-2 the frame does reach 2 before it turns, while at the bottom it passes 0, shows -0.5
    // and turns there.
    struct Case
    {
        const char* what;
        AnimScriptAnimDesc anim;
        int32 updates;
        const char* trace; // after each Advance: the frame and the events reported
        // Loop counts when it returns to the first range: on 0-2 the fourth update would reach 2,
        // goes to 0 and makes this 1. Rebound counts only the turn at the bottom, so the two-range
        // case, which has come back to frame 0 but not gone below it, still has 0.
        int32 loopCount;
        bool bStopped; // step 0 at the end: the move has ended
    } cases[] = {
        {"half a frame per update; the range is left when the frame would reach its end",
         {"a", VNANIM_CYCLE_STOP, {{10, 13, 1, {}}}},
         7,
         "10.5 11 11.5 12 12.5 12.5 12.5",
         0,
         true},
        {"a range of one frame is left at once",
         {"a", VNANIM_CYCLE_STOP, {{12, 12, 1, {}}, {30, 31, 1, {}}}},
         3,
         "30 30.5 30.5",
         0,
         true},
        {"divisor 3: a sixth of a frame per update",
         {"a", VNANIM_CYCLE_STOP, {{12, 30, 3, {}}}},
         6,
         "12.17 12.33 12.5 12.67 12.83 13",
         0,
         false},
        {"divisor 0 plays as 1", {"a", VNANIM_CYCLE_STOP, {{0, 9, 0, {}}}}, 2, "0.5 1", 0, false},
        {"loop: back to the first range's start",
         {"a", VNANIM_CYCLE_LOOP, {{0, 2, 1, {}}}},
         6,
         "0.5 1 1.5 0 0.5 1",
         1,
         false},
        {"rebound: turns at either end, counted at the lower",
         {"a", VNANIM_CYCLE_REBOUND, {{0, 2, 1, {}}}},
         10,
         "0.5 1 1.5 2 1.5 1 0.5 0 -0.5 0",
         1,
         false},
        {"ranges play in turn",
         {"a", VNANIM_CYCLE_STOP, {{0, 1, 1, {}}, {10, 11, 1, {}}}},
         4,
         "0.5 10 10.5 10.5",
         0,
         true},
        {"stepping back enters the previous range at its first frame, forwards",
         {"a", VNANIM_CYCLE_REBOUND, {{0, 1, 1, {}}, {10, 11, 1, {}}}},
         9,
         "0.5 10 10.5 11 10.5 10 0 0.5 10",
         0,
         false},
        {"a negative divisor plays backwards",
         {"a", VNANIM_CYCLE_REBOUND, {{10, 12, -1, {}}}},
         7,
         "9.5 10 10.5 11 11.5 12 11.5",
         1,
         false},
        {"no ranges: stands still", {"a", VNANIM_CYCLE_LOOP, {}}, 2, "0 0", 0, true},
        // The first frame is where the anim starts, not a change of frame: its events do not fire.
        {"a one-frame event once, a three-frame one three times",
         {"a",
          VNANIM_CYCLE_STOP,
          {{10, 17, 1, {{"first", 10, 10}, {"tap", 12, 12}, {"glide", 14, 16}, {"both", 14, 14}}}}},
         14,
         "10.5 11 11.5 12[tap] 12.5 13 13.5 14[glide both] 14.5 15[glide] 15.5 16[glide] 16.5 16.5",
         0,
         true},
        {"rebound: an event fires again through another whole frame, and on the end frame",
         {"a", VNANIM_CYCLE_REBOUND, {{10, 14, 1, {{"turn", 13, 13}, {"end", 14, 14}}}}},
         11,
         "10.5 11 11.5 12 12.5 13[turn] 13.5 14[end] 13.5[turn] 13 12.5",
         0,
         false},
        {"stop: an event on the end frame never fires",
         {"a", VNANIM_CYCLE_STOP, {{12, 14, 1, {{"end", 14, 14}}}}},
         5,
         "12.5 13 13.5 13.5 13.5",
         0,
         true},
        {"only the current range's events",
         {"a", VNANIM_CYCLE_STOP, {{0, 1, 1, {{"x", 10, 10}}}, {10, 12, 1, {}}}},
         3,
         "0.5 10 10.5",
         0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The script keeps the pointer given to SetAnim, so held has to outlive it. Both are made
        // anew for each case, so no frame, step or count carries over.
        HeldAnim held(c.anim);
        VNAnimScript script = ClearedScript();
        script.SetAnim(&held.anim);
        // The cleared script holds 0 here, so -1 shows that SetAnim itself reset the field.
        EXPECT_EQ(script.lastWholeFrame, -1);
        EXPECT_EQ(Trace(&script, c.updates), c.trace);
        EXPECT_EQ(script.loopCount, c.loopCount);
        // A step of 0 alone does not count as ended: a tween still under way would go on moving
        // the pose. An anim without ranges satisfies both conditions from the start.
        EXPECT_EQ(script.step == 0.0f && script.tweenUpdates == 0, c.bStopped);
    }
}

TEST_F(VNAnimScriptTest, ApplyPosesTheAnimationAndBlendsIntoTheTweenAnim)
{
    StartWithAnimation(40);
    ASSERT_NE(pAnimation, nullptr);
    HeldAnim walk({"walk", VNANIM_CYCLE_LOOP, {{10, 20, 1, {}}}});
    HeldAnim spin({"spin", VNANIM_CYCLE_STOP, {{30, 35, 1, {}}}});
    VNAnimScript script = ClearedScript();
    script.SetAnim(&walk.anim);
    // Applied before any Advance, the pose is the anim's first frame itself.
    script.ApplyToAnimation(pAnimation);
    EXPECT_EQ(PosedX(), 10);
    script.Advance();
    script.ApplyToAnimation(pAnimation);
    EXPECT_EQ(PosedX(), 10.5f);

    // Over 4 updates the pose moves by 1/4, 1/3, 1/2 and 1/1 of the way to the tween anim's first frame.
    script.TweenAnim(&spin.anim, 4);
    // TweenAnim picks the target frame at once: the first frame of spin's first range.
    EXPECT_EQ(script.tweenFrame, 30);
    // The growing fractions give equal steps. The distance is 30 - 10.5 = 19.5, and a quarter of
    // it is 4.875, which gives 15.375. A third of the remaining 14.625 is again 4.875, and so on
    // through 20.25 and 25.125 to 30.
    const float posed[4] = {10.5f + 19.5f / 4, 10.5f + 19.5f / 2, 10.5f + 19.5f * 3 / 4, 30};
    for (int32 i = 0; i < 4; i++)
    {
        script.Advance();
        script.ApplyToAnimation(pAnimation);
        EXPECT_FLOAT_EQ(PosedX(), posed[i]) << "update " << i;
        // The old anim stays current while the blend runs. The tween anim takes its place only in
        // the fourth and last update.
        EXPECT_EQ(script.pCurrentAnim, i < 3 ? &walk.anim : &spin.anim) << "update " << i;
    }
    EXPECT_EQ(PosedX(), 30.0f);
    // After the blend the script looks as if SetAnim had just been called for spin: no tween left,
    // the frame at the range's start and lastWholeFrame at -1.
    EXPECT_EQ(script.tweenUpdates, 0);
    EXPECT_EQ(script.pTweenAnim, nullptr);
    EXPECT_EQ(script.currentFrame, 30);
    EXPECT_EQ(script.lastWholeFrame, -1);
}

TEST_F(VNAnimScriptTest, FramesHandedToTheAnimationAreClamped)
{
    // 21 frames are numbered 0 to 20, so 20 is the highest frame that can be posed.
    StartWithAnimation(21);
    ASSERT_NE(pAnimation, nullptr);
    struct Case
    {
        const char* what;
        AnimScriptAnimDesc anim;
        int32 updates;
        // The clamp applies only to the frame handed to the animation. In the second case six
        // updates from 18 bring the script to 21, its turning point, while the pose stays at 20.
        // Were the script's own frame clamped as well, it would not reach the end of its range.
        float frame; // the script's own frame then
        float posedX;
    } cases[] = {
        {"below frame 0 at a rebound", {"a", VNANIM_CYCLE_REBOUND, {{0, 2, 1, {}}}}, 9, -0.5f, 0},
        {"past the last frame at a rebound", {"a", VNANIM_CYCLE_REBOUND, {{18, 21, 1, {}}}}, 6, 21, 20},
        {"past the last frame while playing", {"a", VNANIM_CYCLE_STOP, {{19, 30, 1, {}}}}, 4, 21, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeldAnim held(c.anim);
        VNAnimScript script = ClearedScript();
        script.SetAnim(&held.anim);
        for (int32 i = 0; i < c.updates; i++)
        {
            script.Advance();
            script.ApplyToAnimation(pAnimation);
        }
        EXPECT_EQ(script.currentFrame, c.frame);
        EXPECT_EQ(PosedX(), c.posedX);
    }
}

TEST_F(VNAnimScriptTest, BadParseTable)
{
    // The expected blocks follow a few rules. Total frames is the sum of endFrame minus
    // firstFrame, whatever the divisor: 0-4 and 10-12 give 6. An event has to fit wholly inside
    // one range, so 8-12 joins neither 0-10 nor 10-20. Event and anim names share one set that
    // ignores case, which is why [SPARKLE] comes out as Sparkle.
    struct Case
    {
        const char* what;
        const char* text;
        const char* block;
    } cases[] = {
        {"a section, its cycle, a range with a divisor and an event",
         "[walk]\r\ncycle = loop\r\n10-20,2\r\nevent = step, 12-14\r\n",
         "mesh=(none) skeleton=(none) | walk loop 10 [10-20/2 {step 12-14}]"},
        {"a name line opens a section; a range's divisor defaults to 1", "name walk\n10-20\n",
         "mesh=(none) skeleton=(none) | walk stop 10 [10-20/1]"},
        {"an anim key; a range of one number ends where it starts", "anim = jump\n12\n",
         "mesh=(none) skeleton=(none) | jump stop 0 [12-12/1]"},
        {"an event joins the first range that holds it; others are dropped",
         "[a]\n0-10\n10-20\nevent = e, 15\nevent = across, 8-12\nevent = far, 25\n",
         "mesh=(none) skeleton=(none) | a stop 20 [0-10/1 10-20/1 {e 15-15}]"},
        {"an event before the next range may belong to an earlier one", "[a]\n0-10\n20-30\nevent = e, 5\n",
         "mesh=(none) skeleton=(none) | a stop 20 [0-10/1 {e 5-5} 20-30/1]"},
        {"an event without frames is ignored", "[a]\n0-10\nevent = e\nevent\n",
         "mesh=(none) skeleton=(none) | a stop 10 [0-10/1]"},
        {"mesh and skeleton keep only their own extension", "mesh = skater.mdl\nskeleton = skater.anm\n[a]\n",
         "mesh=skater.mdl skeleton=skater.anm | a stop 0 []"},
        {"other extensions are dropped from the last dot", "mesh = a.b.obj\nskeleton = skater.mdl\n",
         "mesh=a.b skeleton=skater"},
        {"a name is kept once, in its first spelling", "[a]\n0-10\nevent = Sparkle, 2\nevent = sparkle, 3\n[SPARKLE]\n",
         "mesh=(none) skeleton=(none) | a stop 10 [0-10/1 {Sparkle 2-2} {Sparkle 3-3}] | Sparkle stop 0 []"},
        {"comments and other keys are passed over", "// a script\n[a] // the first\nspeed = 3\n0-4 // a range\n",
         "mesh=(none) skeleton=(none) | a stop 4 [0-4/1]"},
        {"a range on the section's own line", "[a] 0-4\n", "mesh=(none) skeleton=(none) | a stop 4 [0-4/1]"},
        {"cycles", "[a]\ncycle = rebound\n[b]\ncycle = Loop\ncycle = stop\n",
         "mesh=(none) skeleton=(none) | a rebound 0 [] | b stop 0 []"},
        {"an anim without ranges has none of the next anim's", "[still]\n[walk]\n0-4\n",
         "mesh=(none) skeleton=(none) | still stop 0 [] | walk stop 4 [0-4/1]"},
        {"total frames add up over the ranges", "[a]\n0-4,3\n10-12,0\n",
         "mesh=(none) skeleton=(none) | a stop 6 [0-4/3 10-12/0]"},
    };
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Bound scripts are shared by name, so each case needs a file name of its own; a second
        // bind of the same name would give back the earlier block. The index makes parse0, parse1
        // and so on.
        std::string name = "parse" + std::to_string(&c - cases);
        scratch.Write(name + ".bad", std::string(c.text));
        // Runs again for every case, after the write and before the bind, because the file did not
        // exist at the first Start.
        scratch.Start();
        VNAnimScript* pScript = Bind(name.c_str());
        ASSERT_NE(pScript->pScript, nullptr);
        EXPECT_EQ(Describe(pScript->pScript->pData), c.block);
    }
}

TEST_F(VNAnimScriptTest, BadFatalFilesTable)
{
    // The "Internal Error" case shows a rule of order: once the second range has taken the event
    // at 25, the first range can take no more, so the event at 5 is fatal. The same event is
    // accepted in BadParseTable, where the later range has no events yet.
    struct Case
    {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"a range before any anim", "0-4\n[a]\n", "A range was found before an anim keyword in fatal.bad"},
        {"an event before any anim", "event = e, 1\n[a]\n", "An event was found before an anim keyword"},
        {"a cycle before any anim", "cycle = loop\n", "A cycle was found before an anim keyword"},
        {"an unknown cycle", "[a]\ncycle = bounce\n", "Warning: unknown cycle type: bounce"},
        {"an earlier range's event after the next range's", "[a]\n0-10\n20-30\nevent = x, 25\nevent = e, 5\n",
         "Internal Error"},
        {"a malformed section line, named by the reader", "[a\n", "File fatal.bad, Malformed secton name, line 0"},
    };
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One file name serves all cases: Init runs in the child process, so no script named fatal
        // is ever bound in this one.
        scratch.Write("fatal.bad", std::string(c.text));
        scratch.Start();
        VNAnimScript script;
        EXPECT_EXIT(script.Init("fatal"), ::testing::ExitedWithCode(1), c.message);
    }
    VNAnimScript script;
    EXPECT_EXIT(script.Init("nothere"), ::testing::ExitedWithCode(1),
                "Neither nothere.was nor nothere.bad in contents");
    // The name is used whole, however long: it is not cut to fit the record.
    std::string longName(40, 'n');
    // The pattern asks for all 40 letters between "Neither " and ".was", so a shortened name would
    // not match.
    EXPECT_EXIT(script.Init(longName.c_str()), ::testing::ExitedWithCode(1), "Neither n{40}\\.was nor n{40}\\.bad");
}

namespace
{
AnimScriptDesc SampleScript()
{
    // One anim for each thing the two file forms have to agree on: a loop with events, an anim
    // without ranges, a rebound over three ranges with divisors 2, 0 and 1, and a second anim
    // whose name differs from the first only in case. The event name Sparkle also comes in two
    // spellings.
    AnimScriptDesc script;
    script.mesh = "act_01_solvie.mdl";
    script.skeleton = "act_01_solvie.anm";
    script.anims = {
        {"idle_01", VNANIM_CYCLE_LOOP, {{0, 40, 1, {{"footscrape_L", 10, 10}, {"Sparkle", 20, 22}}}}},
        {"still", VNANIM_CYCLE_STOP, {}},
        {"spin", VNANIM_CYCLE_REBOUND, {{40, 60, 2, {{"sparkle", 45, 45}}}, {60, 61, 0, {}}, {70, 80, 1, {}}}},
        {"IDLE_01", VNANIM_CYCLE_STOP, {{1, 2, 1, {}}}},
    };
    return script;
}
} // namespace

TEST_F(VNAnimScriptTest, WasAndBadOfOneScriptGiveTheSameBlock)
{
    AnimScriptDesc desc = SampleScript();
    std::vector<uint8_t> was = AnimScriptWriter_Was(desc);
    scratch.Write("prebuilt.was", was);
    scratch.Write("text.bad", AnimScriptWriter_Bad(desc));
    Start();
    VNAnimScript* pWas = Bind("prebuilt");
    VNAnimScript* pBad = Bind("text");
    ASSERT_NE(pWas->pScript, nullptr);
    ASSERT_NE(pBad->pScript, nullptr);
    // Describe prints names as they are stored, so this also requires the .was form to use the
    // first spelling for "sparkle" and "IDLE_01", as the text reader does.
    EXPECT_EQ(Describe(pWas->pScript->pData), Describe(pBad->pScript->pData));
    // The block in memory is exactly as large as the .was file, and the one built from text has
    // the same size. A change to the record layout has to keep the writer, the file and the block
    // in step.
    EXPECT_EQ(pWas->pScript->dataSize, (int32)was.size());
    EXPECT_EQ(pBad->pScript->dataSize, pWas->pScript->dataSize);
    EXPECT_EQ(pBad->pScript->pData->nmbrOfAnims, 4);
    for (VNAnimScript* pScript : {pWas, pBad})
    {
        // The first of two anims of one name is found; the anim without ranges stands still.
        VNAnim* pIdle = pScript->GetAnim("Idle_01");
        ASSERT_NE(pIdle, nullptr);
        EXPECT_EQ(pIdle, &pScript->pScript->pData->GetAnims()[0]);
        VNAnim* pStill = pScript->GetAnim("still");
        ASSERT_NE(pStill, nullptr);
        EXPECT_EQ(pStill->pAnimRanges, nullptr);
        pScript->SetAnim(pStill);
        pScript->Advance();
        EXPECT_EQ(pScript->currentFrame, 0);
        EXPECT_EQ(pScript->step, 0);
        EXPECT_EQ(pScript->GetEvent(0), nullptr);
    }

    // Both forms present: the prebuilt one is read.
    AnimScriptDesc other = desc;
    // Only the first anim is renamed. The text form still has IDLE_01 as its fourth anim, so it is
    // the failed lookup of from_text that tells which file was read.
    other.anims[0].name = "from_text";
    scratch.Write("both.was", was);
    scratch.Write("both.bad", AnimScriptWriter_Bad(other));
    scratch.Start();
    VNAnimScript* pBoth = Bind("both");
    ASSERT_NE(pBoth->pScript, nullptr);
    EXPECT_NE(pBoth->GetAnim("idle_01"), nullptr);
    EXPECT_EQ(pBoth->GetAnim("from_text"), nullptr);
}

TEST_F(VNAnimScriptTest, WasMalformedFilesTable)
{
    AnimScriptDesc desc = SampleScript();
    const std::vector<uint8_t> good = AnimScriptWriter_Was(desc);
    // The helpers copy bytes with memcpy because a position in the byte vector need not be aligned
    // for a 32-bit or 16-bit access.
    auto get32 = [](const std::vector<uint8_t>& b, size_t at)
    {
        uint32 value;
        std::memcpy(&value, &b[at], 4);
        return value;
    };
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32 value) { std::memcpy(&b[at], &value, 4); };
    auto put16 = [](std::vector<uint8_t>& b, size_t at, int16 value) { std::memcpy(&b[at], &value, 2); };
    const uint32 size = (uint32)good.size();
    // The anim records follow the file header directly, so record a starts at the header's size
    // plus a times the record's size.
    auto animAt = [](int32 a) { return (uint32)(sizeof(WasFileHeader) + (size_t)a * sizeof(WasFileAnim)); };
    // Where spin's range records start in the file, read from its anim record. The cases below use
    // it to damage spin's first range and to point anim 3 at ranges that anim 2 already owns.
    const uint32 spinRanges = get32(good, animAt(2) + offsetof(WasFileAnim, rangesOffset));

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    } cases[] = {
        {"too short", [](std::vector<uint8_t>& b) { b.resize(12); }, "bad.was: the file is too short"},
        {"more anims than the file holds", [&](std::vector<uint8_t>& b) { put16(b, 8, 4000); },
         "anim table: 4000 records"},
        {"a name outside the file", [&](std::vector<uint8_t>& b) { put32(b, animAt(1), size); }, "anim 1: the name at"},
        {"a name not ended in the file",
         [&](std::vector<uint8_t>& b)
         {
             b.back() = 'x';
             b[b.size() - 2] = 'x';
             // The name starts at the last two bytes, both overwritten with x, so its start lies
             // inside the file but no terminating zero follows.
             put32(b, 0, size - 2);
         },
         "mesh name: the name at"},
        {"ranges outside the file", [&](std::vector<uint8_t>& b) { put32(b, animAt(2) + 12, size - 16); },
         "anim 2 ranges: 3 records"},
        {"events outside the file", [&](std::vector<uint8_t>& b) { put32(b, spinRanges + 8, size - 4); },
         "anim 2 range 0 events: 1 records"},
        {"two anims share their ranges", [&](std::vector<uint8_t>& b) { put32(b, animAt(3) + 12, spinRanges); },
         "overlaps one read before"},
    };
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case damages a fresh copy, so one kind of damage cannot hide another. The name
        // bad.was can be used again, as the script is only read in the child process.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        scratch.Write("bad.was", bytes);
        scratch.Start();
        VNAnimScript script;
        EXPECT_EXIT(script.Init("bad"), ::testing::ExitedWithCode(1), c.message);
    }

    // Range counts of 0 and -1: the anim stands still and reads nothing.
    for (int16 count : {0, -1})
    {
        SCOPED_TRACE(count);
        std::vector<uint8_t> bytes = good;
        put16(bytes, animAt(0) + offsetof(WasFileAnim, nmbrOfRanges), count);
        // The ranges offset points 1000 bytes past the end of the file. That the file still loads
        // shows the offset is not followed when the count is 0 or negative.
        put32(bytes, animAt(0) + offsetof(WasFileAnim, rangesOffset), size + 1000);
        std::string name = "still" + std::to_string(-count);
        scratch.Write(name + ".was", bytes);
        scratch.Start();
        VNAnimScript* pScript = Bind(name.c_str());
        ASSERT_NE(pScript->pScript, nullptr);
        VNAnim* pAnim = pScript->GetAnim("idle_01");
        ASSERT_NE(pAnim, nullptr);
        EXPECT_EQ(pAnim->pAnimRanges, nullptr);
        pScript->SetAnim(pAnim);
        // Tweening to an anim without ranges has no first frame to aim at; the target frame is 0.
        pScript->TweenAnim(pAnim, 2);
        EXPECT_EQ(pScript->tweenFrame, 0);
        pScript->Advance();
        EXPECT_EQ(pScript->currentFrame, 0);
        EXPECT_EQ(pScript->GetEvent(0), nullptr);
    }
}

TEST_F(VNAnimScriptTest, ScriptsAreSharedByTheirWholeName)
{
    scratch.Write("walk.bad", std::string("[a]\n0-4\n"));
    scratch.Write("walk.alt.bad", std::string("[b]\n0-4\n"));
    Start();
    VNAnimScript* pFirst = Bind("walk");
    // Names are compared without regard to case, so this binds the data already loaded for walk.
    // "walk.alt" is a script of its own: the name is not cut at the dot.
    VNAnimScript* pSecond = Bind("WALK");
    VNAnimScript* pOther = Bind("walk.alt");
    ASSERT_NE(pFirst->pScript, nullptr);
    EXPECT_EQ(pFirst->pScript, pSecond->pScript);
    EXPECT_EQ(pFirst->pScript->useCount, 2);
    EXPECT_STREQ(pFirst->pScript->name, "walk");
    ASSERT_NE(pOther->pScript, nullptr);
    EXPECT_NE(pOther->pScript, pFirst->pScript);
    EXPECT_NE(pOther->GetAnim("b"), nullptr);
    EXPECT_EQ(VNAnimScript_GetNmbrOfScripts(), 2);
    // A bound instance starts cleared.
    EXPECT_EQ(pSecond->pCurrentAnim, nullptr);
    EXPECT_EQ(pSecond->lastWholeFrame, 0);

    VNAnimScriptData* pShared = pFirst->pScript;
    pFirst->Destroy();
    // Destroy gives up one use. The data stays in the pool while another instance uses it and goes
    // with the last one, so pShared must not be read after the second Destroy.
    EXPECT_EQ(pShared->useCount, 1);
    EXPECT_EQ(VNAnimScript_GetNmbrOfScripts(), 2);
    pSecond->Destroy();
    EXPECT_EQ(VNAnimScript_GetNmbrOfScripts(), 1);
}

TEST_F(VNAnimScriptTest, ThePoolHolds256Scripts)
{
    // The loop includes the limit itself, so one file more than the pool holds is written: s0 to
    // s256. The last one is kept for the failing Init, and its name is spelled out below, so it
    // has to follow a change of the limit.
    for (int32 i = 0; i <= VNANIMSCRIPT_MAX_SCRIPTS; i++)
        scratch.Write("s" + std::to_string(i) + ".bad", std::string("[a]\n0-4\n"));
    Start();
    for (int32 i = 0; i < VNANIMSCRIPT_MAX_SCRIPTS; i++)
        ASSERT_NE(Bind(("s" + std::to_string(i)).c_str())->pScript, nullptr) << i;
    VNAnimScript script;
    EXPECT_EXIT(script.Init("s256"), ::testing::ExitedWithCode(1), "list full");
    // A name already bound still shares.
    EXPECT_NE(Bind("S7")->pScript, nullptr);
}

TEST_F(VNAnimScriptTest, FatalChecksAndLookups)
{
    scratch.Write("moves.bad", std::string("[walk]\n0-4\n[Walk]\n5-9\n"));
    Start();
    VNAnimScript* pScript = Bind("moves");
    ASSERT_NE(pScript->pScript, nullptr);
    // Both anims have the same name apart from case, and the first one is found. An empty or
    // unknown name gives NULL, while a NULL name is fatal, as the table below checks.
    EXPECT_EQ(pScript->GetAnim("WALK"), &pScript->pScript->pData->GetAnims()[0]);
    EXPECT_EQ(pScript->GetAnim(""), nullptr);
    EXPECT_EQ(pScript->GetAnim("run"), nullptr);

    // GetAnim("run") returns NULL without complaint, so a misspelled name only becomes fatal when
    // the result reaches SetAnim or TweenAnim.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"Init without a name", [&] { pScript->Init(NULL); }, "VNAnimScript ::Init pFilename is NULL"},
        {"GetAnim without a name", [&] { pScript->GetAnim(NULL); }, "VNAnimScript::GetAnim\\(char\\*\\) passed a NULL"},
        {"SetAnim of a missing anim", [&] { pScript->SetAnim(pScript->GetAnim("run")); },
         "VNAnimScript::SetAnim passed a NULL"},
        {"TweenAnim of a missing anim", [&] { pScript->TweenAnim(pScript->GetAnim("run"), 30); },
         "VNAnimScript::TweenAnim passed a NULL"},
        {"no animation to pose", [&] { pScript->ApplyToAnimation(NULL); }, "pAnimation is NULL"},
        {"the module ended twice",
         [&]
         {
             // The first call succeeds and the second is the fatal one. Both run in the child
             // process, so the module is still up here for the cases that follow and for the end
             // of the test.
             VNAnimScript_DeinitModule();
             VNAnimScript_DeinitModule();
         },
         "not initialised"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), c.message);
    }
}
