#include "Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// Expected values below are worked out by hand from the Hermite weights (2u^3 - 3u^2 + 1, u^3 - 2u^2 + u,
// -2u^3 + 3u^2, u^3 - u^2), or follow from the geometry (straight lines, circles).

static void ExpectNear(const Vector& expected, const Vector& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST(Spline, HermiteWeighsEndsAndTangents)
{
    const Vector o = {0, 0, 0, 0}, x = {1, 0, 0, 0};
    struct Case
    {
        const char* what;
        Vector p0, t0, p1, t1;
        float u;
        Vector expected;
    } cases[] = {
        {"start point alone at u = 0.5", x, o, o, o, 0.5f, {0.5f, 0, 0, 0}},
        {"start tangent alone at u = 0.5", o, x, o, o, 0.5f, {0.125f, 0, 0, 0}},
        {"end point alone at u = 0.5", o, o, x, o, 0.5f, {0.5f, 0, 0, 0}},
        {"end tangent alone at u = 0.5", o, o, o, x, 0.5f, {-0.125f, 0, 0, 0}},
        {"u = 0 is the start", {1, 2, 3, 9}, {4, 4, 4, 0}, {5, 6, 7, 9}, {1, 1, 1, 0}, 0.0f, {1, 2, 3, 0}},
        {"u = 1 is the end", {1, 2, 3, 9}, {4, 4, 4, 0}, {5, 6, 7, 9}, {1, 1, 1, 0}, 1.0f, {5, 6, 7, 0}},
        {"all four at u = 0.25",
         {1, 2, 3, 0},
         {1, 0, 0, 0},
         {5, 6, 7, 0},
         {0, 1, 0, 0},
         0.25f,
         {1.765625f, 2.578125f, 3.625f, 0}},
    };
    for (const Case& c : cases)
    {
        Vector out = {9, 9, 9, 9};
        EXPECT_EQ(&out, Spline::Hermite(&out, &c.p0, &c.t0, &c.p1, &c.t1, c.u)) << c.what;
        ExpectNear(c.expected, out, 1e-6f, c.what);
    }
}

TEST(Spline, TangentsAndPositionsAtAndBetweenPoints)
{
    struct Probe
    {
        float t;
        Vector expected;
    };
    struct Case
    {
        const char* what;
        uint8 bNormalise;
        std::vector<Vector> points;
        std::vector<Vector> tangents;
        std::vector<Probe> probes;
    } cases[] = {
        // Both tangents are the chord: a straight segment covered at even speed.
        {"two points",
         0,
         {{0, 0, 0, 0}, {4, 0, 0, 0}},
         {{4, 0, 0, 0}, {4, 0, 0, 0}},
         {{0.0f, {0, 0, 0, 0}}, {0.25f, {1, 0, 0, 0}}, {0.5f, {2, 0, 0, 0}}, {1.0f, {4, 0, 0, 0}}}},
        // Interior: half the difference of the neighbours (1, 0, 1); ends: (3 chord - neighbour) / 2.
        {"three points, plain half-differences",
         0,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 2, 0}},
         {{2.5f, 0, -0.5f, 0}, {1, 0, 1, 0}, {-0.5f, 0, 2.5f, 0}},
         {{0.0f, {0, 0, 0, 0}},
          {0.25f, {1.1875f, 0, -0.1875f, 0}},
          {0.5f, {2, 0, 0, 0}},
          {0.75f, {2.1875f, 0, 0.8125f, 0}},
          {1.0f, {2, 0, 2, 0}}}},
        // Interior: (1.5, 0, 2) made unit, (0.6, 0, 0.8), times the mean chord (3 + 4) / 2.
        {"three points, normalised interior",
         1,
         {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 4, 0}},
         {{3.45f, 0, -1.4f, 0}, {2.1f, 0, 2.8f, 0}, {-1.05f, 0, 4.6f, 0}},
         {{0.25f, {1.66875f, 0, -0.525f, 0}}, {0.5f, {3, 0, 0, 0}}}},
    };
    for (const Case& c : cases)
    {
        Spline spline = {};
        spline.Init(10, c.bNormalise);
        for (const Vector& p : c.points)
            EXPECT_TRUE(spline.AddNode(&p)) << c.what;
        ASSERT_EQ((int32)c.points.size(), spline.nodeCount) << c.what;
        for (size_t i = 0; i < c.tangents.size(); i++)
            ExpectNear(c.tangents[i], spline.nodes[i].tangent, 1e-5f, c.what);
        for (const Probe& probe : c.probes)
            ExpectNear(probe.expected, spline.GetPosition(probe.t), 1e-5f, c.what);
        spline.Deinit();
    }
}

