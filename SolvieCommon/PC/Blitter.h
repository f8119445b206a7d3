// Immediate drawing of simple primitives without meshes of their own: wire boxes, wire spheres and lines for
// debug drawing, camera-facing particle quads, 2D image and untextured quads on the 2D virtual screen, 3D
// triangle strips and 2D triangle fans. The caller fills an array of records and calls Draw on the first with the
// count; the vertices are appended to the shared vertex buffer and drawn at once. The blitter chooses no
// texture: the caller makes a material current first, or resets it for untextured drawing.
#pragma once

#include "System.h"
#include "Types.h"
#include "Vector.h"

#include <d3d8.h>

struct DX8Vertex;
struct Matrix;

// A colour of four floats in 0..1 as the device's 32-bit ARGB word.
uint32 Blitter_Colour(const Vector* pColour);

// What all immediate drawing through the shared vertex buffer shares (the blitter, fonts, the debug menu's panel,
// particles): the buffer as stream 0 in its vertex format; n vertices locked after the cursor when they fit, else
// at the start of a discarded buffer (NULL after the fatal check with the caller's condition text and message has
// been reported, when the lock fails); and the draw of the n vertices just written at the cursor, which then moves
// past them.
void Blitter_SetStream();
DX8Vertex* Blitter_LockVertices(int32 n, const char* condition, const char* message);
void Blitter_DrawAtCursor(D3DPRIMITIVETYPE type, int32 n, UINT nmbrOfPrimitives);
// 2D drawing: world identity through the current view, view identity and the 2D projection, one unit a pixel of
// the 2D virtual screen, (0, 0) at the top left, y downwards; End puts the saved view and projection back.
struct Blitter2D
{
    D3DMATRIX view;
    D3DMATRIX projection;
};
void Blitter_Begin2D(Blitter2D* pSaved);
void Blitter_End2D(const Blitter2D* pSaved);

class BlitterBox
{
  public:
    Vector min;
    Vector size;
    Vector colour;
    Vector colour2; // not drawn

    // One 16-vertex line strip a box.
    void Draw(int32 count);
};

class BlitterSphere
{
  public:
    float x, y, z;
    float radius;
    Vector colour;

    // Twenty open ten-vertex rings a sphere.
    void Draw(int32 count);
};

class Blitter_Line3D
{
  public:
    Vector start;
    Vector end;
    Vector startColour;
    Vector endColour;

    void Draw(int32 count);
};

class Blitter_Particle
{
  public:
    Vector position;
    Vector colour;
    float size;
    float rotation; // of the texture about its centre, radians

    // Quads facing the current view's camera.
    void Draw(int32 count);
};

class Blitter_Image
{
  public:
    float left, top, right, bottom, z;
    float tu0, tv0; // texture coordinates of the top left
    float tu1, tv1; // of the bottom right
    Vector colour;

    // Quads on the 2D virtual screen.
    void Draw(int32 count);
    // The same with each corner transformed by the matrix first.
    void Draw(int32 count, const Matrix* pMatrix);
};

class Blitter_UntexturedImage
{
  public:
    float left, top, right, bottom, z;
    uint32 colour; // bytes red, green, blue, alpha in memory

    void Draw(int32 count);
};

// One record a vertex.
class Blitter_TriStrip
{
  public:
    Vector position;
    Vector colour;
    float u, v;

    // One strip of count vertices in the current transforms; the float is not read.
    void Draw(int32 count, float unused);
};

class Blitter_TriFan
{
  public:
    Vector position;
    Vector colour;
    float u, v;

    // One fan of count vertices on the 2D virtual screen; the float is not read.
    void Draw2D(int32 count, float unused);
};
