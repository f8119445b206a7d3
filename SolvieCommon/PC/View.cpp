/*
 * Keeps a camera's world, view and projection matrices and sends them, with the viewport and fog,
 * to the Direct3D device. The camera matrix is built from a position and a target or given whole;
 * its inverse becomes the view matrix, and the combined products are worked out again when one of
 * their parts changes. The setters call the device at once, so it must exist before a View is
 * constructed. View_Init makes the default view, but a view becomes current only through Use.
 */
#include "View.h"

#include "Assert.h"
#include "DirectLight.h"
#include "Heap.h"
#include "System.h"

#include <cmath>
#include <cstring>
#include <new>

View* pDefaultView = NULL;
static View* pCurrentView = NULL;

#define VIEW_DEFAULT_FIELD_OF_VIEW 1.5707964f // a quarter turn
#define VIEW_DEFAULT_NEAR 0.5f
#define VIEW_DEFAULT_FAR 1000.0f
#define VIEW_DEFAULT_FOG_START 500.0f
#define VIEW_DEFAULT_FOG_END 900.0f
#define VIEW_DEFAULT_FOG_COLOUR 0x808080u
// The display is taken as 4 : 3 and the field of view as horizontal.
#define VIEW_ASPECT 1.3333334f

// Render states take a DWORD, and for fog distances Direct3D expects the float's own bits, not its
// value converted: 500.0f goes out as 0x43FA0000.
static DWORD View_FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

static const D3DMATRIX* View_D3D(const Matrix* pMatrix)
{
    static_assert(sizeof(Matrix) == sizeof(D3DMATRIX), "matrices go to the device as they stand");
    return reinterpret_cast<const D3DMATRIX*>(pMatrix);
}

void View_LookAtMatrix(Matrix* pMatrix, const Vector* pPosition, const Vector* pTarget)
{
    // Rows 0 to 2 are the camera's right, up and forward axes, row 3 its position. From the origin
    // towards (0, 0, 1) this gives the identity. The target must not lie on, straight above or
    // straight below the position: the cross product with up is then zero and leaves no right
    // axis.
    const Vector up = {0.0f, 1.0f, 0.0f, 0.0f};
    Vector forward = {pTarget->x - pPosition->x, pTarget->y - pPosition->y, pTarget->z - pPosition->z, 0.0f};
    forward.Normalise(&forward);
    Vector right = {0.0f, 0.0f, 0.0f, 0.0f};
    right.Cross(&forward, &up); // (0, 1, 0) x forward
    right.Normalise(&right);
    Vector cameraUp = {0.0f, 0.0f, 0.0f, 0.0f};
    cameraUp.Cross(&right, &forward); // forward x right
    const Vector* rows[3] = {&right, &cameraUp, &forward};
    for (int32 i = 0; i < 3; i++)
    {
        pMatrix->m[i][0] = rows[i]->x;
        pMatrix->m[i][1] = rows[i]->y;
        pMatrix->m[i][2] = rows[i]->z;
        pMatrix->m[i][3] = 0.0f;
    }
    pMatrix->m[3][0] = pPosition->x;
    pMatrix->m[3][1] = pPosition->y;
    pMatrix->m[3][2] = pPosition->z;
    pMatrix->m[3][3] = 1.0f;
}

View::View()
{
    Construct(0.0f, 0.0f, (float)(DisplaySettings.displayWidth - 1), (float)(DisplaySettings.displayHeight - 1));
}

View::View(float left, float top, float right, float bottom)
{
    Construct(left, top, right, bottom);
}

void View::Construct(float left, float top, float right, float bottom)
{
    // Identities come first because SetLookAt already multiplies by world and projection, before
    // SetProjection has filled the latter in.
    world.SetIdentity();
    view.SetIdentity();
    projection.SetIdentity();
    const Vector origin = {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector ahead = {0.0f, 0.0f, 1.0f, 0.0f};
    SetLookAt(&origin, &ahead);
    SetProjection(VIEW_DEFAULT_FIELD_OF_VIEW, VIEW_DEFAULT_NEAR, VIEW_DEFAULT_FAR);
    // The device's fog range is not touched here; the colour is.
    fogStart = VIEW_DEFAULT_FOG_START;
    fogEnd = VIEW_DEFAULT_FOG_END;
    SetFogColour(VIEW_DEFAULT_FOG_COLOUR);
    pLight = DirectLight_GetDefault();
    bDisableZWrite = 0;
    SetViewport(left, top, right, bottom);
}

void View::SetViewport(float left, float top, float right, float bottom)
{
    viewport[0] = left;
    viewport[1] = top;
    viewport[2] = right;
    viewport[3] = bottom;
    D3DVIEWPORT8 deviceViewport;
    deviceViewport.X = (DWORD)(int32)left;
    deviceViewport.Y = (DWORD)(int32)top;
    // Edges are inclusive, hence the + 1: left 0 and right 639 give a width of 640.
    deviceViewport.Width = (DWORD)(int32)(right - (float)deviceViewport.X + 1.0f);
    deviceViewport.Height = (DWORD)(int32)(bottom - (float)deviceViewport.Y + 1.0f);
    deviceViewport.MinZ = 0.0f;
    deviceViewport.MaxZ = 1.0f;
    pd3dDevice->SetViewport(&deviceViewport);
}

void View::SetLookAt(const Vector* pPosition, const Vector* pTarget)
{
    position = *pPosition;
    target = *pTarget;
    View_LookAtMatrix(&camera, pPosition, pTarget);
    forward = {camera.m[2][0], camera.m[2][1], camera.m[2][2], camera.m[2][3]};
    view.InverseSimple(&camera);
    UpdateTransforms();
}

void View::SetCamera(const Matrix* pCamera)
{
    if (pCamera == NULL)
    {
        Assert_Fail("pCamera != NULL", "Camera matrix is NULL!", __FILE__, __LINE__);
        return;
    }
    camera = *pCamera;
    view.InverseSimple(&camera);
    UpdateTransforms();
}

void View::SetProjection(float newFieldOfView, float newNear, float newFar)
{
    // A quarter turn gives h = 1 / tan(45 degrees) = 1, and 1.3333 for y. With near 0.5 and far
    // 1000, q is about 1.0005, so depth after the divide by w is 0 at the near plane and 1 at the
    // far one. Near and far must differ, or q divides by zero.
    const float h = 1.0f / std::tan(newFieldOfView / 2.0f);
    const float q = newFar / (newFar - newNear);
    std::memset(&projection, 0, sizeof(projection));
    projection.m[0][0] = h;
    projection.m[1][1] = h * VIEW_ASPECT;
    projection.m[2][2] = q;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -q * newNear;
    viewProjection.Multiply4x4(&view, &projection);
    worldViewProjection.Multiply4x4(&world, &viewProjection);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, View_D3D(&projection));
    nearClip = newNear;
    farClip = newFar;
    fieldOfView = newFieldOfView;
}