TEST(Spline, EndsAreExactAndAFullSplineRefusesPoints)
{
    Spline spline = {};
    spline.Init(3, 1);
    const Vector points[4] = {{1, 2, 3, 7}, {4, 0, 1, 7}, {6, 1, 5, 8}, {9, 9, 9, 9}};
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(spline.AddNode(&points[i]));
    EXPECT_FALSE(spline.AddNode(&points[3]));
    EXPECT_EQ(3, spline.nodeCount);
    const Vector first = spline.GetPosition(0.0f), last = spline.GetPosition(1.0f);
    EXPECT_EQ(1.0f, first.x);
    EXPECT_EQ(3.0f, first.z);
    // The last point comes back whole, w included.
    EXPECT_EQ(6.0f, last.x);
    EXPECT_EQ(5.0f, last.z);
    EXPECT_EQ(8.0f, last.w);

    // A second Init gives the old points back and starts empty.
    spline.Init(2, 0);
    EXPECT_EQ(0, spline.nodeCount);
    EXPECT_EQ(2, spline.maxNodes);
    spline.Deinit();

    Spline none = {};
    none.Init(0, 0);
    EXPECT_EQ(NULL, none.nodes);
    EXPECT_FALSE(none.AddNode(&points[0]));
}

TEST(PathSpline, TimeIsShareOfTheLength)
{
    // Collinear points at uneven spacing: every tangent is the unit direction and stays so through the sweeps,
    // so a time is the same share of the distance.
    PathSpline path = {};
    path.Init(10, 1);
    const Vector points[4] = {{0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 6, 0}, {0, 0, 7, 0}};
    for (const Vector& p : points)
        EXPECT_TRUE(path.AddNode(&p));
    path.Close();
    path.Close();
    EXPECT_FLOAT_EQ(7.0f, path.length);
    const float segments[3] = {2, 4, 1};
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(segments[i], path.nodes[i].segmentLength);
    for (int i = 0; i < 4; i++)
        ExpectNear({0, 0, 1, 0}, path.nodes[i].tangent, 1e-6f, "tangent");
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f, 0.95f})
        ExpectNear({0, 0, 7.0f * t, 0}, path.GetPosition(t), 2e-5f, "position");
    EXPECT_EQ(7.0f, path.GetPosition(1.0f).z);
    EXPECT_EQ(0.0f, path.GetPosition(0.0f).z);
    path.Deinit();
}

