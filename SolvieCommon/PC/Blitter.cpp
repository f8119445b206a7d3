/*
 * Turns arrays of shapes, particles and images into DX8Vertex data in one shared vertex buffer and
 * draws them at once. A draw method is called on the first element of an array and walks it as
 * this[i]. The usual path is to check the count, lock room at verticeListCursor, write the
 * vertices, unlock, and draw. Only the draw moves the cursor on, so each lock needs a draw of the
 * same size before the next lock. The 2D kinds also swap the view and projection transforms around
 * the draw and put them back.
 */
#include "Blitter.h"

#include "Assert.h"
#include "Material.h"
#include "Matrix.h"
#include "StdMath.h"
#include "System.h"
#include "View.h"

#include <d3dx8.h>

// Vertices locked for one box, one sphere strip and one quad. Each must equal what the filling
// loop writes, since the same number sizes the lock and advances the cursor.
#define BLITTER_BOX_VERTICES 16
#define BLITTER_RING_VERTICES 10
#define BLITTER_QUAD_VERTICES 6
// Sphere rings and their points are a tenth of a turn apart.
#define BLITTER_SPHERE_STEP 0.62831855f

// Packs a float colour into the device's ARGB layout, truncating each channel: 0.5 gives 127.
// Nothing is clamped, so channels outside 0..1 wrap: 1.5 gives 382, which is kept as 126.
uint32 Blitter_Colour(const Vector* pColour)
{
    // The cast goes through int32 because converting a negative float straight to an unsigned type
    // is undefined. Alpha needs no mask, as the shift by 24 drops its higher bits.
    const uint32 a = (uint32)(int32)(pColour->w * 255.0f);
    const uint32 r = (uint32)(int32)(pColour->x * 255.0f) & 255;
    const uint32 g = (uint32)(int32)(pColour->y * 255.0f) & 255;
    const uint32 b = (uint32)(int32)(pColour->z * 255.0f) & 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The stride and the vertex format both describe DX8Vertex, so a change to that struct must be
// matched in DX8_VERTEX_FVF.
void Blitter_SetStream()
{
    pd3dDevice->SetStreamSource(0, pVerticeList, sizeof(DX8Vertex));
    pd3dDevice->SetVertexShader(DX8_VERTEX_FVF);
}

// Returns room for n vertices, or NULL when the lock fails. The cursor counts vertices while Lock
// takes bytes, hence the multiplications. The caller must unlock before drawing.
DX8Vertex* Blitter_LockVertices(int32 n, const char* condition, const char* message)
{
    BYTE* pData = NULL;
    HRESULT result;
    // The test is strict: with the cursor at DX8_MAX_VERTICES - 10, a request for 10 starts the
    // buffer afresh. NOOVERWRITE promises the driver that vertices of earlier draws stay
    // untouched, so it need not wait for them.
    if (verticeListCursor + n < DX8_MAX_VERTICES)
        result = pVerticeList->Lock((UINT)(verticeListCursor * (int32)sizeof(DX8Vertex)),
                                    (UINT)(n * (int32)sizeof(DX8Vertex)), &pData, D3DLOCK_NOOVERWRITE);
    else
    {
        // DISCARD gives up the old contents, and draws still pending keep their own copy. The data
        // now starts at offset 0, so the cursor must go back to 0 before Blitter_DrawAtCursor uses
        // it as the first vertex.
        result = pVerticeList->Lock(0, (UINT)(n * (int32)sizeof(DX8Vertex)), &pData, D3DLOCK_DISCARD);
        verticeListCursor = 0;
    }
    if (FAILED(result))
    {
        Assert_Fail(condition, message, __FILE__, __LINE__);
        return NULL;
    }
    return (DX8Vertex*)pData;
}

// The blitter's own draws report the lock's failure as the device result.
static DX8Vertex* Blitter_Lock(int32 n, const char* message)
{
    return Blitter_LockVertices(n, "SUCCEEDED(result)", message);
}

// Draws the n vertices just written at the cursor and moves the cursor past them.
void Blitter_DrawAtCursor(D3DPRIMITIVETYPE type, int32 n, UINT nmbrOfPrimitives)
{
    // The draw has to read the cursor before it is advanced, because it still marks the first of
    // the new vertices. n counts vertices, not primitives: a box passes 16 vertices and 15 lines.
    pd3dDevice->DrawPrimitive(type, (UINT)verticeListCursor, nmbrOfPrimitives);
    verticeListCursor += n;
}

// Leaves u and v unwritten, so they hold whatever the locked memory contains; Blitter_PutTextured
// fills them in.
static void Blitter_Put(DX8Vertex* pVertex, float x, float y, float z, uint32 colour)
{
    pVertex->x = x;
    pVertex->y = y;
    pVertex->z = z;
    pVertex->colour = colour;
}

static void Blitter_PutTextured(DX8Vertex* pVertex, float x, float y, float z, uint32 colour, float u, float v)
{
    Blitter_Put(pVertex, x, y, z, colour);
    pVertex->u = u;
    pVertex->v = v;
}

// Reports and refuses a count below the least that makes a primitive. This also keeps zero and
// negative counts away from the size arithmetic and the unsigned primitive counts.
static bool Blitter_CheckCount(int32 count, int32 least, const char* condition, const char* message)
{
    if (count >= least)
        return true;
    Assert_Fail(condition, message, __FILE__, __LINE__);
    return false;
}

// A single call must fit the buffer when it does not fit after the cursor.
static bool Blitter_CheckFits(int64 n, const char* condition, const char* message)
{
    // The sum is done in 64 bits, so a huge count is refused instead of wrapping round. The second
    // test covers a request that misses the room after the cursor but fits once the lock starts
    // again at 0.
    if (verticeListCursor + n < DX8_MAX_VERTICES || n < DX8_MAX_VERTICES)
        return true;
    Assert_Fail(condition, message, __FILE__, __LINE__);
    return false;
}

// Sets culling from the shared cullingDisabled flag, not from what the device had before the draw.
static void Blitter_RestoreCulling()
{
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, cullingDisabled ? D3DCULL_NONE : D3DCULL_CW);
}

