// The scrolling list of the front end: a row or column of fixed-size segments of which a window is shown; the
// window scrolls by segment counts, at once or one segment a step with an animation, and the selection is picked
// with the mouse. It draws nothing: its owner draws its entries at the visible segments, in their colours.
// ScrollBox shares the descriptor, the segment record and the pieces below.
#pragma once

#include "Types.h"
#include "Vector.h"

#define SCROLL_FORWARD 1 // toward higher segment numbers: the segments move up or left
#define SCROLL_BACK 2

struct ScrollSystemDesc
{
    Vector origin; // the window's first segment: x its horizontal centre, y its top edge; z and w copied
    float segmentWidth;
    float segmentHeight;
    float unselectedColour[4];
    float selectedColour[4];
    uint8 vertical; // 1: segments follow one another downward along y; 0: to the right along x
    float spacing;  // pixels between neighbouring segments
    int32 visibleCount;
    float scrollTime; // seconds of one one-segment step
    int32 segmentCount;
    int32 firstSelected;
    uint8 mouseEnabled;
};

struct ScrollSegment
{
    Vector position;
    Vector fromPosition; // the current animation step's start and end
    Vector toPosition;
    float colour[4]; // all 0 while hidden
    uint8 visible;
};

class ScrollSystem
{
  public:
    ScrollSystemDesc desc;
    int32 direction; // of the running animation step: 0 at rest, SCROLL_FORWARD or SCROLL_BACK
    float stepTimer; // seconds into the current step
    int32 selected;
    int32 firstVisible;       // first segment of the window as shown
    int32 targetFirstVisible; // first segment once the requested scrolls are done
    uint8 selectionChanged;
    uint8 clicked;
    uint8 dragOutside;
    Vector pressPosition;
    ScrollSegment* segments; // segmentCount, owned

    void Clear();
    void Init(const ScrollSystemDesc* pDesc);
    void Deinit();
    void Update(float dt);
    void Scroll(int32 type, int32 count, bool bAnimated);
    bool CanScroll(int32 type, int32 count);
    bool IsScrollDone();
    void Select(int32 index);
    int32 GetSelected();
    int32 GetFirstVisible();
    bool HasSelectionChanged();
    bool WasClicked();
    ScrollSegment* GetSegment(int32 index);
    void AddSegment();
    void RemoveSegment();
    void CreateSegments(int32 firstSelected);
    void UpdateVisibility();
    // The segment of the window under the point, or -1.
    int32 HitTest(const float point[2]);
    void Animate(float dt);
};

// ---- Pieces both lists use ----

// The step between neighbouring segments along the list's axis.
float Scroll_Step(const ScrollSystemDesc* pDesc);
// The window's first segment when segment `selected` is to be shown: at the start of the list, at its end, or
// first in the window.
int32 Scroll_WindowStart(const ScrollSystemDesc* pDesc, int32 selected);
// Allocates the segments, laid out at rest.
ScrollSegment* Scroll_CreateSegments(const ScrollSystemDesc* pDesc, int32 selected, int32 start, float step);
// Lays every segment out at rest for a window starting at `start`, each `step` pixels after the one before, and
// sets the window's visibility.
void Scroll_PlaceAtRest(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 selected, int32 start,
                        float step);
// Segments start to start + count - 1 visible (`selected` in the selected colour), every other hidden.
void Scroll_SetWindow(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 selected, int32 start, int32 count);
void Scroll_ShowSegment(ScrollSegment* pSegment, const float colour[4]);
void Scroll_HideSegment(ScrollSegment* pSegment);
// Whether the point lies strictly inside the segment.
bool Scroll_Contains(const ScrollSystemDesc* pDesc, const ScrollSegment* pSegment, const float point[2]);
// One update of an animation step in `direction`: the first update of a step (stepTimer 0) sets every segment's
// start and end; returns the step's fraction, 1 at its end (when stepTimer goes back to 0).
float Scroll_AnimateSegments(const ScrollSystemDesc* pDesc, ScrollSegment* segments, int32 direction, float* pStepTimer,
                             float dt);
// Mouse picking at the shell's cursor: follows a press held over segments; returns the segment on which the left
// button was released when the press began and ended over it, else -1.
typedef int32 (*Scroll_HitTestFn)(void* pList, const float point[2]);
int32 Scroll_Pick(uint8* pDragOutside, Vector* pPressPosition, Scroll_HitTestFn hitTest, void* pList);
// Fatal unless 0 <= index < count; true when in range.
bool Scroll_CheckSegment(int32 index, int32 count);