void View::SetWorldMatrix(const Matrix* pMatrix)
{
    if (pMatrix)
    {
        world = *pMatrix;
        worldViewProjection.Multiply4x4(&world, &viewProjection);
    }
    else
    {
        world.SetIdentity();
        worldViewProjection = viewProjection;
    }
    // World and view go to the device apart here, replacing the product that UpdateTransforms
    // leaves in the view slot; with that still there, fixed-function drawing would apply the world
    // matrix twice.
    pd3dDevice->SetTransform(D3DTS_WORLDMATRIX(0), View_D3D(&world));
    pd3dDevice->SetTransform(D3DTS_VIEW, View_D3D(&view));
}

void View::Use()
{
    pCurrentView = this;
    SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    UpdateTransforms();
}

void View::UpdateTransforms()
{
    viewProjection.Multiply4x4(&view, &projection);
    worldViewProjection.Multiply4x4(&world, &viewProjection);
    // The device's world transform is left alone: fixed-function drawing starts with SetWorldMatrix.
    Matrix worldView;
    worldView.Multiply4x4(&world, &view);
    pd3dDevice->SetTransform(D3DTS_VIEW, View_D3D(&worldView));
    pd3dDevice->SetTransform(D3DTS_PROJECTION, View_D3D(&projection));
}

void View::SetFogColour(uint32 colour)
{
    fogColour = colour;
    // The given colour has red in its low byte, while the device wants blue there: 0x0000FF
    // becomes 0xFFFF0000.
    const uint32 red = colour & 0xFF;
    const uint32 green = (colour >> 8) & 0xFF;
    const uint32 blue = (colour >> 16) & 0xFF;
    pd3dDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u | (red << 16) | (green << 8) | blue);
}

void View::SetFogRange(float start, float end)
{
    fogStart = start;
    fogEnd = end;
    pd3dDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    pd3dDevice->SetRenderState(D3DRS_FOGSTART, View_FloatBits(start));
    pd3dDevice->SetRenderState(D3DRS_FOGEND, View_FloatBits(end));
}

void View::ScreenToWorld(float x, float y, float distance, Vector* pOut) const
{
    // s is the width of the visible plane at this distance, and 0.75 of it the height. With a
    // quarter turn and distance 10, s is 20, so the left edge is at -10 and the top edge at +7.5.
    // The camera turns this offset, then its forward row times the distance and its position are
    // added.
    const float s = 2.0f * std::tan(fieldOfView / 2.0f) * distance;
    const Vector local = {(x / DisplaySettings.screenWidth - 0.5f) * s,
                          (0.5f - y / DisplaySettings.screenHeight) * s * 0.75f, 0.0f, 0.0f};
    Vector turned = local;
    turned.ApplyRotMatrix(&local, &camera);
    pOut->x = turned.x + camera.m[2][0] * distance + camera.m[3][0];
    pOut->y = turned.y + camera.m[2][1] * distance + camera.m[3][1];
    pOut->z = turned.z + camera.m[2][2] * distance + camera.m[3][2];
}

void View_Init()
{
    if (pDefaultView != NULL)
    {
        Assert_Fail("pDefaultView == NULL", "Attempt to reinit the view module", __FILE__, __LINE__);
        return;
    }
    // Built in heap memory by placement new, so View_Deinit has to run the destructor and free the
    // block itself.
    pDefaultView = new (Heap_MemAlloc(sizeof(View)))
        View(0.0f, 0.0f, (float)(DisplaySettings.displayWidth - 1), (float)(DisplaySettings.displayHeight - 1));
    pCurrentView = NULL;
}

void View_Deinit()
{
    if (!pDefaultView)
    {
        Assert_Fail("pDefaultView", "Tried to deinit view before Init", __FILE__, __LINE__);
        return;
    }
    pDefaultView->~View();
    Heap_MemFree(pDefaultView);
    pDefaultView = NULL;
    // No view stays current once the module has gone (the default view was just freed).
    pCurrentView = NULL;
}

View* View_GetCurrent()
{
    if (!pCurrentView)
        Assert_Fail("pCurrentView", "Cant use view outside of Game_Draw", __FILE__, __LINE__);
    return pCurrentView;
}

void View_Clear(int32 r, int32 g, int32 b, int32 a)
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(a, r, g, b), 1.0f, 0);
}

void View_ClearZBuffer()
{
    pd3dDevice->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}