// Saves the view and projection in pSaved and sets up a projection from the screen size, so that
// vertices can be given in screen units. Pair it with Blitter_End2D on the same struct.
void Blitter_Begin2D(Blitter2D* pSaved)
{
    View* pView = View_GetCurrent();
    // The world matrix is reset through the current view, if there is one. It is not stored in
    // pSaved, so Blitter_End2D does not bring it back.
    if (pView)
        pView->SetWorldMatrix(NULL);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    pd3dDevice->GetTransform(D3DTS_VIEW, &pSaved->view);
    pd3dDevice->SetTransform(D3DTS_VIEW, &identity);
    pd3dDevice->GetTransform(D3DTS_PROJECTION, &pSaved->projection);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &identity);
    System_Set2DProjection(0.0f, DisplaySettings.screenWidth, DisplaySettings.screenHeight, 0.0f, 0.0f, -1.0f);
}

void Blitter_End2D(const Blitter2D* pSaved)
{
    pd3dDevice->SetTransform(D3DTS_VIEW, &pSaved->view);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &pSaved->projection);
}

// The vertices must already be written and unlocked; only the transforms change around the draw.
static void Blitter_Draw2D(D3DPRIMITIVETYPE type, int32 n, UINT nmbrOfPrimitives)
{
    Blitter2D saved;
    Blitter_Begin2D(&saved);
    Blitter_DrawAtCursor(type, n, nmbrOfPrimitives);
    Blitter_End2D(&saved);
}

void BlitterBox::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    // The corners in the order one line strip runs through all twelve edges.
    static const int32 strip[BLITTER_BOX_VERTICES] = {0, 1, 2, 3, 7, 6, 5, 4, 7, 3, 0, 4, 5, 1, 2, 6};
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Blending is off while the boxes are drawn, so the alpha of their colour does not make them
    // see-through. It is switched on afterwards whatever it was before.
    pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Blitter_SetStream();
    for (int32 i = 0; i < count; i++)
    {
        const BlitterBox& box = this[i];
        const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
        const float x1 = x0 + box.size.x, y1 = y0 + box.size.y, z1 = z0 + box.size.z;
        const float corners[8][3] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                                     {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
        DX8Vertex* pVertex = Blitter_Lock(BLITTER_BOX_VERTICES, "BlitterBox::Draw: failed to lock pVerticeList");
        // Leaving the loop instead of the method lets the render states below be restored.
        if (!pVertex)
            break;
        const uint32 colour = Blitter_Colour(&box.colour);
        for (int32 corner : strip)
            Blitter_Put(pVertex++, corners[corner][0], corners[corner][1], corners[corner][2], colour);
        pVerticeList->Unlock();
        Blitter_DrawAtCursor(D3DPT_LINESTRIP, BLITTER_BOX_VERTICES, BLITTER_BOX_VERTICES - 1);
    }
    pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Blitter_RestoreCulling();
}

