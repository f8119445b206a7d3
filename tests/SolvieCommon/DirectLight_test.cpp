/*
 * Checks how a DirectLight turns three directions and colours plus an ambient colour into
 * normalised directions and a 4x4 colour matrix. Rows 0 to 2 of the matrix hold the light colours
 * with a last element of 0, and row 3 holds the ambient colour with a last element of 1. The
 * fixture brackets its tests with DirectLight_Init and DirectLight_Deinit, because the default
 * light is available between those calls. The death test stands outside the fixture, as its cases
 * need a module that is not yet initialised.
 */
#include "DirectLight.h"

#include "FatalChecks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void ExpectRow(const Matrix& m, int row, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(m.m[row][0], x) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][1], y) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][2], z) << "row " << row;
    EXPECT_FLOAT_EQ(m.m[row][3], w) << "row " << row;
}

// Leaves w unchecked, so a test that depends on it has to compare it separately.
void ExpectVector(const Vector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

class DirectLightTest : public ::testing::Test
{
  protected:
    void SetUp() override { DirectLight_Init(); }
    void TearDown() override { DirectLight_Deinit(); }
};
} // namespace

TEST_F(DirectLightTest, TheDefaultLightIsTheDefaultTable)
{
    DirectLight* pLight = DirectLight_GetDefault();
    ASSERT_NE(pLight, nullptr);
    // (-0.2, -1.0, 0.7), (0.2, -1.0, 0.5) and (0, 1, 0) normalised.
    ExpectVector(pLight->directions[0], -0.1616904f, -0.8084521f, 0.5659165f);
    ExpectVector(pLight->directions[1], 0.1760902f, -0.8804509f, 0.4402255f);
    ExpectVector(pLight->directions[2], 0.0f, 1.0f, 0.0f);
    ExpectRow(pLight->colourMatrix, 0, 0.6f, 0.6f, 0.6f, 0.0f);
    ExpectRow(pLight->colourMatrix, 1, 0.6f, 0.6f, 0.6f, 0.0f);
    ExpectRow(pLight->colourMatrix, 2, 0.2f, 0.2f, 0.2f, 0.0f);
    ExpectRow(pLight->colourMatrix, 3, 0.3f, 0.3f, 0.3f, 1.0f); // the ambient row ends in 1 whatever its alpha
    EXPECT_FLOAT_EQ(pLight->ambient.w, 0.0f);
}

TEST_F(DirectLightTest, SetLightNormalisesAndATooShortDirectionKeepsTheOldOne)
{
    DirectLight light;
    std::memset(&light, 0, sizeof(light));
    // Gives the third direction a known value, (0, 1, 0), which the too-short direction below must
    // leave in place.
    light.SetDefault();
    // Each light is a direction followed by its colour. (3, 0, 4) has length 5 and becomes (0.6,
    // 0, 0.8); (0, -2, 0) becomes (0, -1, 0). The third is 0.0001 long: not exactly zero, so it
    // passes the fatal check, yet too short to be normalised.
    const DirectLightArray array = {
        {{3.0f, 0.0f, 4.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f},
         {0.0f, -2.0f, 0.0f, 0.0f, 0.5f, 0.6f, 0.7f, 0.8f},
         {0.0f, 0.0f, 0.0001f, 0.0f, 0.9f, 1.0f, 0.0f, 1.0f}},
        {0.25f, 0.5f, 0.75f, 0.5f},
    };
    light.SetLight(&array);
    ExpectVector(light.directions[0], 0.6f, 0.0f, 0.8f);
    ExpectVector(light.directions[1], 0.0f, -1.0f, 0.0f);
    ExpectVector(light.directions[2], 0.0f, 1.0f, 0.0f); // as the default left it
    EXPECT_FLOAT_EQ(light.colours[1].w, 0.8f);           // colours are kept as passed
    ExpectRow(light.colourMatrix, 0, 0.1f, 0.2f, 0.3f, 0.0f);
    ExpectRow(light.colourMatrix, 2, 0.9f, 1.0f, 0.0f, 0.0f);
    ExpectRow(light.colourMatrix, 3, 0.25f, 0.5f, 0.75f, 1.0f);
}

TEST_F(DirectLightTest, SetAmbientChangesOnlyTheAmbientRow)
{
    DirectLight* pLight = DirectLight_GetDefault();
    // A copy rather than a reference, as SetAmbient writes to this same matrix.
    const Matrix before = pLight->colourMatrix;
    pLight->SetAmbient(1.0f, 0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; row++)
        ExpectRow(pLight->colourMatrix, row, before.m[row][0], before.m[row][1], before.m[row][2], before.m[row][3]);
    ExpectRow(pLight->colourMatrix, 3, 1.0f, 0.0f, 0.0f, 1.0f);
}

TEST(DirectLightDeathTest, ZeroDirectionsAndTheModuleChecks)
{
    // Static, so that the lambdas can use it without a capture.
    static DirectLightArray array;
    // The patterns are regular expressions, so the parentheses and brackets of the quoted
    // condition are escaped.
    const FatalCheckCase cases[] = {
        {"light 0",
         []
         {
             array = {{{0, 0, 0, 0, 1, 1, 1, 0}, {0, 1, 0, 0, 1, 1, 1, 0}, {0, 1, 0, 0, 1, 1, 1, 0}}, {0, 0, 0, 0}};
             DirectLight_Init();
             DirectLight_GetDefault()->SetLight(&array);
         },
         "\\(!\\(\\(pLightArray\\[0\\].x == 0.0f\\) && \\(pLightArray\\[0\\].y == 0.0f\\) && "
         "\\(pLightArray\\[0\\].z == 0.0f\\)\\)\\)\nInvalid light direction passed to DirectLight::SetLight at index "
         "0"},
        {"light 2",
         []
         {
             array = {{{0, 1, 0, 0, 1, 1, 1, 0}, {0, 1, 0, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 1, 0}}, {0, 0, 0, 0}};
             DirectLight_Init();
             DirectLight_GetDefault()->SetLight(&array);
         },
         "Invalid light direction passed to DirectLight::SetLight at index 2"},
        {"init twice",
         []
         {
             DirectLight_Init();
             DirectLight_Init();
         },
         "\\(pDefaultLight == NULL\\)\nTried to re-init DirectLight module"},
        {"deinit first", [] { DirectLight_Deinit(); }, "\\(pDefaultLight\\)\nTried to de-init an before init"},
        {"default first", [] { DirectLight_GetDefault(); }, "\\(pDefaultLight\\)\nDirectLight not initialised"},
    };
    ExpectFatalChecks(cases);
}
