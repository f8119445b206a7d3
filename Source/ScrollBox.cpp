/*
 * Runs a list in which the selection is moved and the window follows it. ScrollTo sets a target;
 * each Update then either moves the selection one row inside the window or, at the window's edge,
 * starts and advances a one-segment animation. With the target reached, Update turns to mouse
 * picking instead. The window's start is not stored: it is selected minus selectedRow, so those
 * two must change together.
 */
#include "ScrollBox.h"

#include "Assert.h"
#include "Heap.h"

#include <cstring>

void ScrollBox::Clear()
{
    std::memset(&desc, 0, sizeof(desc));
    direction = 0;
    stepTimer = 0.0f;
    selected = targetSelected = selectedRow = 0;
    selectionChanged = clicked = dragOutside = 0;
    pressPosition = Vector();
    segments = NULL;
}

// Clear drops the segment pointer without freeing it, so a list already in use needs Deinit first.
void ScrollBox::Init(const ScrollSystemDesc* pDesc)
{
    Clear();
    desc = *pDesc;
    CreateSegments(desc.firstSelected);
}

void ScrollBox::Deinit()
{
    if (segments)
        Heap_MemFree(segments);
    segments = NULL;
}

void ScrollBox::CreateSegments(int32 firstSelected)
{
    WARNING(segments == NULL, "Segments already allocated");
    if (segments)
        return;
    selected = targetSelected = firstSelected;
    int32 start = Scroll_WindowStart(&desc, firstSelected);
    // With 10 segments and 4 visible, selecting 8 starts the window at 6 and gives row 2.
    selectedRow = firstSelected - start;
    direction = 0;
    stepTimer = 0.0f;
    segments = Scroll_CreateSegments(&desc, selected, start, Scroll_Step(&desc));
}

void ScrollBox::ScrollTo(int32 index, bool bAnimated)
{
    if (!Scroll_CheckSegment(index, desc.segmentCount))
        return;
    if (bAnimated)
    {
        targetSelected = index;
        return;
    }
    // The segments are freed and allocated anew, so pointers obtained from GetSegment no longer
    // hold; an animated move still under way is dropped too.
    Deinit();
    desc.firstSelected = index;
    CreateSegments(index);
}

ScrollSegment* ScrollBox::GetSegment(int32 index)
{
    return &segments[index];
}

bool ScrollBox::IsSegmentVisible(int32 i, int32 sel)
{
    // With selection 8 in row 2 the window begins at 6, and 4 visible segments make it 6 to 9.
    int32 first = sel - selectedRow;
    return i >= 0 && i < desc.segmentCount && i >= first && i <= first + desc.visibleCount - 1;
}

int32 ScrollBox::HitTest(const float point[2])
{
    for (int32 i = 0; i < desc.segmentCount; i++)
        if (IsSegmentVisible(i, selected) && Scroll_Contains(&desc, &segments[i], point))
            return i;
    return -1;
}

static int32 ScrollBox_HitTest(void* pList, const float point[2])
{
    return ((ScrollBox*)pList)->HitTest(point);
}

void ScrollBox::Update(float dt)
{
    selectionChanged = 0;
    clicked = 0;
    if (selected != targetSelected)
    {
        if (direction != 0)
            Animate(dt);
        else
        {
            // One move never passes the target, so at most one of these two tests succeeds in an
            // update.
            if (selected < targetSelected)
                MoveSelection(SCROLL_FORWARD);
            if (selected > targetSelected)
                MoveSelection(SCROLL_BACK);
        }
        return;
    }
    if (!desc.mouseEnabled)
        return;
    int32 i = Scroll_Pick(&dragOutside, &pressPosition, ScrollBox_HitTest, this);
    if (i == -1)
        return;
    if (i != selected)
    {
        // The new layout may shift the window, since it is worked out afresh around the picked
        // segment.
        ScrollTo(i, false);
        selectionChanged = 1;
    }
    else
        clicked = 1;
}

void ScrollBox::MoveSelection(int32 type)
{
    int32 next = type == SCROLL_FORWARD ? selected + 1 : selected - 1;
    if (next < 0 || next >= desc.segmentCount || selected < 0 || selected >= desc.segmentCount)
        return;
    // The next segment is shown before the window moves, so that it is visible while it slides in.
    Scroll_ShowSegment(&segments[next], desc.selectedColour);
    Scroll_ShowSegment(&segments[selected], desc.unselectedColour);
    // The edge row is the last one going forward and the first one going back.
    int32 edge = type == SCROLL_FORWARD ? desc.visibleCount - 1 : 0;
    if (selectedRow == edge)
    {
        // The window scrolls first.
        direction = type;
        return;
    }
    selected = next;
    selectedRow += type == SCROLL_FORWARD ? 1 : -1;
    selectionChanged = 1;
}

// The selection number changes only when the step ends, while selectedRow stays at the edge. With
// 4 visible, going forward from 6 in row 3 ends at 7, still in row 3, and segment 3 is hidden.
void ScrollBox::Animate(float dt)
{
    float t = Scroll_AnimateSegments(&desc, segments, direction, &stepTimer, dt);
    if (t < 1.0f)
        return;
    int32 left;
    if (direction == SCROLL_FORWARD)
    {
        selected++;
        left = selected - desc.visibleCount;
    }
    else
    {
        selected--;
        left = selected + desc.visibleCount;
    }
    // In a short list the segment leaving the window may not exist.
    if (left >= 0 && left < desc.segmentCount)
        Scroll_HideSegment(&segments[left]);
    direction = 0;
    selectionChanged = 1;
}