// Draws each sphere as twenty line strips of ten points, two for each of ten theta steps, each
// strip with its own lock and draw.
void BlitterSphere::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Blitter_SetStream();
    for (int32 i = 0; i < count; i++)
    {
        const BlitterSphere& sphere = this[i];
        const uint32 colour = Blitter_Colour(&sphere.colour);
        const float r = sphere.radius;
        // Theta runs a full turn although half would reach every latitude. The ring at a turn
        // minus theta has the same height but starts on the opposite side, so it covers the gap
        // the other leaves open. Meridians half a turn apart fill each other's gaps likewise.
        for (float theta = 0.0f; theta < TWO_PI; theta += BLITTER_SPHERE_STEP)
        {
            const float sinTheta = FastSin(theta), cosTheta = FastCos(theta);
            // A latitude ring, then a meridian; neither is closed.
            for (int32 ring = 0; ring < 2; ring++)
            {
                DX8Vertex* pVertex =
                    Blitter_Lock(BLITTER_RING_VERTICES, "BlitterSphere::Draw: failed to lock pVerticeList");
                if (!pVertex)
                    return;
                // Must run exactly BLITTER_RING_VERTICES times, since only that many vertices are
                // locked. Ten steps of 0.62831855 reach a full turn, so a change to the step needs
                // a change to that count.
                for (float a = 0.0f; a < TWO_PI; a += BLITTER_SPHERE_STEP)
                {
                    const float sinA = FastSin(a), cosA = FastCos(a);
                    if (ring == 0)
                        Blitter_Put(pVertex++, sphere.x + r * sinTheta * cosA, sphere.y + r * sinTheta * sinA,
                                    sphere.z + r * cosTheta, colour);
                    else
                        Blitter_Put(pVertex++, sphere.x + r * sinA * cosTheta, sphere.y + r * sinA * sinTheta,
                                    sphere.z + r * cosA, colour);
                }
                pVerticeList->Unlock();
                Blitter_DrawAtCursor(D3DPT_LINESTRIP, BLITTER_RING_VERTICES, BLITTER_RING_VERTICES - 1);
            }
        }
    }
    Blitter_RestoreCulling();
}

void Blitter_Line3D::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    // Two vertices per line, widened before doubling so that a large count cannot overflow ahead
    // of the fit check.
    const int64 n = (int64)count * 2;
    if (!Blitter_CheckFits(n, "count*2 < DX8_MAX_VERTICES",
                           "Blitter_Line3D::Draw - too many vertices to fit in buffer"))
        return;
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DX8Vertex* pVertex = Blitter_Lock((int32)n, "Blitter_Line3D::Draw: failed to lock pVerticeList");
    // All lines share one lock and one draw. If the lock fails, the draw is skipped but culling is
    // still restored.
    if (pVertex)
    {
        for (int32 i = 0; i < count; i++)
        {
            const Blitter_Line3D& line = this[i];
            Blitter_Put(pVertex++, line.start.x, line.start.y, line.start.z, Blitter_Colour(&line.startColour));
            Blitter_Put(pVertex++, line.end.x, line.end.y, line.end.z, Blitter_Colour(&line.endColour));
        }
        pVerticeList->Unlock();
        Blitter_SetStream();
        Blitter_DrawAtCursor(D3DPT_LINELIST, (int32)n, (UINT)count);
    }
    Blitter_RestoreCulling();
}

