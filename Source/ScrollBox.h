// A list whose window follows its selection (the create-routine section's trick lists): the selection moves one
// segment an update toward a target, and when it would leave the window the window scrolls one segment with an
// animation. It shares ScrollSystem's descriptor and segments, and draws nothing either.
#pragma once

#include "ScrollSystem.h"

class ScrollBox
{
  public:
    ScrollSystemDesc desc;
    int32 direction; // of the running window step: 0 at rest, SCROLL_FORWARD or SCROLL_BACK
    float stepTimer;
    int32 selected;
    int32 targetSelected; // the segment the selection moves toward
    int32 selectedRow;    // the selection's place in the window, 0 for the first
    uint8 selectionChanged;
    uint8 clicked;
    uint8 dragOutside;
    Vector pressPosition;
    ScrollSegment* segments; // segmentCount, owned

    void Clear();
    void Init(const ScrollSystemDesc* pDesc);
    void Deinit();
    void Update(float dt);
    // Animated: the selection moves there over the next updates; at once: the list is laid out again around it.
    void ScrollTo(int32 index, bool bAnimated);
    // Not range-checked: the caller keeps the index within the list.
    ScrollSegment* GetSegment(int32 index);
    // Whether segment i is in the list and in the window of selection sel.
    bool IsSegmentVisible(int32 i, int32 sel);
    void CreateSegments(int32 firstSelected);
    void MoveSelection(int32 type);
    void Animate(float dt);
    int32 HitTest(const float point[2]);
};
