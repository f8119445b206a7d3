#include "Spline.h"

#include "Assert.h"
#include "Heap.h"
#include "Matrix.h"

#include <cstring>

// Rows (1, 2, -2, 1), (-2, -3, 3, -1), (1, 0, 0, 0), (0, 1, 0, 0): with the geometry rows T0, P0, P1, T1 they give
// the coefficients of u^3, u^2, u and 1.
static const Matrix HERMITE_BASIS = {{
    {1.0f, 2.0f, -2.0f, 1.0f},
    {-2.0f, -3.0f, 3.0f, -1.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
}};

static const Vector ZERO_VECTOR = {0.0f, 0.0f, 0.0f, 0.0f};

static Vector Spline_Difference(const Vector* pA, const Vector* pB)
{
    return {pA->x - pB->x, pA->y - pB->y, pA->z - pB->z, 0.0f};
}

// (3 a - b) x 0.5: the end tangent that leaves no curvature at the end.
static Vector Spline_EndTangent(const Vector* pA, const Vector* pB)
{
    return {(3.0f * pA->x - pB->x) * 0.5f, (3.0f * pA->y - pB->y) * 0.5f, (3.0f * pA->z - pB->z) * 0.5f, 0.0f};
}

static bool Spline_CheckTime(float* pTime)
{
    // Written so that a time that is not a number fails too.
    if (*pTime >= 0.0f && *pTime <= 1.0f)
        return true;
    Assert_Fail("time>=0.f && time <= 1.f", "Spline::GetPosition - time not in range", __FILE__, __LINE__);
    *pTime = *pTime > 1.0f ? 1.0f : 0.0f;
    return false;
}

static bool Spline_CheckNodes(int32 nodeCount)
{
    if (nodeCount > 0)
        return true;
    Assert_Fail("nodeIndex", "Spline::GetPosition - no nodes added", __FILE__, __LINE__);
    return false;
}

Vector* Spline::Hermite(Vector* pOut, const Vector* pP0, const Vector* pT0, const Vector* pP1, const Vector* pT1,
                        float u)
{
    const Matrix geometry = {{
        {pT0->x, pT0->y, pT0->z, 0.0f},
        {pP0->x, pP0->y, pP0->z, 0.0f},
        {pP1->x, pP1->y, pP1->z, 0.0f},
        {pT1->x, pT1->y, pT1->z, 1.0f},
    }};
    Matrix coefficients;
    coefficients.Multiply4x4(&HERMITE_BASIS, &geometry);
    const float u2 = u * u;
    const Vector powers = {u2 * u, u2, u, 0.0f};
    pOut->ApplyMatrix(&powers, &coefficients);
    return pOut;
}

// Gives the old points back and allocates count zeroed ones (none below 1).
template <class Node> static Node* Spline_ReplaceNodes(Node* pOld, int32 count)
{
    if (pOld)
        Heap_MemFree(pOld);
    if (count < 1)
        return NULL;
    Node* pNodes = (Node*)Heap_MemAlloc(sizeof(Node) * (size_t)count);
    std::memset(pNodes, 0, sizeof(Node) * (size_t)count);
    return pNodes;
}

void Spline::Init(int32 newMaxNodes, uint8 bNewNormalise)
{
    nodes = Spline_ReplaceNodes(nodes, newMaxNodes);
    maxNodes = newMaxNodes;
    nodeCount = 0;
    bNormalise = bNewNormalise;
}

void Spline::Deinit()
{
    Init(0, bNormalise);
}

bool Spline::AddNode(const Vector* pPoint)
{
    const int32 n = nodeCount;
    if (n >= maxNodes)
        return false;
    nodes[n].point = *pPoint;
    if (n == 0)
    {
        nodes[0].tangent = ZERO_VECTOR;
        nodeCount = 1;
        return true;
    }
    nodes[n].tangent = Spline_Difference(&nodes[n].point, &nodes[n - 1].point);
    if (n == 1)
    {
        nodes[0].tangent = nodes[1].tangent;
        nodeCount = 2;
        return true;
    }
    // The new point fixes its neighbour's tangent: half the difference of the points either side of it.
    Vector& before = nodes[n - 1].tangent;
    const Vector across = Spline_Difference(&nodes[n].point, &nodes[n - 2].point);
    before = {across.x * 0.5f, across.y * 0.5f, across.z * 0.5f, 0.0f};
    if (bNormalise)
    {
        const Vector chordBefore = Spline_Difference(&nodes[n - 1].point, &nodes[n - 2].point);
        const Vector chordAfter = Spline_Difference(&nodes[n].point, &nodes[n - 1].point);
        before.Normalise(&before);
        const float scale = (chordBefore.Magnitude() + chordAfter.Magnitude()) * 0.5f;
        before.x = before.x * scale;
        before.y = before.y * scale;
        before.z = before.z * scale;
    }
    nodes[n].tangent = Spline_EndTangent(&nodes[n].tangent, &before);
    if (n == 2)
        nodes[0].tangent = Spline_EndTangent(&nodes[0].tangent, &nodes[1].tangent);
    nodeCount = n + 1;
    return true;
}

Vector Spline::GetPosition(float time) const
{
    Spline_CheckTime(&time);
    if (!Spline_CheckNodes(nodeCount))
        return ZERO_VECTOR;
    const float f = (float)(nodeCount - 1) * time;
    const int32 i = (int32)f;
    if (i >= nodeCount - 1)
        return nodes[nodeCount - 1].point;
    Vector result;
    Hermite(&result, &nodes[i].point, &nodes[i].tangent, &nodes[i + 1].point, &nodes[i + 1].tangent, f - (float)i);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// The skating path

void PathSpline::Init(int32 newMaxNodes, uint8 bNewNormalise)
{
    nodes = Spline_ReplaceNodes(nodes, newMaxNodes);
    maxNodes = newMaxNodes;
    nodeCount = 0;
    length = 0.0f;
    bNormalise = bNewNormalise;
}

void PathSpline::Deinit()
{
    Init(0, bNormalise);
}

void PathSpline::Clear()
{
    for (int32 i = 0; i < maxNodes; i++)
    {
        nodes[i].point = ZERO_VECTOR;
        nodes[i].tangent = ZERO_VECTOR;
        nodes[i].segmentLength = 0.0f;
    }
    nodeCount = 0;
    length = 0.0f;
}

bool PathSpline::AddNode(const Vector* pPoint)
{
    const int32 n = nodeCount;
    if (n >= maxNodes)
        return false;
    nodes[n].point = *pPoint;
    if (n == 0)
    {
        nodes[0].tangent = ZERO_VECTOR;
        nodes[0].segmentLength = 1.0f;
        length = 0.0f;
        nodeCount = 1;
        return true;
    }
    Vector& tangent = nodes[n].tangent;
    tangent = Spline_Difference(&nodes[n].point, &nodes[n - 1].point);
    nodes[n - 1].segmentLength = tangent.Magnitude();
    tangent.Normalise(&tangent);
    length += nodes[n - 1].segmentLength;
    if (n == 1)
    {
        nodes[0].tangent = nodes[1].tangent;
        nodeCount = 2;
        return true;
    }
    Vector chord = Spline_Difference(&nodes[n - 1].point, &nodes[n - 2].point);
    const float chordLength = nodes[n - 2].segmentLength;
    if (chordLength != 0.0f)
        chord = {chord.x / chordLength, chord.y / chordLength, chord.z / chordLength, 0.0f};
    Vector& before = nodes[n - 1].tangent;
    before = {(chord.x + tangent.x) * 0.5f, (chord.y + tangent.y) * 0.5f, (chord.z + tangent.z) * 0.5f, 0.0f};
    if (bNormalise)
        before.Normalise(&before);
    tangent = Spline_EndTangent(&tangent, &before);
    if (n == 2)
        nodes[0].tangent = Spline_EndTangent(&nodes[0].tangent, &nodes[1].tangent);
    nodeCount = n + 1;
    return true;
}

// (3 x (P[to] - P[from]) / length), the unit chord tripled.
static Vector PathSpline_ScaledChord(const PathSplineNode* pNodes, int32 to, int32 from, float length)
{
    const Vector d = Spline_Difference(&pNodes[to].point, &pNodes[from].point);
    return {3.0f * d.x / length, 3.0f * d.y / length, 3.0f * d.z / length, 0.0f};
}

// The end tangent of the sweep; a zero-length end segment keeps the old tangent.
static Vector PathSpline_SweptEnd(const PathSplineNode* pNodes, int32 to, int32 from, float length,
                                  const Vector* pOther, const Vector* pOld)
{
    if (length == 0.0f)
        return *pOld;
    const Vector chord = PathSpline_ScaledChord(pNodes, to, from, length);
    return {(chord.x - pOther->x) * 0.5f, (chord.y - pOther->y) * 0.5f, (chord.z - pOther->z) * 0.5f, 0.0f};
}

// The tangent at point i that makes the second derivative by distance continuous there, from the neighbours a
// (before, lengthA away) and b (after, lengthB away) and their tangents before the sweep. A zero-length
// neighbouring segment would divide by zero: the point keeps its old tangent.
static Vector PathSpline_SweptInterior(const PathSplineNode* pNodes, int32 i, int32 a, int32 b, float lengthA,
                                       float lengthB, const Vector* pTangentA, const Vector* pTangentB,
                                       const Vector* pOld, bool bNormalise)
{
    if (lengthA == 0.0f || lengthB == 0.0f)
        return *pOld;
    const Vector towardsB = PathSpline_ScaledChord(pNodes, b, i, lengthB);
    const Vector towardsA = PathSpline_ScaledChord(pNodes, a, i, lengthA);
    const Vector after = {towardsB.x - pTangentB->x, towardsB.y - pTangentB->y, towardsB.z - pTangentB->z, 0.0f};
    const Vector before = {towardsA.x + pTangentA->x, towardsA.y + pTangentA->y, towardsA.z + pTangentA->z, 0.0f};
    const float k = 0.5f / (lengthA + lengthB);
    Vector result = {k * (after.x * lengthA - before.x * lengthB), k * (after.y * lengthA - before.y * lengthB),
                     k * (after.z * lengthA - before.z * lengthB), 0.0f};
    if (bNormalise)
        result.Normalise(&result);
    return result;
}

void PathSpline::Close()
{
    const int32 n = nodeCount;
    if (n < 2)
        return;
    PathSplineNode* p = nodes;
    const Vector& firstPoint = p[0].point;
    const Vector& lastPoint = p[n - 1].point;
    const Vector& firstTangent = p[0].tangent;
    const Vector& lastTangent = p[n - 1].tangent;
    const bool bClosed = firstPoint.x == lastPoint.x && firstPoint.y == lastPoint.y && firstPoint.z == lastPoint.z &&
                         firstTangent.x == lastTangent.x && firstTangent.y == lastTangent.y &&
                         firstTangent.z == lastTangent.z;
    // Every formula reads the tangents from before the sweep: the old tangent of the point just replaced is
    // carried along, and the closed path's last point also needs the old tangent of point 1.
    Vector oldBefore = p[0].tangent;
    const Vector oldSecond = p[1].tangent;
    if (!bClosed)
    {
        p[0].tangent = PathSpline_SweptEnd(p, 1, 0, p[0].segmentLength, &p[1].tangent, &oldBefore);
        for (int32 i = 1; i < n - 1; i++)
        {
            const Vector old = p[i].tangent;
            p[i].tangent = PathSpline_SweptInterior(p, i, i - 1, i + 1, p[i - 1].segmentLength, p[i].segmentLength,
                                                    &oldBefore, &p[i + 1].tangent, &old, bNormalise);
            oldBefore = old;
        }
        const Vector oldLast = p[n - 1].tangent;
        p[n - 1].tangent = PathSpline_SweptEnd(p, n - 1, n - 2, p[n - 2].segmentLength, &oldBefore, &oldLast);
        return;
    }
    for (int32 i = 1; i < n; i++)
    {
        const bool bLast = i == n - 1;
        const Vector old = p[i].tangent;
        const int32 b = bLast ? 1 : i + 1;
        const float lengthB = bLast ? p[0].segmentLength : p[i].segmentLength;
        const Vector* pTangentB = bLast ? &oldSecond : &p[i + 1].tangent;
        p[i].tangent = PathSpline_SweptInterior(p, i, i - 1, b, p[i - 1].segmentLength, lengthB, &oldBefore, pTangentB,
                                                &old, bNormalise);
        oldBefore = old;
    }
    p[0].tangent = p[n - 1].tangent;
}

Vector PathSpline::GetPosition(float time) const
{
    int32 segment = 0;
    float covered = 0.0f;
    return GetPositionFrom(time, &segment, &covered);
}

Vector PathSpline::GetPositionFrom(float time, int32* pSegment, float* pCovered) const
{
    Spline_CheckTime(&time);
    if (!Spline_CheckNodes(nodeCount))
        return ZERO_VECTOR;
    const float distance = time * length;
    int32 i = *pSegment;
    float covered = *pCovered;
    // The segment found before holds for this distance only when the distance lies past its start; the search
    // from there then passes the same sums as a search from point 0.
    if (i < 0 || i > nodeCount - 1 || (i > 0 && !(covered < distance)))
    {
        i = 0;
        covered = 0.0f;
    }
    while (i < nodeCount - 1 && covered + nodes[i].segmentLength < distance)
    {
        covered += nodes[i].segmentLength;
        i++;
    }
    *pSegment = i;
    *pCovered = covered;
    // The search stops at the last segment's end for the whole length; the end itself is the last point.
    if (i == nodeCount - 1 || time == 1.0f)
        return nodes[nodeCount - 1].point;
    const float segmentLength = nodes[i].segmentLength;
    const float u = segmentLength != 0.0f ? (distance - covered) / segmentLength : distance - covered;
    const Vector& t0 = nodes[i].tangent;
    const Vector& t1 = nodes[i + 1].tangent;
    const Vector scaled0 = {segmentLength * t0.x, segmentLength * t0.y, segmentLength * t0.z, 0.0f};
    const Vector scaled1 = {segmentLength * t1.x, segmentLength * t1.y, segmentLength * t1.z, 0.0f};
    Vector result;
    Spline::Hermite(&result, &nodes[i].point, &scaled0, &nodes[i + 1].point, &scaled1, u);
    return result;
}