// Draws each particle as a textured square facing the camera, built from the camera's axes.
// Without a current view there are no axes, so it returns before changing any device state.
void Blitter_Particle::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    View* pView = View_GetCurrent();
    if (!pView)
        return;
    const Matrix& camera = pView->camera;
    // Rows 0 and 1 of the camera matrix serve as the right and up directions in world space.
    const float right[3] = {camera.m[0][0], camera.m[0][1], camera.m[0][2]};
    const float up[3] = {camera.m[1][0], camera.m[1][1], camera.m[1][2]};
    DWORD addressU = 0, addressV = 0;
    pd3dDevice->GetTextureStageState(0, D3DTSS_ADDRESSU, &addressU);
    pd3dDevice->GetTextureStageState(0, D3DTSS_ADDRESSV, &addressV);
    // Rotated texture coordinates can leave 0..1: an eighth of a turn takes (0, 0) to about (0.5,
    // -0.21). Clamping repeats the edge texels there instead of wrapping in the opposite side of
    // the texture.
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    Blitter_SetStream();
    const int32 n = count * BLITTER_QUAD_VERTICES;
    DX8Vertex* pVertex = Blitter_Lock(n, "Blitter_Particle::Draw: failed to lock pVerticeBuffer");
    if (pVertex)
    {
        for (int32 i = 0; i < count; i++)
        {
            const Blitter_Particle& particle = this[i];
            const float s = particle.size;
            float corner[4][3]; // P + D, P + S, P - S, P - D with D = (up - right) s, S = (up + right) s
            for (int32 k = 0; k < 3; k++)
            {
                // Reads x, y and z as an array, so they must stay adjacent floats in that order.
                const float p = (&particle.position.x)[k];
                // Size is half the side. With right (1, 0, 0), up (0, 1, 0), position 0 and size
                // 2, the corners are (-2, 2), (2, 2), (-2, -2) and (2, -2), a square 4 wide.
                const float d = (up[k] - right[k]) * s;
                const float sum = (up[k] + right[k]) * s;
                corner[0][k] = p + d;
                corner[1][k] = p + sum;
                corner[2][k] = p - sum;
                corner[3][k] = p - d;
            }
            float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
            // The square itself stays put and the texture turns about its centre (0.5, 0.5). A
            // quarter turn takes (0, 0) to (1, 0).
            if (particle.rotation != 0.0f)
            {
                const float sinR = FastSin(particle.rotation), cosR = FastCos(particle.rotation);
                for (float* pUv : uv)
                {
                    const float du = pUv[0] - 0.5f, dv = pUv[1] - 0.5f;
                    pUv[0] = du * cosR - dv * sinR + 0.5f;
                    pUv[1] = dv * cosR + du * sinR + 0.5f;
                }
            }
            const uint32 colour = Blitter_Colour(&particle.colour);
            static const int32 order[BLITTER_QUAD_VERTICES] = {0, 2, 1, 2, 1, 3};
            for (int32 c : order)
                Blitter_PutTextured(pVertex++, corner[c][0], corner[c][1], corner[c][2], colour, uv[c][0], uv[c][1]);
        }
        pVerticeList->Unlock();
        Blitter_DrawAtCursor(D3DPT_TRIANGLELIST, n, (UINT)count * 2);
    }
    // Stands outside the lock test so that the caller's addressing modes come back even when
    // nothing was drawn.
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, addressU);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, addressV);
}

// The six vertices of image quads, each corner first transformed by the matrix when one is given.
static void Blitter_DrawImages(const Blitter_Image* pImages, int32 count, const Matrix* pMatrix)
{
    Blitter_SetStream();
    const int32 n = count * BLITTER_QUAD_VERTICES;
    DX8Vertex* pVertex = Blitter_Lock(n, "Blitter_Image::Draw: failed to lock pVerticeList");
    if (!pVertex)
        return;
    for (int32 i = 0; i < count; i++)
    {
        const Blitter_Image& image = pImages[i];
        // Corners: top left, bottom left, top right, bottom right.
        Vector corners[4] = {{image.left, image.top, image.z, 1.0f},
                             {image.left, image.bottom, image.z, 1.0f},
                             {image.right, image.top, image.z, 1.0f},
                             {image.right, image.bottom, image.z, 1.0f}};
        // The matrix is applied here, to the positions alone, because the 2D setup resets the
        // world matrix and replaces the view. The result is written over its own input, so
        // ApplyMatrix must allow both to be the same vector.
        if (pMatrix)
            for (Vector& corner : corners)
                corner.ApplyMatrix(&corner, pMatrix);
        const float uv[4][2] = {
            {image.tu0, image.tv0}, {image.tu0, image.tv1}, {image.tu1, image.tv0}, {image.tu1, image.tv1}};
        const uint32 colour = Blitter_Colour(&image.colour);
        // Corners 1 and 2 are the shared diagonal; this order and the uv table both depend on the
        // corner order above.
        static const int32 order[BLITTER_QUAD_VERTICES] = {0, 1, 2, 1, 2, 3};
        for (int32 c : order)
            Blitter_PutTextured(pVertex++, corners[c].x, corners[c].y, corners[c].z, colour, uv[c][0], uv[c][1]);
    }
    pVerticeList->Unlock();
    Blitter_Draw2D(D3DPT_TRIANGLELIST, n, (UINT)count * 2);
}