TEST(PathSpline, AddedTangentsAndTheSweepOfTwoPoints)
{
    PathSpline path = {};
    path.Init(5, 1);
    const Vector a = {0, 0, 0, 0}, b = {3, 0, 0, 0}, c = {3, 0, 4, 0};
    path.AddNode(&a);
    path.AddNode(&b);
    // Two points: both tangents are the unit chord, and a sweep keeps them (3 x chord / length - other) / 2.
    ExpectNear({1, 0, 0, 0}, path.nodes[0].tangent, 0, "first of two");
    ExpectNear({1, 0, 0, 0}, path.nodes[1].tangent, 0, "second of two");
    path.Close();
    ExpectNear({1, 0, 0, 0}, path.nodes[0].tangent, 1e-6f, "first of two, swept");
    ExpectNear({1, 0, 0, 0}, path.nodes[1].tangent, 1e-6f, "second of two, swept");

    // A third point at a right angle: the middle tangent is the mean of the unit chords (1, 0, 0) and (0, 0, 1)
    // made unit; the ends are (3 x unit chord - middle) / 2.
    path.Clear();
    path.AddNode(&a);
    path.AddNode(&b);
    path.AddNode(&c);
    const float h = std::sqrt(0.5f);
    ExpectNear({h, 0, h, 0}, path.nodes[1].tangent, 1e-6f, "middle");
    ExpectNear({(3 - h) / 2, 0, -h / 2, 0}, path.nodes[0].tangent, 1e-6f, "start");
    ExpectNear({-h / 2, 0, (3 - h) / 2, 0}, path.nodes[2].tangent, 1e-6f, "end");
    EXPECT_FLOAT_EQ(7.0f, path.length);
    // The curve runs through its points: at the share 3 / 7 of the length it is at the corner.
    ExpectNear(b, path.GetPosition(3.0f / 7.0f), 1e-5f, "corner");
    path.Deinit();
}

TEST(PathSpline, EachSweepReadsTheTangentsFromBeforeIt)
{
    // (0, 0, 0), (2, 0, 0), (2, 0, 4), tangents not normalised. Added: middle (0.5, 0, 0.5), ends (1.25, 0, -0.25)
    // and (-0.25, 0, 1.25). First sweep, by hand: start (3 (1, 0, 0) - (0.5, 0, 0.5)) / 2 stays; middle
    // 1/12 x (2 x (0.25, 0, 1.75) - 4 x (-1.75, 0, -0.25)) = (0.625, 0, 0.375); end (3 (0, 0, 1) - (0.5, 0, 0.5)) / 2
    // stays, taking the middle from before the sweep. The second sweep moves the ends to the new middle.
    struct Sweep
    {
        Vector tangents[3];
    } sweeps[] = {
        {{{1.25f, 0, -0.25f, 0}, {0.5f, 0, 0.5f, 0}, {-0.25f, 0, 1.25f, 0}}},
        {{{1.25f, 0, -0.25f, 0}, {0.625f, 0, 0.375f, 0}, {-0.25f, 0, 1.25f, 0}}},
        {{{1.1875f, 0, -0.1875f, 0}, {0.625f, 0, 0.375f, 0}, {-0.3125f, 0, 1.3125f, 0}}},
    };
    PathSpline path = {};
    path.Init(3, 0);
    const Vector points[3] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 4, 0}};
    for (const Vector& p : points)
        path.AddNode(&p);
    for (const Sweep& sweep : sweeps)
    {
        for (int i = 0; i < 3; i++)
            ExpectNear(sweep.tangents[i], path.nodes[i].tangent, 1e-6f, "tangent");
        path.Close();
    }
    path.Deinit();
}

TEST(PathSpline, ClosedSweepOfACircleKeepsTangentsAlongIt)
{
    // Eight points round a circle, the first repeated at the end, each given the circle's own tangent (so the
    // first and last match and the path counts as closed). A sweep keeps every tangent at right angles to the
    // radius, and the midpoint of a segment with unit tangents times the chord lies at
    // R (cos(pi/8) + sin^2(pi/8) / 2).
    const float radius = 5.0f;
    PathSpline path = {};
    path.Init(20, 1);
    std::vector<Vector> points;
    for (int k = 0; k < 8; k++)
        points.push_back({radius * std::cos(k * 0.7853982f), 0, radius * std::sin(k * 0.7853982f), 0});
    points.push_back(points[0]);
    for (const Vector& p : points)
        path.AddNode(&p);
    for (int k = 0; k < 8; k++)
        path.nodes[k].tangent = {-std::sin(k * 0.7853982f), 0, std::cos(k * 0.7853982f), 0};
    path.nodes[8].tangent = path.nodes[0].tangent;
    path.Close();
    for (int k = 0; k < 9; k++)
    {
        const Vector& p = path.nodes[k].point;
        const Vector& t = path.nodes[k].tangent;
        EXPECT_NEAR(0.0f, (p.x * t.x + p.z * t.z) / radius, 1e-5f) << k;
        EXPECT_NEAR(1.0f, std::sqrt(t.x * t.x + t.z * t.z), 1e-5f) << k;
    }
    EXPECT_EQ(path.nodes[0].tangent.x, path.nodes[8].tangent.x);
    EXPECT_EQ(path.nodes[0].tangent.z, path.nodes[8].tangent.z);
    const Vector mid = path.GetPosition(1.5f / 8.0f);
    EXPECT_NEAR(radius * 0.99710284f, std::sqrt(mid.x * mid.x + mid.z * mid.z), 1e-4f);
    path.Deinit();
}

