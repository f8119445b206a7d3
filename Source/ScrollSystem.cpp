/*
 * Holds the layout, animation and mouse picking that both kinds of list use, and the list whose
 * window moves independently of its selection. Every segment in the list has a position, also
 * those outside the window; the window only decides which are visible. A scroll request changes
 * targetFirstVisible, and Update then brings firstVisible toward it one animated step at a time,
 * taking mouse input only once no step is left. A stepTimer of 0 means that no step is under way,
 * and several functions rely on this.
 */
#include "ScrollSystem.h"

#include "Assert.h"
#include "GameInterface.h"
#include "Heap.h"
#include "Input.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Pieces both lists use

bool Scroll_CheckSegment(int32 index, int32 count)
{
    bool bValid = index >= 0 && index < count;
    WARNING(bValid, "Segment out of range");
    return bValid;
}

static float Scroll_Size(const ScrollSystemDesc* pDesc)
{
    return pDesc->vertical ? pDesc->segmentHeight : pDesc->segmentWidth;
}

float Scroll_Step(const ScrollSystemDesc* pDesc)
{
    return Scroll_Size(pDesc) + pDesc->spacing;
}

// With 10 segments and 4 visible the last possible start is 6: selecting 2 gives 0, selecting 5
// gives 5 and selecting 8 gives 6. A list shorter than its window starts at 0.
int32 Scroll_WindowStart(const ScrollSystemDesc* pDesc, int32 selected)
{
    int32 last = pDesc->segmentCount - pDesc->visibleCount;
    if (selected < pDesc->visibleCount)
        return 0;
    if (selected > last)
        return last > 0 ? last : 0;
    return selected;
}

// Returns a pointer to the coordinate along the list, so the same code moves rows and columns.
static float* Scroll_Axis(const ScrollSystemDesc* pDesc, Vector* pVector)
{
    return pDesc->vertical ? &pVector->y : &pVector->x;
}

void Scroll_ShowSegment(ScrollSegment* pSegment, const float colour[4])
{
    pSegment->visible = 1;
    std::memcpy(pSegment->colour, colour, sizeof(pSegment->colour));
}

void Scroll_HideSegment(ScrollSegment* pSegment)
{
    pSegment->visible = 0;
    std::memset(pSegment->colour, 0, sizeof(pSegment->colour));
}

void Scroll_SetWindow(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 selected, int32 start, int32 count)
{
    // Going through the existing segments rather than the window lets a window reach past either
    // end of the list without touching memory outside the array.
    for (int32 i = 0; i < pDesc->segmentCount; i++)
    {
        if (i >= start && i < start + count)
            Scroll_ShowSegment(&segments[i], i == selected ? pDesc->selectedColour : pDesc->unselectedColour);
        else
            Scroll_HideSegment(&segments[i]);
    }
}

void Scroll_PlaceAtRest(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 selected, int32 start, float step)
{
    for (int32 i = 0; i < pDesc->segmentCount; i++)
    {
        // Segments before the window get negative offsets: with start 2 and step 20, segment 0
        // lies 40 before the origin and segment 2 on it.
        segments[i].position = pDesc->origin;
        *Scroll_Axis(pDesc, &segments[i].position) += (float)(i - start) * step;
    }
    Scroll_SetWindow(pDesc, segments, selected, start, pDesc->visibleCount);
}

// The caller owns the block and gives it back with Heap_MemFree. Clearing it first leaves the
// animation positions at zero until a step sets them.
ScrollSegment* Scroll_CreateSegments(const ScrollSystemDesc* pDesc, int32 selected, int32 start, float step)
{
    ScrollSegment* segments = (ScrollSegment*)Heap_MemAlloc(sizeof(ScrollSegment) * (size_t)pDesc->segmentCount);
    std::memset(segments, 0, sizeof(ScrollSegment) * (size_t)pDesc->segmentCount);
    Scroll_PlaceAtRest(pDesc, segments, selected, start, step);
    return segments;
}

bool Scroll_Contains(const ScrollSystemDesc* pDesc, const ScrollSegment* pSegment, const float point[2])
{
    // The position is the middle of the top edge: x 100 with width 40 covers 80 to 120, y 50 with
    // height 20 covers 50 to 70. Points exactly on an edge are outside, so touching segments never
    // both match.
    const Vector& p = pSegment->position;
    float halfWidth = pDesc->segmentWidth / 2.0f;
    return p.x - halfWidth < point[0] && point[0] < p.x + halfWidth && p.y < point[1] &&
           point[1] < p.y + pDesc->segmentHeight;
}

