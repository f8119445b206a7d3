// Views: a camera, the world, view and projection transforms with their products, a viewport, fog settings and
// the directional light models are lit by, for drawing a 3D scene into a rectangle of the display. The engine
// keeps a default view over the whole display, made current at the start of every drawn frame; every drawing
// module reads the current view.
#pragma once

#include "Matrix.h"
#include "Types.h"
#include "Vector.h"

class DirectLight;

class View
{
  public:
    Vector position; // given to SetLookAt
    Vector target;
    Vector forward;       // row 2 of camera
    uint8 bDisableZWrite; // while set, materials drawn through this view write no depth
    Matrix camera;        // rows right, up, forward, position
    Matrix world;
    Matrix view; // the simple inverse of camera
    Matrix projection;
    Matrix worldViewProjection; // world x view x projection
    Matrix viewProjection;      // view x projection
    float viewport[4];          // left, top, right, bottom in display pixels, inclusive
    float farClip;
    float nearClip;
    float fieldOfView; // horizontal, radians
    float fogStart;
    float fogEnd;
    uint32 fogColour;    // as passed: 0x00BBGGRR
    DirectLight* pLight; // never owned

    // Over the whole display.
    View();
    View(float left, float top, float right, float bottom);

    void SetViewport(float left, float top, float right, float bottom);
    void SetLookAt(const Vector* pPosition, const Vector* pTarget);
    void SetCamera(const Matrix* pCamera);
    void SetProjection(float newFieldOfView, float newNear, float newFar);
    // NULL: the identity.
    void SetWorldMatrix(const Matrix* pMatrix);
    void SetLight(DirectLight* pNewLight) { pLight = pNewLight; }
    void Use();
    void UpdateTransforms();
    void SetFogColour(uint32 colour);
    // Prepares linear vertex fog; fog itself stays switched off.
    void SetFogRange(float start, float end);
    // The world point at a distance in front of the camera under a point of the 2D virtual screen.
    void ScreenToWorld(float x, float y, float distance, Vector* pOut) const;

  private:
    void Construct(float left, float top, float right, float bottom);
};

// The look-at camera matrix: rows right, up, forward and the position.
void View_LookAtMatrix(Matrix* pMatrix, const Vector* pPosition, const Vector* pTarget);

// The default view (owned by the module; NULL outside View_Init .. View_Deinit).
extern View* pDefaultView;

void View_Init();
void View_Deinit();
// The view last made current; reading it before any was made current is a fatal check.
View* View_GetCurrent();
// The whole render target to the colour (each 0-255) and the depth buffer to 1.0.
void View_Clear(int32 r, int32 g, int32 b, int32 a);
void View_ClearZBuffer();
// The box-visibility test of the model drawing (particles share it): the box (minimum x, y, z, w, then size x, y, z,
// w) under pMatrix, for the current view: 0 outside, 1 inside, -1 crossing an edge of the view.
int32 View_BoxVisibility(const Vector* pBox, const Matrix* pMatrix);
