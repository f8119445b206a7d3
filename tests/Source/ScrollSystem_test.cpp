/*
 * Checks the scrolling list of the shell and the box built around its selection: which segments
 * are visible, where they stand, how a scroll runs over several updates, and how a mouse press
 * becomes a selection. Most tests describe a list with NameList, call Init, feed it updates of
 * SHELLTEST_DT, either directly or through Pick with the mouse, and call Deinit at the end.
 * Expected positions come from the first visible segment and the fixed step of 48. Expected
 * durations come from UpdatesOf, which counts updates with a timer of its own.
 */
#include "ScrollBox.h"
#include "ScrollSystem.h"
#include "ShellTestEnv.h"

#include <string>
#include <vector>

namespace
{
// The two colours differ in every channel but the last, so a segment drawn in the wrong one cannot
// match.
const float UNSELECTED[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float SELECTED[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// The name entry screen's list: a column of 235 x 32 segments, 16 apart, three shown.
ScrollSystemDesc NameList(int32 count, int32 firstSelected)
{
    // The empty braces zero each field that is not set below. The origin is the middle of the top
    // edge of the first visible segment: with a width of 235 it reaches from x 322.5 to 557.5, and
    // from y 165 to 197.
    ScrollSystemDesc desc = {};
    desc.origin = {440.0f, 165.0f, 0.0f, 0.0f};
    desc.segmentWidth = 235.0f;
    desc.segmentHeight = 32.0f;
    std::copy(UNSELECTED, UNSELECTED + 4, desc.unselectedColour);
    std::copy(SELECTED, SELECTED + 4, desc.selectedColour);
    desc.vertical = 1;
    desc.spacing = 16.0f;
    desc.visibleCount = 3;
    desc.scrollTime = 0.3f;
    desc.segmentCount = count;
    desc.firstSelected = firstSelected;
    desc.mouseEnabled = 1;
    return desc;
}

const float STEP = 48.0f; // 32 + 16

// The visible segments, in order.
template <class List> std::vector<int32> Shown(List& list)
{
    // Reads the flag of every segment rather than counting on from the first visible one, so a gap
    // or a stray segment shows up in the comparison.
    std::vector<int32> shown;
    for (int32 i = 0; i < list.desc.segmentCount; i++)
        if (list.segments[i].visible)
            shown.push_back(i);
    return shown;
}

bool Same(const float* a, const float* b)
{
    // Compares the four channels exactly, which works because colours are copied and never
    // calculated.
    return std::equal(a, a + 4, b);
}

// Updates that a step of `seconds` takes at one update step each.
int32 UpdatesOf(float seconds)
{
    // Adds up the time step by step instead of dividing, so rounding errors gather as they do in a
    // running timer. With steps of 0.1 and 0.25 seconds the timer reads 0.1, 0.2 and 0.3, which
    // makes 3 updates. The result is at least 1.
    float timer = 0.0f;
    int32 updates = 0;
    do
    {
        timer += SHELLTEST_DT;
        updates++;
    } while (timer / seconds < 1.0f);
    return updates;
}

class ScrollTest : public ShellTest
{
  protected:
    // The button state after the last Pick, which lets Pick tell a change from a button that stays
    // as it was.
    bool bHeld = false;

    // One update of the list with the cursor at (x, y) and the left button held or not.
    template <class List> void Pick(List& list, float x, float y, bool bDown)
    {
        GameInterface::GetMousePosition()[0] = x;
        GameInterface::GetMousePosition()[1] = y;
        // A button message is sent only when the state changes; otherwise the input is just
        // pumped. A held button thus counts as one long press and not as a new press in every
        // update.
        if (bDown != bHeld)
            LeftButton(bDown, (int)x, (int)y);
        else
            PumpInput();
        bHeld = bDown;
        list.Update(SHELLTEST_DT);
    }
    // Centre of a segment as it stands.
    static void Centre(const ScrollSegment* pSegment, float* pX, float* pY)
    {
        *pX = pSegment->position.x;
        *pY = pSegment->position.y + 16.0f;
    }
};
} // namespace

TEST_F(ScrollTest, TheWindowStartsWhereTheSelectionCanBeShown)
{
    // The expected windows follow one pattern: a selection among the first three leaves the window
    // at 0, and a later one starts the window at itself, but no later than count minus 3. With 10
    // segments and 4 selected it starts at 4; with 5 segments and 4 selected it is held back to 2.
    const struct
    {
        int32 count, firstSelected;
        std::vector<int32> window;
    } cases[] = {
        {5, 4, {2, 3, 4}},  {5, 1, {0, 1, 2}}, {5, 2, {0, 1, 2}}, {10, 4, {4, 5, 6}},
        {10, 9, {7, 8, 9}}, {3, 2, {0, 1, 2}}, {2, 1, {0, 1}},    {1, 0, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " segments, " + std::to_string(c.firstSelected) + " selected");
        ScrollSystemDesc desc = NameList(c.count, c.firstSelected);
        ScrollSystem list;
        list.Init(&desc);
        EXPECT_EQ(Shown(list), c.window);
        EXPECT_EQ(list.GetFirstVisible(), c.window[0]);
        EXPECT_EQ(list.GetSelected(), c.firstSelected);
        for (int32 i = 0; i < c.count; i++)
        {
            const ScrollSegment* pSegment = list.GetSegment(i);
            EXPECT_EQ(pSegment->position.x, 440.0f);
            // Hidden segments are placed too. With the window at 2, segment 0 stands at 165 - 2 *
            // 48 = 69, above the list.
            EXPECT_EQ(pSegment->position.y, 165.0f + (i - c.window[0]) * STEP) << i;
            // A segment outside the window has all channels at zero.
            const float none[4] = {0, 0, 0, 0};
            EXPECT_TRUE(Same(pSegment->colour, !pSegment->visible     ? none
                                               : i == c.firstSelected ? SELECTED
                                                                      : UNSELECTED))
                << i;
        }
        list.Deinit();
    }
}

TEST_F(ScrollTest, ScrollsAreBoundedByTheTargetWindow)
{
    // With 10 segments and three visible, the window can start anywhere from 0 to 7, so 7 steps
    // are allowed from either end and 8 are not. Lists of three or fewer cannot scroll at all.
    const struct
    {
        int32 count, firstSelected;
        int32 type, scrollCount;
        bool bCan;
    } cases[] = {
        {10, 9, SCROLL_FORWARD, 1, false}, {10, 0, SCROLL_BACK, 1, false}, {10, 0, SCROLL_FORWARD, 7, true},
        {10, 0, SCROLL_FORWARD, 8, false}, {10, 9, SCROLL_BACK, 7, true},  {10, 9, SCROLL_BACK, 8, false},
        {3, 0, SCROLL_FORWARD, 1, false},  {3, 2, SCROLL_BACK, 1, false},  {2, 1, SCROLL_FORWARD, 1, false},
        {2, 0, SCROLL_BACK, 1, false},
    };
    for (const auto& c : cases)
    {
        ScrollSystemDesc desc = NameList(c.count, c.firstSelected);
        ScrollSystem list;
        list.Init(&desc);
        EXPECT_EQ(list.CanScroll(c.type, c.scrollCount), c.bCan)
            << c.count << " " << c.firstSelected << " " << c.type << " " << c.scrollCount;
        list.Deinit();
    }
    // Requests made during an animation add up.
    ScrollSystemDesc desc = NameList(10, 0);
    ScrollSystem list;
    list.Init(&desc);
    // No update has run yet, so the window still starts at 0, but its target is 5. Two more steps
    // reach the last start, 7; three would pass it.
    list.Scroll(SCROLL_FORWARD, 5, true);
    EXPECT_TRUE(list.CanScroll(SCROLL_FORWARD, 2));
    EXPECT_FALSE(list.CanScroll(SCROLL_FORWARD, 3));
    list.Deinit();
}

TEST_F(ScrollTest, AnAnimatedScrollMovesOneStepAtATime)
{
    const struct
    {
        int32 type, count;
    } cases[] = {{SCROLL_FORWARD, 1}, {SCROLL_BACK, 3}};
    const int32 stepUpdates = UpdatesOf(0.3f);
    for (const auto& c : cases)
    {
        // Starts at the end that leaves room to scroll: window 0 for forward, window 7 for back.
        ScrollSystemDesc desc = NameList(10, c.type == SCROLL_FORWARD ? 0 : 9);
        ScrollSystem list;
        list.Init(&desc);
        int32 first = list.GetFirstVisible();
        std::vector<float> start;
        for (int32 i = 0; i < 10; i++)
            start.push_back(list.GetSegment(i)->position.y);
        list.Scroll(c.type, c.count, true);
        // Forward raises the first visible index and moves the segments up, so indices change with
        // the sign and positions against it.
        int32 sign = c.type == SCROLL_FORWARD ? 1 : -1;
        for (int32 step = 1; step <= c.count; step++)
        {
            for (int32 n = 1; n <= stepUpdates; n++)
            {
                // Asked before each update: the scroll must not report itself done until the last
                // update of the last step has run.
                EXPECT_FALSE(list.IsScrollDone());
                // A click while the window moves is ignored.
                float x, y;
                Centre(list.GetSegment(list.GetFirstVisible() + 1), &x, &y);
                // Odd updates press and even ones release, so complete clicks fall on the second
                // visible segment during the movement.
                Pick(list, x, y, n % 2 == 1);
                EXPECT_FALSE(list.HasSelectionChanged());
                EXPECT_FALSE(list.WasClicked());
                // The first visible index changes only in the last update of a step. Going back 3
                // from window 7, it stays at 7 through the first step and becomes 6 when that step
                // ends.
                int32 expectedFirst = first + sign * (n == stepUpdates ? step : step - 1);
                EXPECT_EQ(list.GetFirstVisible(), expectedFirst) << step << " " << n;
                // The window is one segment longer during a step.
                if (n < stepUpdates)
                {
                    // One segment is leaving while another comes in, so four are visible at once.
                    EXPECT_EQ((int32)Shown(list).size(), 4);
                }
            }
            // After each full step all segments, hidden ones included, have moved by 48 per step.
            // The tolerance covers the rounding of many small movements.
            for (int32 i = 0; i < 10; i++)
                EXPECT_NEAR(list.GetSegment(i)->position.y, start[i] - sign * step * STEP, 1e-3f) << i;
        }
        EXPECT_TRUE(list.IsScrollDone());
        EXPECT_EQ(list.direction, 0);
        EXPECT_EQ((int32)Shown(list).size(), 3);
        EXPECT_EQ(Shown(list)[0], first + sign * c.count);
        list.Deinit();
    }
}

TEST_F(ScrollTest, AnImmediateScrollMovesEverySegmentAtOnce)
{
    ScrollSystemDesc desc = NameList(10, 9);
    ScrollSystem list;
    list.Init(&desc);
    list.Scroll(SCROLL_BACK, 2, false);
    // The selection 9 put the window at 7; two steps back make it 5 with no update in between.
    EXPECT_EQ(list.GetFirstVisible(), 5);
    EXPECT_TRUE(list.IsScrollDone());
    EXPECT_EQ(Shown(list), (std::vector<int32>{5, 6, 7}));
    for (int32 i = 0; i < 10; i++)
        EXPECT_EQ(list.GetSegment(i)->position.y, 165.0f + (i - 5) * STEP) << i;
    // The selection is kept, though out of the window.
    EXPECT_EQ(list.GetSelected(), 9);
    // Segment 6 lies inside the window 5 to 7. Selecting it recolours it and sets the changed flag
    // but does not move the window, and the next update clears the flag.
    list.Select(6);
    EXPECT_TRUE(list.HasSelectionChanged());
    EXPECT_TRUE(Same(list.GetSegment(6)->colour, SELECTED));
    EXPECT_EQ(list.GetFirstVisible(), 5);
    list.Update(SHELLTEST_DT);
    EXPECT_FALSE(list.HasSelectionChanged());
    list.Deinit();
}

TEST_F(ScrollTest, ScrollsDuringAnAnimationEndWhereTheWindowSays)
{
    const int32 stepUpdates = UpdatesOf(0.3f);
    // In the third case the first request aims at 6, so the immediate step back counts from 6 and
    // ends at 5, although the window has not reached 6 yet.
    const struct
    {
        const char* what;
        int32 reverseAfter; // updates into the first step
        bool bImmediate;    // the second request is immediate
        int32 first;        // the window at the end
    } cases[] = {
        {"a reversal half-way through a step", stepUpdates / 2, false, 7},
        {"a reversal at a step's end", stepUpdates, false, 7},
        {"an immediate scroll back half-way: from the target", stepUpdates / 2, true, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScrollSystemDesc desc = NameList(10, 9); // the window at 7 to 9, the most it can go forward
        ScrollSystem list;
        list.Init(&desc);
        list.Scroll(SCROLL_BACK, 1, true);
        for (int32 n = 0; n < c.reverseAfter; n++)
            list.Update(SHELLTEST_DT);
        // Half-way through the step the first visible segment is still 7, where no forward scroll
        // would fit. It is allowed because the limit is measured from the target, 6.
        ASSERT_TRUE(list.CanScroll(SCROLL_FORWARD, 1));
        if (c.bImmediate)
            list.Scroll(SCROLL_BACK, 1, false);
        else
            list.Scroll(SCROLL_FORWARD, 1, true);
        // Four steps' worth of updates is more than any case needs, so a list that overshoots or
        // keeps moving is caught by the range checks here or by the final position.
        for (int32 n = 0; n < 4 * stepUpdates; n++)
        {
            list.Update(SHELLTEST_DT);
            ASSERT_GE(list.GetFirstVisible(), 0);
            ASSERT_LE(list.GetFirstVisible(), 7);
        }
        EXPECT_TRUE(list.IsScrollDone());
        EXPECT_EQ(list.GetFirstVisible(), c.first);
        EXPECT_EQ(Shown(list), (std::vector<int32>{c.first, c.first + 1, c.first + 2}));
        // A scroll broken off in the middle must leave no remainder: every segment ends on a whole
        // multiple of 48 from the origin.
        for (int32 i = 0; i < 10; i++)
            EXPECT_NEAR(list.GetSegment(i)->position.y, 165.0f + (i - c.first) * STEP, 1e-3f) << i;
        list.Deinit();
    }
}

TEST_F(ScrollTest, TheMousePicksTheSegmentAPressBeganAndEndedOn)
{
    // Segments 0 to 2 shown at y 165, 213 and 261; x from 322.5 to 557.5.
    const struct
    {
        const char* what;
        std::vector<std::vector<float>> steps; // x, y, held
        int32 selected;
        bool bChanged, bClicked;
    } cases[] = {
        {"a click on another segment", {{440, 230, 1}, {440, 230, 0}}, 1, true, false},
        {"a click on the selected one", {{440, 180, 1}, {440, 180, 0}}, 0, false, true},
        {"a press moved onto another segment",
         {{440, 180, 1}, {440, 230, 1}, {440, 280, 1}, {440, 280, 0}},
         2,
         true,
         false},
        {"a press that leaves every segment and comes back",
         {{440, 180, 1}, {440, 205, 1}, {440, 180, 1}, {440, 180, 0}},
         0,
         false,
         false},
        {"a press that starts outside", {{100, 180, 1}, {440, 230, 1}, {440, 230, 0}}, 0, false, false},
        {"a release on the edge of a segment", {{440, 213, 1}, {440, 213, 0}}, 0, false, false},
        {"a release beside the segment", {{557.5f, 230, 1}, {557.5f, 230, 0}}, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScrollSystemDesc desc = NameList(5, 0);
        ScrollSystem list;
        list.Init(&desc);
        for (const std::vector<float>& step : c.steps)
            Pick(list, step[0], step[1], step[2] != 0);
        // A press that slides from one segment to the next picks the one it is released on, but
        // touching a gap on the way cancels it. Changed and clicked exclude each other: clicked
        // means the segment was selected already.
        EXPECT_EQ(list.GetSelected(), c.selected);
        EXPECT_EQ(list.HasSelectionChanged(), c.bChanged);
        EXPECT_EQ(list.WasClicked(), c.bClicked);
        // The flags last one update.
        Pick(list, 0, 0, false);
        EXPECT_FALSE(list.HasSelectionChanged());
        EXPECT_FALSE(list.WasClicked());
        list.Deinit();
    }
    // Nothing is picked from a list without the mouse, nor below a list shorter than its window.
    ScrollSystemDesc desc = NameList(2, 0);
    // The same press and release at y 230 selected segment 1 in the first case above; here the
    // selection has to stay at 0.
    desc.mouseEnabled = 0;
    ScrollSystem list;
    list.Init(&desc);
    Pick(list, 440, 230, true);
    Pick(list, 440, 230, false);
    EXPECT_EQ(list.GetSelected(), 0);
    // At y 280 a third segment would stand, from 261 to 293, but this list has only two.
    const float below[2] = {440, 280};
    EXPECT_EQ(list.HitTest(below), -1);
    list.Deinit();
}

TEST_F(ScrollTest, AddingAndRemovingLaysTheListOutAgain)
{
    // Removing lowers the selection by one but not below 0, then the window is worked out anew.
    // From 6 segments with 5 selected, 5 remain with 4 selected, and the window starts at 2, the
    // last possible start.
    const struct
    {
        int32 count, selected;
        int32 selectedAfter;
        std::vector<int32> window;
    } cases[] = {{5, 0, 0, {0, 1, 2}}, {5, 3, 2, {0, 1, 2}}, {6, 5, 4, {2, 3, 4}}};
    for (const auto& c : cases)
    {
        ScrollSystemDesc desc = NameList(c.count, 0);
        ScrollSystem list;
        list.Init(&desc);
        // Select accepts a segment outside the window and leaves the window where it is; only the
        // removal lays the list out again.
        list.Select(c.selected);
        list.RemoveSegment();
        EXPECT_EQ(list.desc.segmentCount, c.count - 1);
        EXPECT_EQ(list.GetSelected(), c.selectedAfter);
        EXPECT_EQ(Shown(list), c.window);
        list.Deinit();
    }
    ScrollSystemDesc desc = NameList(3, 2);
    ScrollSystem list;
    list.Init(&desc);
    // The selection stays at 2, and the new segment 3 lies hidden below the window.
    list.AddSegment();
    EXPECT_EQ(list.desc.segmentCount, 4);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_EQ(Shown(list), (std::vector<int32>{0, 1, 2}));
    list.Deinit();
}

TEST_F(ScrollTest, AScrollBoxWindowFollowsItsSelection)
{
    ScrollSystemDesc desc = NameList(8, 0);
    // With a window of one segment, each change of the selection needs a scroll.
    desc.visibleCount = 1;
    ScrollBox box;
    box.Init(&desc);
    box.ScrollTo(3, false);
    EXPECT_EQ(box.selected, 3);
    EXPECT_EQ(Shown(box), (std::vector<int32>{3}));
    EXPECT_EQ(box.GetSegment(3)->position.y, desc.origin.y);
    EXPECT_TRUE(box.IsSegmentVisible(3, 3));
    EXPECT_FALSE(box.IsSegmentVisible(4, 3));

    // Two window steps, each a step long, with the selection changing at the end of each.
    box.ScrollTo(5, true);
    const int32 stepUpdates = UpdatesOf(0.3f);
    std::vector<int32> changedAt;
    // The two changes are expected at stepUpdates + 1 and at twice that, so each box step takes
    // one update more than a step of the plain list. The five extra updates would reveal a third
    // change.
    for (int32 n = 1; n <= 2 * (stepUpdates + 1) + 5; n++)
    {
        box.Update(SHELLTEST_DT);
        if (box.selectionChanged)
            changedAt.push_back(n);
    }
    EXPECT_EQ(changedAt, (std::vector<int32>{stepUpdates + 1, 2 * (stepUpdates + 1)}));
    EXPECT_EQ(box.selected, 5);
    EXPECT_EQ(Shown(box), (std::vector<int32>{5}));
    EXPECT_NEAR(box.GetSegment(5)->position.y, desc.origin.y, 1e-3f);
    EXPECT_TRUE(Same(box.GetSegment(5)->colour, SELECTED));
    box.Deinit();

    // Within its window the selection moves one segment an update, without scrolling.
    desc.visibleCount = 3;
    // The same box is used again, which is possible because Deinit ended its first use.
    box.Init(&desc);
    box.ScrollTo(2, true);
    box.Update(SHELLTEST_DT);
    EXPECT_EQ(box.selected, 1);
    EXPECT_TRUE(box.selectionChanged);
    box.Update(SHELLTEST_DT);
    EXPECT_EQ(box.selected, 2);
    EXPECT_EQ(box.selectedRow, 2);
    // Segment 0 is still at the origin, so the selection went from 0 to 2 without moving the
    // window.
    EXPECT_EQ(box.GetSegment(0)->position.y, desc.origin.y);
    EXPECT_TRUE(Same(box.GetSegment(2)->colour, SELECTED));
    EXPECT_TRUE(Same(box.GetSegment(1)->colour, UNSELECTED));
    // A click on another visible segment lays the list out around it.
    Pick(box, 440, 170, true);
    // y 170 lies in segment 0, which reaches from 165 to 197, so the release there selects it.
    Pick(box, 440, 170, false);
    EXPECT_EQ(box.selected, 0);
    EXPECT_TRUE(box.selectionChanged);
    box.Deinit();
}

using ScrollDeathTest = ScrollTest;

TEST_F(ScrollDeathTest, OutOfRangeRequestsAreReported)
{
    ScrollSystemDesc desc = NameList(5, 0);
    // Static, because the lambdas below have no captures and can only name objects with static
    // storage.
    static ScrollSystem list;
    static ScrollBox box;
    list.Init(&desc);
    box.Init(&desc);
    // Both objects hold 5 segments with the window at 0. That puts indices 5 and -1 just outside
    // the range, leaves no room to scroll back, and makes a second CreateSegments call an error.
    const struct
    {
        void (*run)();
        const char* message;
    } cases[] = {
        {[] { list.Select(5); }, "Segment out of range"},
        {[] { list.Select(-1); }, "Segment out of range"},
        {[] { list.GetSegment(5); }, "Segment out of range"},
        {[] { list.Scroll(3, 1, true); }, "Invalid scroll type passed"},
        {[] { list.Scroll(SCROLL_BACK, 1, false); },
         "Requested scroll cannot be processed. Segment Count passed is out of range."},
        {[] { list.CreateSegments(0); }, "Segments already allocated"},
        {[] { box.ScrollTo(5, true); }, "Segment out of range"},
        {[] { box.ScrollTo(-1, false); }, "Segment out of range"},
    };
    // Each request runs in a child process, so both lists remain intact for the next case and for
    // Deinit. A request that returned normally would fail the test, because the child has to exit
    // with code 1.
    for (const auto& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    list.Deinit();
    box.Deinit();
}