float Scroll_AnimateSegments(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 direction, float* pStepTimer,
                             float dt)
{
    // Must be read before dt is added, as the timer at 0 is what marks a new step.
    bool bFirstUpdate = *pStepTimer == 0.0f;
    *pStepTimer += dt;
    // With a scrollTime of 0.25 and updates of 0.1, t runs 0.4, 0.8 and then 1.2, which is cut to
    // 1. The time left over is not carried into the next step.
    float t = *pStepTimer / pDesc->scrollTime;
    // (also a step of no time)
    if (!(t < 1.0f))
    {
        t = 1.0f;
        *pStepTimer = 0.0f;
    }
    // Moving the window forward moves the segments backward along the axis.
    float step = direction == SCROLL_FORWARD ? -Scroll_Step(pDesc) : Scroll_Step(pDesc);
    for (int32 i = 0; i < pDesc->segmentCount; i++)
    {
        ScrollSegment* pSegment = &segments[i];
        if (bFirstUpdate)
        {
            pSegment->fromPosition = pSegment->toPosition = pSegment->position;
            *Scroll_Axis(pDesc, &pSegment->toPosition) += step;
        }
        // Working from the stored start and end, not from the last position, keeps rounding errors
        // from adding up over the step.
        pSegment->position.InterpolateLinear(&pSegment->fromPosition, &pSegment->toPosition, t);
    }
    return t;
}

int32 Scroll_Pick(uint8* pDragOutside, Vector* pPressPosition, Scroll_HitTestFn hitTest, void* pList)
{
    const float* cursor = GameInterface::GetMousePosition();
    // Once the held cursor has left the segments, dragOutside stays set until the release, so
    // coming back onto a segment does not count as a pick.
    if (Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT) >= 1 && !*pDragOutside)
    {
        if (hitTest(pList, cursor) != -1)
        {
            // Stored anew in each update while the button is held, so at release this is the last
            // held point.
            pPressPosition->x = cursor[0];
            pPressPosition->y = cursor[1];
            pPressPosition->z = cursor[2];
            pPressPosition->w = cursor[3];
        }
        else
            *pDragOutside = 1;
    }
    int32 releasedOn = -1;
    if (Input_Released(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT))
    {
        if (!*pDragOutside)
        {
            const float press[2] = {pPressPosition->x, pPressPosition->y};
            // Both points must hit the same segment; a release on the gap between segments gives
            // -1.
            int32 i = hitTest(pList, cursor);
            if (i != -1 && i == hitTest(pList, press))
                releasedOn = i;
        }
        *pDragOutside = 0;
    }
    return releasedOn;
}

// ---------------------------------------------------------------------------------------------------------------
// ScrollSystem

void ScrollSystem::Clear()
{
    std::memset(&desc, 0, sizeof(desc));
    direction = 0;
    stepTimer = 0.0f;
    selected = 0;
    firstVisible = targetFirstVisible = 0;
    selectionChanged = clicked = dragOutside = 0;
    pressPosition = Vector();
    segments = NULL;
}

// The descriptor is copied, so the caller's may go away afterwards. A list in use needs Deinit
// first, because Clear forgets the segment pointer without freeing it.
void ScrollSystem::Init(const ScrollSystemDesc* pDesc)
{
    Clear();
    desc = *pDesc;
    CreateSegments(desc.firstSelected);
}

void ScrollSystem::Deinit()
{
    if (segments)
        Heap_MemFree(segments);
    segments = NULL;
}

// The layout takes the whole-number part of the segment's size (scrolling takes the whole size).
static float ScrollSystem_LayoutStep(const ScrollSystemDesc* pDesc)
{
    // A height of 20.5 with spacing 2 lays the segments 22 apart, while Scroll_Step gives 22.5.
    return (float)(int32)(pDesc->vertical ? pDesc->segmentHeight : pDesc->segmentWidth) + pDesc->spacing;
}

void ScrollSystem::CreateSegments(int32 firstSelected)
{
    // Existing segments are kept and nothing changes, so callers that want a new layout call
    // Deinit first.
    WARNING(segments == NULL, "Segments already allocated");
    if (segments)
        return;
    selected = firstSelected;
    firstVisible = targetFirstVisible = Scroll_WindowStart(&desc, firstSelected);
    direction = 0;
    stepTimer = 0.0f;
    segments = Scroll_CreateSegments(&desc, selected, firstVisible, ScrollSystem_LayoutStep(&desc));
}

void ScrollSystem::UpdateVisibility()
{
    Scroll_SetWindow(&desc, segments, selected, firstVisible, desc.visibleCount);
}

int32 ScrollSystem::HitTest(const float point[2])
{
    // The search is cut to the part of the window that lies in the list, so hidden segments cannot
    // be picked.
    int32 end = firstVisible + desc.visibleCount;
    if (end > desc.segmentCount)
        end = desc.segmentCount;
    for (int32 i = firstVisible < 0 ? 0 : firstVisible; i < end; i++)
        if (Scroll_Contains(&desc, &segments[i], point))
            return i;
    return -1;
}

static int32 ScrollSystem_HitTest(void* pList, const float point[2])
{
    return ((ScrollSystem*)pList)->HitTest(point);
}

void ScrollSystem::Update(float dt)
{
    // Both flags last for one update; the owner reads them after Update and before the next one.
    selectionChanged = 0;
    clicked = 0;
    // A step under way is finished even when a reversed request has brought the target back to the window.
    if (firstVisible != targetFirstVisible || stepTimer > 0.0f)
    {
        Animate(dt);
        return;
    }
    if (!desc.mouseEnabled)
        return;
    int32 i = Scroll_Pick(&dragOutside, &pressPosition, ScrollSystem_HitTest, this);
    if (i == -1)
        return;
    if (i != selected)
    {
        Select(i);
        selectionChanged = 1;
    }
    else
        clicked = 1;
}

