// Cubic Hermite curves through a list of points. A Spline (the camera paths) gives every segment the same share
// of the time 0 to 1; a PathSpline (the skating path) shares the time by segment length, so that equal steps of
// time are equal distances. Both allocate their points from the engine heap; a record starts zeroed (as the
// records that hold them are made) and is given its points by Init.
#pragma once

#include "Types.h"
#include "Vector.h"

struct SplineNode
{
    Vector point; // all four words as added
    Vector tangent;
};

struct Spline
{
    int32 maxNodes;
    int32 nodeCount;
    SplineNode* nodes; // NULL when maxNodes is below 1
    uint8 bNormalise;  // interior tangents take the mean length of their two chords

    // The segment p(u) = (2u^3 - 3u^2 + 1) P0 + (u^3 - 2u^2 + u) T0 + (-2u^3 + 3u^2) P1 + (u^3 - u^2) T1, formed as
    // (u^3, u^2, u, 1) x basis x geometry; x, y and z are the result.
    static Vector* Hermite(Vector* pOut, const Vector* pP0, const Vector* pT0, const Vector* pP1, const Vector* pT1,
                           float u);

    // Allocates the points (giving back any held before); no points yet.
    void Init(int32 newMaxNodes, uint8 bNewNormalise);
    // Gives the points back; the spline is then empty with no capacity.
    void Deinit();
    // Appends a point and sets the tangent of the point before it; false (nothing added) when full.
    bool AddNode(const Vector* pPoint);
    // The point at time 0 to 1; outside that range, or with no points, a fatal check.
    Vector GetPosition(float time) const;
};

struct PathSplineNode
{
    Vector point;
    Vector tangent;      // a direction; x, y and z are used
    float segmentLength; // distance to the next point
};

struct PathSpline
{
    int32 maxNodes;
    int32 nodeCount;
    float length; // sum of the segment lengths
    PathSplineNode* nodes;
    uint8 bNormalise; // interior tangents are made unit length

    // As Spline::Init.
    void Init(int32 newMaxNodes, uint8 bNewNormalise);
    void Deinit();
    // Every point, tangent and length to 0; no points.
    void Clear();
    // Appends a point; tangents are the mean of the neighbouring unit chords, and the ends have no curvature.
    // False (nothing added) when full.
    bool AddNode(const Vector* pPoint);
    // One smoothing sweep of the tangents that makes the curvature continuous along the distance; a path whose
    // first and last points match in position and tangent is treated as closed. Callers sweep twice.
    void Close();
    // The point at path time 0 to 1 (a share of the length); outside that range, or with no points, a fatal
    // check.
    Vector GetPosition(float time) const;

    // The same point, found from the segment of an earlier call with a time no later than this one: pSegment
    // and pCovered (segment index and the distance before it, both 0 at the start) carry over between calls.
    // For walks along the path in rising time; the result is the bits of GetPosition.
    Vector GetPositionFrom(float time, int32* pSegment, float* pCovered) const;
};
