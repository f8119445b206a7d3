// Directional lighting: three directional lights and an ambient colour, kept as the normalised directions and
// the colour matrix that the model shaders take. The engine's default light serves every view.
#pragma once

#include "Matrix.h"
#include "Types.h"
#include "Vector.h"

#define DIRECTLIGHT_NMBR_OF_LIGHTS 3

// One light of a light array: the direction it shines along and its colour.
struct DirectLightSource
{
    float x, y, z, w;
    float r, g, b, a;
};

// What DirectLight::SetLight takes: three lights, then the ambient colour.
struct DirectLightArray
{
    DirectLightSource lights[DIRECTLIGHT_NMBR_OF_LIGHTS];
    float ambient[4];
};
static_assert(sizeof(DirectLightArray) == 112, "three lights of eight floats and an ambient colour");

class DirectLight
{
  public:
    // Rows 0-2 the light colours (r, g, b, 0), row 3 the ambient colour (r, g, b, 1).
    Matrix colourMatrix;
    Vector directions[DIRECTLIGHT_NMBR_OF_LIGHTS]; // normalised
    Vector colours[DIRECTLIGHT_NMBR_OF_LIGHTS];    // as passed
    Vector ambient;                                // as passed

    void SetDefault();
    // A direction of exactly (0, 0, 0) is a fatal check; one too short to normalise keeps the direction it had.
    void SetLight(const DirectLightArray* pLightArray);
    void SetAmbient(float r, float g, float b, float a);
    void UpdateColourMatrix();
};

void DirectLight_Init();
void DirectLight_Deinit();
DirectLight* DirectLight_GetDefault();