void ScrollSystem::Animate(float dt)
{
    // Each step keeps the direction it started in; the window then moves on toward its target.
    if (stepTimer == 0.0f)
        direction = targetFirstVisible > firstVisible ? SCROLL_FORWARD : SCROLL_BACK;
    bool bFirstUpdate = stepTimer == 0.0f;
    if (bFirstUpdate)
    {
        // For the step the window is one segment longer.
        int32 begin = direction == SCROLL_FORWARD ? firstVisible : firstVisible - 1;
        // With 4 visible and the window at 2, a forward step shows 2 to 6 and ends with 3 to 6; a
        // step back shows 1 to 5 and ends with 1 to 4.
        Scroll_SetWindow(&desc, segments, selected, begin, desc.visibleCount + 1);
    }
    float t = Scroll_AnimateSegments(&desc, segments, direction, &stepTimer, dt);
    if (t < 1.0f)
        return;
    // firstVisible changes only here, at the end of the step, after which the extra segment is
    // hidden again.
    firstVisible += direction == SCROLL_FORWARD ? 1 : -1;
    UpdateVisibility();
    direction = firstVisible == targetFirstVisible  ? 0
                : targetFirstVisible > firstVisible ? SCROLL_FORWARD
                                                    : SCROLL_BACK;
}

// Counts from the target, not from the window as shown, so requests still waiting are included.
// With 10 segments, 4 visible and a target of 5, one more forward fits and two do not.
bool ScrollSystem::CanScroll(int32 type, int32 count)
{
    if (type == SCROLL_BACK)
        return targetFirstVisible - count >= 0;
    if (type == SCROLL_FORWARD)
        return targetFirstVisible + count <= desc.segmentCount - desc.visibleCount;
    WARNING(false, "Invalid scroll type passed");
    return false;
}

void ScrollSystem::Scroll(int32 type, int32 count, bool bAnimated)
{
    if (!CanScroll(type, count))
    {
        WARNING(false, "Requested scroll cannot be processed. Segment Count passed is out of range.");
        return;
    }
    int32 signedCount = type == SCROLL_FORWARD ? count : -count;
    if (bAnimated)
    {
        // A step already running keeps its direction; the new request only moves the target.
        if (stepTimer == 0.0f)
            direction = type;
        targetFirstVisible += signedCount;
        return;
    }
    if (firstVisible != targetFirstVisible || stepTimer > 0.0f)
    {
        // During an animation the window jumps from its target, and the segments are laid out at rest for it.
        firstVisible = targetFirstVisible = targetFirstVisible + signedCount;
        direction = 0;
        stepTimer = 0.0f;
        Scroll_PlaceAtRest(&desc, segments, selected, firstVisible, ScrollSystem_LayoutStep(&desc));
        return;
    }
    firstVisible += signedCount;
    targetFirstVisible = firstVisible;
    // At rest the segments can simply be shifted: two forward at a step of 22.5 moves them all by
    // -45.
    float move = -(float)signedCount * Scroll_Step(&desc);
    for (int32 i = 0; i < desc.segmentCount; i++)
        *Scroll_Axis(&desc, &segments[i].position) += move;
    UpdateVisibility();
}

bool ScrollSystem::IsScrollDone()
{
    return firstVisible == targetFirstVisible;
}

// Changes the colours but not the window, so a selected segment outside the window stays hidden.
void ScrollSystem::Select(int32 index)
{
    if (!Scroll_CheckSegment(index, desc.segmentCount))
        return;
    selected = index;
    selectionChanged = 1;
    UpdateVisibility();
}

int32 ScrollSystem::GetSelected()
{
    return selected;
}
// During an animated step this is still the window the step started from.
int32 ScrollSystem::GetFirstVisible()
{
    return firstVisible;
}
bool ScrollSystem::HasSelectionChanged()
{
    return selectionChanged != 0;
}
bool ScrollSystem::WasClicked()
{
    return clicked != 0;
}

// The pointer holds until the segments are created again, as AddSegment and RemoveSegment do.
ScrollSegment* ScrollSystem::GetSegment(int32 index)
{
    if (!Scroll_CheckSegment(index, desc.segmentCount))
        return NULL;
    return &segments[index];
}

void ScrollSystem::AddSegment()
{
    // The count must rise before the segments are created, since it sets the size of the new
    // block. The new layout selects desc.firstSelected, not the current selection.
    desc.segmentCount++;
    Deinit();
    CreateSegments(desc.firstSelected);
}

// Expects a list with at least one segment. Only the count drops here; the owner removes its own
// entry.
void ScrollSystem::RemoveSegment()
{
    desc.segmentCount--;
    // The selection moves to the one before, so 5 becomes 4, while 0 stays 0.
    desc.firstSelected = selected < 1 ? 0 : selected - 1;
    Deinit();
    CreateSegments(desc.firstSelected);
}
