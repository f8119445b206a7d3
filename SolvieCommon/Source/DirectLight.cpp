/*
 * Holds three directional lights and an ambient colour, and packs their colours into one matrix.
 * DirectLight_Init allocates a shared default light and fills it from a constant table;
 * DirectLight_GetDefault hands it out until DirectLight_Deinit frees it. Both setters end in
 * UpdateColourMatrix, which keeps the matrix in step with the colours.
 */
#include "DirectLight.h"

#include "Assert.h"
#include "Heap.h"

#include <cstring>

static DirectLight* pDefaultLight = NULL;

// Each light is a direction x, y, z, w followed by a colour r, g, b, a; the last row is the
// ambient colour. The directions need not have length 1, as SetLight normalises them.
static const DirectLightArray defaultLightArray = {
    {
        {-0.2f, -1.0f, 0.7f, 0.0f, 0.6f, 0.6f, 0.6f, 0.0f},
        {0.2f, -1.0f, 0.5f, 0.0f, 0.6f, 0.6f, 0.6f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.0f},
    },
    {0.3f, 0.3f, 0.3f, 0.0f},
};

void DirectLight_Init()
{
    if (pDefaultLight != NULL)
    {
        Assert_Fail("pDefaultLight == NULL", "Tried to re-init DirectLight module", __FILE__, __LINE__);
        return;
    }
    pDefaultLight = (DirectLight*)Heap_MemAlloc(sizeof(DirectLight));
    std::memset(pDefaultLight, 0, sizeof(DirectLight));
    pDefaultLight->SetDefault();
}

void DirectLight_Deinit()
{
    if (!pDefaultLight)
    {
        Assert_Fail("pDefaultLight", "Tried to de-init an before init", __FILE__, __LINE__);
        return;
    }
    Heap_MemFree(pDefaultLight);
    // Cleared so that DirectLight_Init can run again.
    pDefaultLight = NULL;
}

DirectLight* DirectLight_GetDefault()
{
    if (!pDefaultLight)
        Assert_Fail("pDefaultLight", "DirectLight not initialised", __FILE__, __LINE__);
    return pDefaultLight;
}

void DirectLight::SetDefault()
{
    SetLight(&defaultLightArray);
}

void DirectLight::SetLight(const DirectLightArray* pLightArray)
{
    static const char* const conditions[DIRECTLIGHT_NMBR_OF_LIGHTS] = {
        "!((pLightArray[0].x == 0.0f) && (pLightArray[0].y == 0.0f) && (pLightArray[0].z == 0.0f))",
        "!((pLightArray[1].x == 0.0f) && (pLightArray[1].y == 0.0f) && (pLightArray[1].z == 0.0f))",
        "!((pLightArray[2].x == 0.0f) && (pLightArray[2].y == 0.0f) && (pLightArray[2].z == 0.0f))",
    };
    static const char* const messages[DIRECTLIGHT_NMBR_OF_LIGHTS] = {
        "Invalid light direction passed to DirectLight::SetLight at index 0",
        "Invalid light direction passed to DirectLight::SetLight at index 1",
        "Invalid light direction passed to DirectLight::SetLight at index 2",
    };
    // All three directions are checked before anything is stored, so a zero direction, which has
    // no unit vector, leaves the whole light as it was.
    for (int32 i = 0; i < DIRECTLIGHT_NMBR_OF_LIGHTS; i++)
    {
        const DirectLightSource& light = pLightArray->lights[i];
        if (light.x == 0.0f && light.y == 0.0f && light.z == 0.0f)
        {
            Assert_Fail(conditions[i], messages[i], __FILE__, __LINE__);
            return;
        }
    }
    for (int32 i = 0; i < DIRECTLIGHT_NMBR_OF_LIGHTS; i++)
    {
        const DirectLightSource& light = pLightArray->lights[i];
        const Vector direction = {light.x, light.y, light.z, light.w};
        directions[i].Normalise(&direction);
        colours[i] = {light.r, light.g, light.b, light.a};
    }
    ambient = {pLightArray->ambient[0], pLightArray->ambient[1], pLightArray->ambient[2], pLightArray->ambient[3]};
    UpdateColourMatrix();
}

void DirectLight::SetAmbient(float r, float g, float b, float a)
{
    ambient = {r, g, b, a};
    UpdateColourMatrix();
}

// Rows 0 to 2 are the light colours and row 3 is the ambient. A row vector (a, b, c, 1) times this
// matrix gives the colours weighted by a, b, c plus the ambient: with the default light, (1, 0, 0,
// 1) gives red 0.6 + 0.3 = 0.9. The alphas of the colours are left out.
void DirectLight::UpdateColourMatrix()
{
    for (int32 i = 0; i < DIRECTLIGHT_NMBR_OF_LIGHTS; i++)
    {
        colourMatrix.m[i][0] = colours[i].x;
        colourMatrix.m[i][1] = colours[i].y;
        colourMatrix.m[i][2] = colours[i].z;
        colourMatrix.m[i][3] = 0.0f;
    }
    colourMatrix.m[3][0] = ambient.x;
    colourMatrix.m[3][1] = ambient.y;
    colourMatrix.m[3][2] = ambient.z;
    colourMatrix.m[3][3] = 1.0f;
}