void Blitter_Image::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    Blitter_DrawImages(this, count, NULL);
}

void Blitter_Image::Draw(int32 count, const Matrix* pMatrix)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    if (!pMatrix)
    {
        Assert_Fail("pMatrix", "NULL pointer", __FILE__, __LINE__);
        return;
    }
    Blitter_DrawImages(this, count, pMatrix);
}

void Blitter_UntexturedImage::Draw(int32 count)
{
    if (!Blitter_CheckCount(count, 1, "count >= 1", "Count is less than 1"))
        return;
    Material_ResetCurrent(-1);
    Blitter_SetStream();
    const int32 n = count * BLITTER_QUAD_VERTICES;
    DX8Vertex* pVertex = Blitter_Lock(n, "Blitter_UntexturedImage::Draw: failed to lock pVerticeList");
    if (!pVertex)
        return;
    for (int32 i = 0; i < count; i++)
    {
        const Blitter_UntexturedImage& image = this[i];
        const uint32 rgba = image.colour;
        // The colour arrives packed with red in the lowest byte, so red and blue trade places
        // while alpha and green stay: 0xFF112233 becomes 0xFF332211.
        const uint32 colour = (rgba & 0xFF000000u) | ((rgba & 0xFF) << 16) | (rgba & 0xFF00) | ((rgba >> 16) & 0xFF);
        // Two triangles, top left, bottom left, top right and then top right, bottom left, bottom
        // right, both winding the same way.
        const float corners[BLITTER_QUAD_VERTICES][2] = {{image.left, image.top},    {image.left, image.bottom},
                                                         {image.right, image.top},   {image.right, image.top},
                                                         {image.left, image.bottom}, {image.right, image.bottom}};
        for (const float* pCorner : corners)
            Blitter_Put(pVertex++, pCorner[0], pCorner[1], image.z, colour);
    }
    pVerticeList->Unlock();
    Blitter_Draw2D(D3DPT_TRIANGLELIST, n, (UINT)count * 2);
}

// Copies strip or fan records into the buffer; false when nothing was written.
template <class Record> static bool Blitter_CopyVertices(const Record* pRecords, int32 count, const char* message)
{
    DX8Vertex* pVertex = Blitter_Lock(count, message);
    if (!pVertex)
        return false;
    for (int32 i = 0; i < count; i++)
    {
        const Record& record = pRecords[i];
        Blitter_PutTextured(pVertex++, record.position.x, record.position.y, record.position.z,
                            Blitter_Colour(&record.colour), record.u, record.v);
    }
    pVerticeList->Unlock();
    Blitter_SetStream();
    return true;
}

void Blitter_TriStrip::Draw(int32 count, float unused)
{
    (void)unused;
    if (!Blitter_CheckCount(count, 3, "count >= 3", "Count is less than 3"))
        return;
    if (!Blitter_CheckFits(count, "count < DX8_MAX_VERTICES",
                           "Blitter_TriStrip::Draw - too many vertices to fit in buffer"))
        return;
    // Triangles in a strip alternate in winding by themselves, but with culling off the strip
    // shows from both sides.
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Each vertex after the second adds a triangle, so 5 records give 3. The minimum of 3 keeps
    // the unsigned subtraction from wrapping.
    if (Blitter_CopyVertices(this, count, "Blitter_TriStrip::Draw: failed to lock pVerticeList"))
        Blitter_DrawAtCursor(D3DPT_TRIANGLESTRIP, count, (UINT)count - 2);
    Blitter_RestoreCulling();
}

// Draws the records as a fan around the first one, in screen space. Unlike the strip, it leaves
// the cull mode as it finds it.
void Blitter_TriFan::Draw2D(int32 count, float unused)
{
    (void)unused;
    if (!Blitter_CheckCount(count, 3, "count > 2", "Blitter_TriFan::Draw2D - not enough vertices to draw a trifan"))
        return;
    if (!Blitter_CheckFits(count, "count < DX8_MAX_VERTICES",
                           "Blitter_TriFan::Draw2D - too many vertices to fit in buffer"))
        return;
    if (Blitter_CopyVertices(this, count, "Blitter_TriFan::Draw2D: failed to lock pVerticeList"))
        Blitter_Draw2D(D3DPT_TRIANGLEFAN, count, (UINT)count - 2);
}