TEST(PathSpline, RepeatedPointsGiveAFinitePath)
{
    // A point given twice makes a segment of length 0: the curve still has a place at every time.
    PathSpline path = {};
    path.Init(10, 1);
    const Vector points[5] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 1, 0}, {4, 0, 1, 0}};
    for (const Vector& p : points)
        path.AddNode(&p);
    path.Close();
    path.Close();
    for (int i = 0; i <= 100; i++)
    {
        const Vector q = path.GetPosition(i / 100.0f);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << i;
    }
    ExpectNear(points[4], path.GetPosition(1.0f), 0, "end");
    path.Deinit();
}

TEST(PathSpline, WalkFromAnEarlierSegmentGivesTheSameBits)
{
    PathSpline path = {};
    path.Init(40, 1);
    for (int k = 0; k < 30; k++)
    {
        const Vector p = {std::cos(k * 0.4f) * (10.0f + k), 0, std::sin(k * 0.4f) * (10.0f + k), 0};
        path.AddNode(&p);
    }
    path.Close();
    path.Close();
    int32 segment = 0;
    float covered = 0.0f;
    // Forwards in small steps, then one step back (which must start the search again).
    std::vector<float> times;
    for (int i = 0; i <= 400; i++)
        times.push_back(i / 400.0f);
    times.push_back(0.3f);
    for (float t : times)
    {
        const Vector a = path.GetPosition(t);
        const Vector b = path.GetPositionFrom(t, &segment, &covered);
        EXPECT_EQ(0, std::memcmp(&a, &b, 12)) << t;
    }
    path.Deinit();
}

TEST(SplineDeathTest, PositionsOutsideTheTimeOrOfAnEmptySplineAreFatal)
{
    static Spline spline = {};
    static PathSpline path = {};
    spline.Init(4, 1);
    path.Init(4, 1);
    const Vector p = {1, 0, 0, 0}, q = {2, 0, 0, 0};
    struct Case
    {
        const char* what;
        std::function<void()> run;
        const char* pattern;
    } cases[] = {
        {"spline, empty", [] { spline.GetPosition(0.5f); },
         "\\(nodeIndex\\)\nSpline::GetPosition - no nodes added\nFile: Source/Spline.cpp"},
        {"path, empty", [] { path.GetPosition(0.5f); }, "\\(nodeIndex\\)\nSpline::GetPosition - no nodes added"},
        {"spline, before 0",
         [&]
         {
             spline.AddNode(&p);
             spline.GetPosition(-0.01f);
         },
         "\\(time>=0.f && time <= 1.f\\)\nSpline::GetPosition - time not in range"},
        {"path, after 1",
         [&]
         {
             path.AddNode(&p);
             path.AddNode(&q);
             path.GetPosition(1.01f);
         },
         "\\(time>=0.f && time <= 1.f\\)\nSpline::GetPosition - time not in range"},
        {"path, not a number",
         [&]
         {
             path.AddNode(&p);
             path.GetPosition(std::numeric_limits<float>::quiet_NaN());
         },
         "Spline::GetPosition - time not in range"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.pattern) << c.what;
    spline.Deinit();
    path.Deinit();
}
