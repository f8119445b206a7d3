// The box-visibility test of the model drawing.
#include "Model_local.h"

#include <gtest/gtest.h>

TEST(ModelBoxVisibility, CornersAgainstTheClipVolume)
{
    // Clip w is the depth z, clip x and y the point's own: the view volume is |x|, |y| <= z, 0 <= z <= range.
    Matrix T = {};
    T.m[0][0] = T.m[1][1] = T.m[2][2] = 1.0f;
    T.m[2][3] = 1.0f;
    struct Case
    {
        const char* what;
        Vector box[2]; // minimum, size
        float depthRange;
        int32 result;
    } cases[] = {
        {"in front, within the edges", {{-1, -1, 2, 0}, {2, 2, 1, 0}}, 100.0f, 1},
        {"touching the edges exactly", {{-2, -2, 2, 0}, {4, 4, 0, 0}}, 100.0f, 1},
        {"behind the camera", {{-1, -1, -5, 0}, {2, 2, 4, 0}}, 100.0f, 0},
        {"across the camera plane", {{-0.5f, -0.5f, -1, 0}, {1, 1, 2, 0}}, 100.0f, -1},
        {"right of the view", {{5, -1, 2, 0}, {1, 2, 1, 0}}, 100.0f, 0},
        {"above the view", {{-1, 3, 2, 0}, {2, 1, 0.5f, 0}}, 100.0f, 0},
        {"below and left, apart", {{-9, -9, 2, 0}, {1, 1, 1, 0}}, 100.0f, 0},
        {"over the right edge", {{1, -1, 2, 0}, {2, 2, 1, 0}}, 100.0f, -1},
        {"beyond the depth range", {{-1, -1, 50, 0}, {2, 2, 10, 0}}, 40.0f, 0},
        {"reaching past the depth range", {{-1, -1, 30, 0}, {2, 2, 20, 0}}, 40.0f, -1},
        // Corners on different sides of the view, none inside: no one plane has them all out.
        {"spanning the view", {{-50, -50, 10, 0}, {100, 100, 1, 0}}, 100.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model_BoxVisibility(c.box, &T, c.depthRange), c.result) << c.what;
}
