/*
 * Keeps a level's static triangles in a grid over x and z and answers sphere and ray queries
 * against them, along with ray tests against model boxes. Collision_Init must come first: it takes
 * one heap block and puts the cell heads at its start. Collision_AddStaticModel then stores
 * world-space triangles in that block and links them into the cells they cover. Queries turn their
 * extent into a range of cells, walk the linked entries and build each answer in one shared record
 * before copying it out, so two queries must not run at once. Collision_Deinit frees the block and
 * makes room for the next world.
 */
#include "Collision.h"

#include "Assert.h"
#include "Blitter.h"
#include "Heap.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "PtrListDL.h"
#include "DebugOptions.h"
#include "Str.h"
#include "View.h"

#include <cmath>
#include <cstring>

// The world's records live in one heap block and name each other by 32-bit offsets from its start (0 is none:
// the cell heads sit there), so that a heap of a given size holds the same records on every build and a
// level's table size overflows at the same triangle.
struct CollisionCorner
{
    float x, y, z;
    uint8 colour[4]; // red, green, blue, alpha
};
struct CollisionTriangle
{
    CollisionCorner corners[3];
    float normal[4]; // the fourth word is not written: 0
};
static_assert(sizeof(CollisionTriangle) == 64, "a triangle is sixteen words");
#define COLLISION_TRIANGLE_ALIGNMENT 16

// One per strip, shared by its triangles, which is how a query gets from a triangle to its
// material, sub-object and enable byte.
struct CollisionItem
{
    uint32 materialId;
    int32 subObject;
    uint32 enable; // 1 + the index of its enable byte in the world's table; 0 none
};
static_assert(sizeof(CollisionItem) == 12, "an item is three words");

// One link of a cell's list. A triangle covering several cells is stored once and has an entry in
// each of them, all with the same triangle and item offsets.
struct CollisionEntry
{
    uint32 next;
    uint32 triangle;
    uint32 item;
};
static_assert(sizeof(CollisionEntry) == 12, "a cell entry is three words");

struct CollisionDynamicItem
{
    Model* pDynamicModel;
    int32 words[2];
    uint8* pEnable;
};

static bool bCollisionInit = false;
static uint8* pCollisionHeap = NULL;
static int32 collisionHeapSize = 0;
// The first free byte. It only grows until Collision_Deinit, since single records are not freed.
static int32 collisionHeapIndex = 0;
static uint32* Collision_Grid = NULL;
static CollisionGridFrame gridFrame;
static int32 nmbrOfTriangles = 0;
static PtrListDL<CollisionDynamicItem> dynamicItems;
// Pointers to the caller's bytes, not copies: setting a byte to 0 takes its triangles out of the
// next query, and the byte must outlive the world.
static uint8* enables[COLLISION_MAX_ENABLES];
static int32 nmbrOfEnables = 0;
// Keeps values from earlier calls: the sphere test and the box test do not write t, so only a hit
// on a static triangle gives a fresh one.
static CollisionResult result;
static bool bHit = false;

// Debug rays.
enum
{
    COLLISION_DRAW_OFF,
    COLLISION_DRAW_ON,
    COLLISION_DRAW_SCATTER,
    COLLISION_DRAW_WIDE_SCATTER
};
static const char* rayDrawModeNames[] = {"Off", "On", "Scatter", "Wide Scatter", NULL};
static Blitter_Line3D debugRays[COLLISION_MAX_DEBUG_RAYS];
static int32 nmbrOfDebugRays = 0;
static int32 rayDrawMode = COLLISION_DRAW_OFF;
static DebugOption* pRayDrawModeOption = NULL;

// ---- heap ----

// A block at the index rounded up to the alignment; NULL (after the fatal check) when it would reach the end.
static void* Collision_HeapAlloc(int32 size, int32 alignment)
{
    // Index 100 with size 64 and alignment 16 gives start 112 and end 176. The sum is done in 64
    // bits so that a nearly full heap can't overflow the int range.
    const int64 start = ((int64)collisionHeapIndex + alignment - 1) / alignment * alignment;
    const int64 end = start + size;
    // An end equal to the heap size is refused too, so the example needs a heap of at least 177
    // bytes. A refused request leaves the index where it was.
    if (end >= collisionHeapSize)
    {
        Assert_Fail("collisionHeapIndex < collisionHeapSize", "Collision heap overflow", __FILE__, __LINE__);
        return NULL;
    }
    collisionHeapIndex = (int32)end;
    return pCollisionHeap + start;
}

// Only for pointers into the current heap block. The grid is the first allocation, so no later
// record can get offset 0, which ends a cell's list.
static uint32 Collision_Offset(const void* p)
{
    return (uint32)((const uint8*)p - pCollisionHeap);
}

template <typename T> static T* Collision_At(uint32 offset)
{
    return (T*)(pCollisionHeap + offset);
}

// ---- grid ----

// Truncation toward zero of a value that may lie outside the int range or be no number (a lying model box):
// clamped in float first, so the conversion is always defined.
static int32 Collision_Trunc(float value, float limit)
{
    if (std::isnan(value))
        return 0;
    if (value < -limit)
        value = -limit;
    if (value > limit)
        value = limit;
    return (int32)value;
}
#define COLLISION_COORDINATE_LIMIT 1.0e9f

// The cells of a span along one axis, in cell units from the grid's minimum: first = trunc(lo), last =
// trunc(hi). Values beyond the grid are clamped in float before the truncation; a span that is not finite has
// no cells.
static bool Collision_Span(float lo, float hi, int32 nmbrOfCells, int32* pFirst, int32* pLast)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    // One more than the cell count keeps outside values outside after the clamp: with 10 cells,
    // 500 becomes 11 and -500 becomes -11. A value of 9.7 gives cell 9, and -0.4 gives 0, so a
    // sliver below the minimum counts as the first cell.
    const float limit = (float)nmbrOfCells + 1.0f;
    *pFirst = Collision_Trunc(lo, limit);
    *pLast = Collision_Trunc(hi, limit);
    return true;
}

// The cells to visit for a span from lo to hi in world units along x (bX) or z: the first raised to 0, the
// last lowered to the grid's last; false when none.
static bool Collision_VisitRange(float lo, float hi, bool bX, int32* pFirst, int32* pLast)
{
    const float minimum = (float)(bX ? gridFrame.minimumX : gridFrame.minimumZ);
    const float cell = (float)(bX ? gridFrame.cellWidth : gridFrame.cellDepth);
    const int32 nmbrOfCells = bX ? gridFrame.gridWidth : gridFrame.gridHeight;
    if (!Collision_Span((lo - minimum) / cell, (hi - minimum) / cell, nmbrOfCells, pFirst, pLast))
        return false;
    // Queries are cut to the grid, whereas triangles reaching outside are dropped: a span from -3
    // to 4 visits 0 to 4, while -3 to -2 leaves first 0 above last -2 and visits nothing.
    if (*pFirst < 0)
        *pFirst = 0;
    if (*pLast > nmbrOfCells - 1)
        *pLast = nmbrOfCells - 1;
    return *pFirst <= *pLast;
}

struct CollisionCellRange
{
    int32 firstColumn, lastColumn, firstRow, lastRow;
};

static bool Collision_CellRange(float loX, float hiX, float loZ, float hiZ, CollisionCellRange* pRange)
{
    return Collision_VisitRange(loX, hiX, true, &pRange->firstColumn, &pRange->lastColumn) &&
           Collision_VisitRange(loZ, hiZ, false, &pRange->firstRow, &pRange->lastRow);
}

// Calls visit for every entry of the cells in the range, row by row, columns in order, each cell's entries
// newest first; a visit returning false ends the walk.
template <typename F> static void Collision_VisitCells(const CollisionCellRange& range, F visit)
{
    // Heads lie row by row: with 8 columns, row 2 and column 3 is head 2 x 8 + 3 = 19. A triangle
    // has an entry in each cell it covers, so a visit must cope with meeting the same one again.
    for (int32 row = range.firstRow; row <= range.lastRow; row++)
    {
        for (int32 column = range.firstColumn; column <= range.lastColumn; column++)
        {
            for (uint32 at = Collision_Grid[row * gridFrame.gridWidth + column]; at != 0;)
            {
                const CollisionEntry* pEntry = Collision_At<CollisionEntry>(at);
                const CollisionItem* pItem = Collision_At<CollisionItem>(pEntry->item);
                at = pEntry->next;
                if (pItem->enable != 0 && *enables[pItem->enable - 1] == 0)
                    continue;
                if (!visit(Collision_At<CollisionTriangle>(pEntry->triangle), pItem))
                    return;
            }
        }
    }
}

// ---- world ----

void Collision_Init(int32 heapSize, float originX, float originY, float originZ, float sizeX, float sizeZ,
                    int32 gridWidth, int32 gridHeight)
{
    (void)originY;
    if (bCollisionInit)
    {
        Assert_Fail("bCollisionInit == false", "Collision_Init() : I'm being called twice!", __FILE__, __LINE__);
        return;
    }
    if (pCollisionHeap != NULL)
    {
        Assert_Fail("pCollisionHeap==NULL", "Collision heap already initialized", __FILE__, __LINE__);
        return;
    }
    // The size comes from a level file.
    if (heapSize <= 0)
    {
        Assert_Fail("heapSize > 0", Str_Printf("Collision_Init: invalid heap size %d", heapSize), __FILE__, __LINE__);
        return;
    }
    if (gridWidth <= 0 || gridHeight <= 0)
    {
        Assert_Fail("gridWidth > 0 && gridHeight > 0",
                    Str_Printf("Collision_Init: invalid grid of %d x %d cells", gridWidth, gridHeight), __FILE__,
                    __LINE__);
        return;
    }
    // Set before the allocations, so a grid that does not fit leaves an initialised world without
    // cells. Collision_Deinit can still free it, and the queries test Collision_Grid and find no
    // triangles.
    bCollisionInit = true;
    pCollisionHeap = (uint8*)Heap_MemAlloc((size_t)heapSize);
    collisionHeapSize = heapSize;
    collisionHeapIndex = 0;
    nmbrOfTriangles = 0;
    nmbrOfEnables = 0;
    std::memset(&result, 0, sizeof(result));
    bHit = false;
    dynamicItems.Init(COLLISION_MAX_DYNAMIC_ITEMS);

    // Counted in 64 bits, as 65,536 x 65,536 cells would not fit in 32. The comparison with
    // heapSize has to come before the cast to int32.
    const int64 nmbrOfCells = (int64)gridWidth * gridHeight;
    const int64 gridBytes = nmbrOfCells * (int64)sizeof(uint32);
    Collision_Grid = gridBytes < heapSize ? (uint32*)Collision_HeapAlloc((int32)gridBytes, 4) : NULL;
    if (Collision_Grid == NULL)
    {
        if (gridBytes >= heapSize)
            Assert_Fail("collisionHeapIndex < collisionHeapSize", "Collision heap overflow", __FILE__, __LINE__);
        return;
    }
    std::memset(Collision_Grid, 0, (size_t)gridBytes);

    gridFrame.gridWidth = gridWidth;
    gridFrame.gridHeight = gridHeight;
    // The frame is kept in whole units: origin -10.5 and size 21 give minimum -10 and maximum
    // trunc(11.5) = 11. The added 1 makes up for what truncation cuts off.
    gridFrame.minimumX = Collision_Trunc(originX, COLLISION_COORDINATE_LIMIT);
    gridFrame.minimumZ = Collision_Trunc(originZ, COLLISION_COORDINATE_LIMIT);
    gridFrame.maximumX = Collision_Trunc(originX + sizeX + 1.0f, COLLISION_COORDINATE_LIMIT);
    gridFrame.maximumZ = Collision_Trunc(originZ + sizeZ + 1.0f, COLLISION_COORDINATE_LIMIT);
    // The quotient is rounded down, so 1 is added to make the cells reach the maximum: an extent
    // of 21 over 8 cells gives 2 + 1 = 3, and 8 x 3 = 24 covers it. It also keeps an extent
    // smaller than the cell count from giving a width of 0.
    gridFrame.cellWidth = (int32)(((int64)gridFrame.maximumX - gridFrame.minimumX) / gridWidth + 1);
    gridFrame.cellDepth = (int32)(((int64)gridFrame.maximumZ - gridFrame.minimumZ) / gridHeight + 1);
}

// Two opposite corners of the model's box go through its first matrix and are sorted on each axis,
// since the matrix may swap them. A margin of 1 is left on each side: x from -5 to 5 becomes
// origin -6 and size 12. Grid sizes below COLLISION_MIN_MODEL_GRID are raised to it.
void Collision_InitFromModel(int32 heapSize, Model* pModel, int32 gridWidth, int32 gridHeight)
{
    if (gridWidth < COLLISION_MIN_MODEL_GRID)
        gridWidth = COLLISION_MIN_MODEL_GRID;
    if (gridHeight < COLLISION_MIN_MODEL_GRID)
        gridHeight = COLLISION_MIN_MODEL_GRID;
    const ModelSubObject* pBox = pModel->GetSubObject(-1);
    Vector corner = pBox->boxMinimum;
    Vector a, b;
    a.ApplyMatrix(&corner, &pModel->pMatrices[0]);
    corner.x = pBox->boxMinimum.x + pBox->boxSize.x;
    corner.y = pBox->boxMinimum.y + pBox->boxSize.y;
    corner.z = pBox->boxMinimum.z + pBox->boxSize.z;
    b.ApplyMatrix(&corner, &pModel->pMatrices[0]);
    const Vector smaller = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), 0.0f};
    const Vector larger = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), 0.0f};
    Collision_Init(heapSize, smaller.x - 1.0f, smaller.y - 1.0f, smaller.z - 1.0f, (larger.x - smaller.x) + 2.0f,
                   (larger.z - smaller.z) + 2.0f, gridWidth, gridHeight);
}

// The 32-bit name of an enable byte in this world.
static uint32 Collision_EnableRef(uint8* pEnable)
{
    if (pEnable == NULL)
        return 0;
    // A byte already known keeps its number, so the strips of one model take a single place in the
    // table.
    for (int32 i = 0; i < nmbrOfEnables; i++)
        if (enables[i] == pEnable)
            return (uint32)i + 1;
    if (nmbrOfEnables >= COLLISION_MAX_ENABLES)
    {
        Assert_Fail("nmbrOfEnables < COLLISION_MAX_ENABLES", "Collision_AddStaticModel: too many enable flags",
                    __FILE__, __LINE__);
        return 0;
    }
    enables[nmbrOfEnables++] = pEnable;
    return (uint32)nmbrOfEnables;
}

// A colour byte times an instance colour component, truncated to 8 bits.
static uint8 Collision_ColourByte(uint8 byte, float factor)
{
    // The value goes through int32, so a product above 255 wraps instead of stopping there: 200 x
    // 1.5 = 300 is stored as 44.
    return (uint8)Collision_Trunc((float)byte * factor, COLLISION_COORDINATE_LIMIT);
}

// Enters a triangle in every cell its x and z extent covers; one reaching outside the grid is dropped. False
// when the heap ran out.
static bool Collision_EnterTriangle(const CollisionTriangle* pTriangle, uint32 item)
{
    if (Collision_Grid == NULL)
    {
        Assert_Fail("Collision_Grid", "Grid not initialized yet", __FILE__, __LINE__);
        return false;
    }
    const CollisionCorner* c = pTriangle->corners;
    const float loX = std::fmin(std::fmin(c[0].x, c[1].x), c[2].x);
    const float hiX = std::fmax(std::fmax(c[0].x, c[1].x), c[2].x);
    const float loZ = std::fmin(std::fmin(c[0].z, c[1].z), c[2].z);
    const float hiZ = std::fmax(std::fmax(c[0].z, c[1].z), c[2].z);
    const float minimumX = (float)gridFrame.minimumX, minimumZ = (float)gridFrame.minimumZ;
    const float cellWidth = (float)gridFrame.cellWidth, cellDepth = (float)gridFrame.cellDepth;
    CollisionCellRange range;
    // A triangle with a coordinate that is not finite is dropped like one outside the grid. The
    // answer is still true, because the heap has not run out and the caller can go on.
    if (!Collision_Span((loX - minimumX) / cellWidth, (hiX - minimumX) / cellWidth, gridFrame.gridWidth,
                        &range.firstColumn, &range.lastColumn) ||
        !Collision_Span((loZ - minimumZ) / cellDepth, (hiZ - minimumZ) / cellDepth, gridFrame.gridHeight,
                        &range.firstRow, &range.lastRow))
        return true;
    if (range.firstColumn < 0 || range.firstRow < 0 || range.lastColumn >= gridFrame.gridWidth ||
        range.lastRow >= gridFrame.gridHeight || range.firstColumn > range.lastColumn || range.firstRow > range.lastRow)
        return true;

    // Allocated only once the triangle is known to lie in the grid, so a dropped one takes no
    // heap. A triangle over 2 columns and 3 rows costs 64 bytes plus alignment, and 6 entries of
    // 12 bytes.
    CollisionTriangle* pStored =
        (CollisionTriangle*)Collision_HeapAlloc((int32)sizeof(CollisionTriangle), COLLISION_TRIANGLE_ALIGNMENT);
    if (pStored == NULL)
        return false;
    *pStored = *pTriangle;
    nmbrOfTriangles++;
    for (int32 row = range.firstRow; row <= range.lastRow; row++)
    {
        for (int32 column = range.firstColumn; column <= range.lastColumn; column++)
        {
            CollisionEntry* pEntry = (CollisionEntry*)Collision_HeapAlloc((int32)sizeof(CollisionEntry), 4);
            if (pEntry == NULL)
                return false;
            uint32* pHead = &Collision_Grid[row * gridFrame.gridWidth + column];
            // The old head must be saved in next before the head is replaced, or the rest of the
            // cell's list would be lost.
            pEntry->next = *pHead;
            pEntry->triangle = Collision_Offset(pStored);
            pEntry->item = item;
            *pHead = Collision_Offset(pEntry);
        }
    }
    return true;
}

// Adds one strip's triangles; false when the heap ran out.
static bool Collision_AddStrip(const Model* pModel, const ModelStrip* pStrip, int32 subObject, uint8* pEnable)
{
    // Taken before the no-collide and buffer tests, so a strip without triangles also uses 12
    // bytes and, with an enable byte, a place in that table. Moving the allocation would shift the
    // heap index of the records after it.
    CollisionItem* pItem = (CollisionItem*)Collision_HeapAlloc((int32)sizeof(CollisionItem), 4);
    if (pItem == NULL)
        return false;
    pItem->materialId = (uint32)pStrip->pMaterial->id;
    pItem->subObject = subObject;
    pItem->enable = Collision_EnableRef(pEnable);
    const ModelStripBuffers* pBuffers = pStrip->pBuffers;
    if ((pStrip->pMaterial->flags & MATERIAL_FLAG_NO_COLLIDE) || pBuffers == NULL)
        return true;
    // Each sub-object uses the model's first matrix. Positions are stored in world space, so
    // moving the model later does not move its triangles.
    const Matrix* pMatrix = &pModel->pMatrices[0];
    const Vector& tint = pModel->colour;
    // Indices are read as plain triples: 7 of them give two triangles and the last is ignored.
    // Each must lie within pVertices.
    for (int32 i = 0; i + 2 < pBuffers->nmbrOfIndices; i += 3)
    {
        CollisionTriangle triangle;
        for (int32 k = 0; k < 3; k++)
        {
            const ModelVertex* pVertex = &pBuffers->pVertices[pBuffers->pIndices[i + k]];
            const Vector position = {pVertex->x, pVertex->y, pVertex->z, 1.0f};
            Vector world;
            world.ApplyMatrix(&position, pMatrix);
            CollisionCorner& corner = triangle.corners[k];
            corner.x = world.x;
            corner.y = world.y;
            corner.z = world.z;
            corner.colour[0] = Collision_ColourByte(pVertex->r, tint.x);
            corner.colour[1] = Collision_ColourByte(pVertex->g, tint.y);
            corner.colour[2] = Collision_ColourByte(pVertex->b, tint.z);
            corner.colour[3] = Collision_ColourByte(pVertex->a, tint.w);
        }
        const CollisionCorner* c = triangle.corners;
        const Vector e2 = {c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z, 0.0f};
        const Vector e1 = {c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z, 0.0f};
        Vector normal = {0.0f, 0.0f, 0.0f, 0.0f};
        // The normal follows the order of the corners. The inner-side test in
        // Collision_SphereTouches depends on e2 and e1 being passed in this order.
        normal.Cross(&e2, &e1);
        normal.Normalise(&normal);
        triangle.normal[0] = normal.x;
        triangle.normal[1] = normal.y;
        triangle.normal[2] = normal.z;
        triangle.normal[3] = 0.0f;
        // Corners on one line give no usable normal, and a triangle without one has no plane to
        // test against. A normal that is not a number fails this comparison too.
        if (normal.x * normal.x + normal.y * normal.y + normal.z * normal.z > 0.0f)
        {
            if (!Collision_EnterTriangle(&triangle, Collision_Offset(pItem)))
                return false;
        }
    }
    return true;
}

// A negative subObject adds the whole model, otherwise just that part. When the heap runs out the
// call stops: triangles entered so far stay in the world and the remaining strips are left out.
void Collision_AddStaticModel(Model* pModel, uint8* pEnable, int32 subObject)
{
    if (!bCollisionInit)
    {
        Assert_Fail("bCollisionInit", "Collision_AddStaticModel: I'm called before Collision_Init!!", __FILE__,
                    __LINE__);
        return;
    }
    if (pModel == NULL)
    {
        Assert_Fail("pModel", "Collision_AddStaticModel() : NULL pointer passed", __FILE__, __LINE__);
        return;
    }
    const ModelData* pData = pModel->pTemplate->pModelData;
    if (subObject >= 0 && !(subObject < pData->nmbrOfSubObjects))
    {
        Assert_Fail("subobject<pData->nmbrOfSubObjects", "invalid subobject index", __FILE__, __LINE__);
        return;
    }
    const int32 first = subObject < 0 ? 0 : subObject;
    const int32 last = subObject < 0 ? pData->nmbrOfSubObjects - 1 : subObject;
    for (int32 i = first; i <= last; i++)
    {
        const ModelSubObject* pSub = &pData->pSubObjects[i];
        const char* pName = pSub->pName ? pSub->pName : "";
        // Leaves out parts whose skin is not rigid and those whose name starts with o_ in either
        // case. The second letter is read only after the first has matched, so an empty name is
        // not read past its end.
        if (pSub->skinType != MODEL_SKIN_RIGID || ((pName[0] == 'o' || pName[0] == 'O') && pName[1] == '_'))
            continue;
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
            if (!Collision_AddStrip(pModel, &pSub->pStrips[s], i, pEnable))
                return;
    }
}

// Does nothing without a world, so it may be called twice. The enable numbers stored in items lose
// their meaning with the block, hence the count goes back to 0. gridFrame and result keep their
// last values.
void Collision_Deinit()
{
    if (!bCollisionInit)
        return;
    dynamicItems.Deinit();
    Heap_MemFree(pCollisionHeap);
    // Cleared too, so that the next world (the props screen, then a show) can be built.
    pCollisionHeap = NULL;
    Collision_Grid = NULL;
    collisionHeapSize = 0;
    collisionHeapIndex = 0;
    nmbrOfTriangles = 0;
    nmbrOfEnables = 0;
    bCollisionInit = false;
}

// ---- tests ----

static float Collision_Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static Vector Collision_Sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

static Vector Collision_CornerPosition(const CollisionCorner& corner)
{
    return {corner.x, corner.y, corner.z, 0.0f};
}

static Vector Collision_CornerColour(const CollisionCorner& corner)
{
    return {(float)corner.colour[0] / 255.0f, (float)corner.colour[1] / 255.0f, (float)corner.colour[2] / 255.0f, 1.0f};
}

static float Collision_Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The colour at a point of a triangle: along the line from corner 0 through the point to the opposite edge.
static Vector Collision_ColourAt(const CollisionCorner* const* ppCorners, const Vector& point)
{
    const Vector p0 = Collision_CornerPosition(*ppCorners[0]);
    const Vector p1 = Collision_CornerPosition(*ppCorners[1]);
    const Vector p2 = Collision_CornerPosition(*ppCorners[2]);
    const Vector c0 = Collision_CornerColour(*ppCorners[0]);
    const Vector c1 = Collision_CornerColour(*ppCorners[1]);
    const Vector c2 = Collision_CornerColour(*ppCorners[2]);
    const Vector e1 = Collision_Sub(p1, p0);
    const Vector e2 = Collision_Sub(p2, p0);
    const Vector d = Collision_Sub(point, p0);
    Vector n, e1d, e2d;
    n.Cross(&e1, &e2);
    e1d.Cross(&e1, &d);
    e2d.Cross(&e2, &d);
    // With d written as b e1 + c e2, the two dot products are c and b + c times the same factor.
    // Their quotient c / (b + c) is where the line from corner 0 meets the opposite edge. At
    // corner 0 itself the divisor is 0 and s becomes 0.
    const float divisorS = Collision_Dot(Collision_Sub(e1d, e2d), n);
    const float s = divisorS == 0.0f ? 0.0f : Collision_Clamp01(Collision_Dot(e1d, n) / divisorS);
    // Corners (0, 0, 0), (1, 0, 0), (0, 0, 1) and the point (0.25, 0, 0.25) give s = 0.5, q =
    // (0.5, 0, 0.5) and t = 0.25 / 0.5 = 0.5: half of corner 0's colour and a quarter of each of
    // the others.
    const Vector q = {p1.x + s * (p2.x - p1.x), p1.y + s * (p2.y - p1.y), p1.z + s * (p2.z - p1.z), 0.0f};
    const Vector cq = {c1.x + s * (c2.x - c1.x), c1.y + s * (c2.y - c1.y), c1.z + s * (c2.z - c1.z), 1.0f};
    const Vector toQ = Collision_Sub(q, p0);
    const float divisorT = Collision_Dot(toQ, toQ);
    const float t = divisorT == 0.0f ? 0.0f : Collision_Clamp01(Collision_Dot(d, toQ) / divisorT);
    return {c0.x + t * (cq.x - c0.x), c0.y + t * (cq.y - c0.y), c0.z + t * (cq.z - c0.z), 1.0f};
}

// Tries the corners, then the edges, then the inside. The distance to the plane is not looked at,
// so the caller must have checked it against the radius; otherwise a centre far above the inside
// would count as touching.
static bool Collision_SphereTouches(const CollisionTriangle* pTriangle, const Vector& centre, float radius)
{
    const float radiusSquared = radius * radius;
    Vector corners[3];
    for (int32 k = 0; k < 3; k++)
    {
        corners[k] = Collision_CornerPosition(pTriangle->corners[k]);
        const Vector d = Collision_Sub(centre, corners[k]);
        if (Collision_Dot(d, d) <= radiusSquared)
            return true;
    }
    for (int32 k = 0; k < 3; k++)
    {
        const Vector& a = corners[k];
        const Vector e = Collision_Sub(corners[(k + 1) % 3], a);
        const Vector toCentre = Collision_Sub(centre, a);
        const float p = Collision_Dot(toCentre, e);
        const float lengthSquared = Collision_Dot(e, e);
        // The foot of the perpendicular must lie on the edge; Pythagoras then gives the squared
        // distance. With toCentre (3, 4, 0) and e (10, 0, 0), p is 30 and 25 - 900 / 100 = 16, a
        // distance of 4.
        if (p >= 0.0f && p <= lengthSquared &&
            Collision_Dot(toCentre, toCentre) - p * p / lengthSquared <= radiusSquared)
            return true;
    }
    const Vector normal = {pTriangle->normal[0], pTriangle->normal[1], pTriangle->normal[2], 0.0f};
    // With no corner or edge near enough, contact remains only if the centre is over the inside,
    // on the inner side of all three edges.
    for (int32 k = 0; k < 3; k++)
    {
        const Vector& a = corners[k];
        const Vector e = Collision_Sub(corners[(k + 1) % 3], a);
        Vector inward;
        inward.Cross(&e, &normal);
        if (Collision_Dot(Collision_Sub(centre, a), inward) < 0.0f)
            return false;
    }
    return true;
}

// Returns the number of contacts, at most maxResults; with pResults NULL it only counts. A
// triangle is reported once for each visited cell that holds it, so callers must allow for
// repeats.
int32 Collision_SphereCollide(const Vector* pCentre, float radius, CollisionResult* pResults, uint32 ignoreMask,
                              int32 maxResults)
{
    if (!bCollisionInit)
    {
        Assert_Fail("bCollisionInit", "Collision_SphereCollide: I'm called before Collision_Init!!", __FILE__,
                    __LINE__);
        return 0;
    }
    int32 count = 0;
    CollisionCellRange range;
    // No room for a result is no contact (a count that never reached it would write past the results).
    if (maxResults <= 0 || Collision_Grid == NULL ||
        !Collision_CellRange(pCentre->x - radius, pCentre->x + radius, pCentre->z - radius, pCentre->z + radius,
                             &range))
        return 0;
    const Vector centre = {pCentre->x, pCentre->y, pCentre->z, 0.0f};
    Collision_VisitCells(
        range,
        [&](const CollisionTriangle* pTriangle, const CollisionItem* pItem)
        {
            if (pItem->materialId & ignoreMask)
                return true;
            const CollisionCorner& corner0 = pTriangle->corners[0];
            const Vector normal = {pTriangle->normal[0], pTriangle->normal[1], pTriangle->normal[2], 0.0f};
            const float d = Collision_Dot(Collision_Sub(centre, Collision_CornerPosition(corner0)), normal);
            // The plane distance is both the cheap test and the precondition of
            // Collision_SphereTouches, so it stays first. Written as a negated comparison, it also
            // rejects a distance that is not a number.
            if (!(std::fabs(d) <= radius) || !Collision_SphereTouches(pTriangle, centre, radius))
                return true;
            // The reported position is the triangle's first corner, not the point of contact.
            result.position = Collision_CornerPosition(corner0);
            // w receives the corner's four colour bytes as raw bits, so it can't be used as a
            // number.
            std::memcpy(&result.position.w, corner0.colour, 4);
            // A centre behind the plane has d below 0; the normal is then reversed so that it
            // points to the sphere's side.
            result.normal = d < 0.0f ? Vector{-normal.x, -normal.y, -normal.z, pTriangle->normal[3]}
                                     : Vector{normal.x, normal.y, normal.z, pTriangle->normal[3]};
            result.colour = Collision_CornerColour(corner0);
            result.materialId = pItem->materialId;
            result.subObject = pItem->subObject;
            result.pEnable = pItem->enable ? enables[pItem->enable - 1] : NULL;
            result.pModel = NULL;
            if (pResults)
                *pResults++ = result;
            count++;
            return count < maxResults;
        });
    return count;
}

// Moves the ray into the model's own space, where the box lies along the axes, finds the nearest
// face crossed and carries the hit back. The box is what gets hit, not the triangles. A ray that
// starts inside gives no hit, nor does one that reaches the box only at its very end.
bool Collision_RayCollideDynamicModel(const Vector* pStart, const Vector* pEnd, CollisionResult* pResult, Model* pModel,
                                      int32 subObject)
{
    if (!bCollisionInit)
    {
        Assert_Fail("bCollisionInit", "Collision_RayCollideDynamicModel: I'm called before Collision_Init!!", __FILE__,
                    __LINE__);
        return false;
    }
    const Matrix* pMatrix =
        subObject < 0 ? &pModel->pMatrices[0] : &pModel->pMatrices[pModel->GetSubObjectMatrixIndex(subObject)];
    Matrix inverse;
    inverse.SetIdentity();
    inverse.Inverse(pMatrix);
    Vector start, end;
    start.ApplyMatrix(pStart, &inverse);
    end.ApplyMatrix(pEnd, &inverse);
    const ModelSubObject* pBox = pModel->GetSubObject(subObject < 0 ? -1 : subObject);
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    const float minimum[3] = {pBox->boxMinimum.x, pBox->boxMinimum.y, pBox->boxMinimum.z};
    const float maximum[3] = {pBox->boxMinimum.x + pBox->boxSize.x, pBox->boxMinimum.y + pBox->boxSize.y,
                              pBox->boxMinimum.z + pBox->boxSize.z};
    bool bStartInside = true;
    for (int32 axis = 0; axis < 3; axis++)
    {
        // Both ends beyond the same face means the ray can't cross the box. The box includes its
        // minimum but not its maximum, here and in the tests below.
        if ((s[axis] < minimum[axis] && e[axis] < minimum[axis]) ||
            (s[axis] >= maximum[axis] && e[axis] >= maximum[axis]))
            return false;
        if (!(s[axis] >= minimum[axis] && s[axis] < maximum[axis]))
            bStartInside = false;
    }
    if (bStartInside)
        return false;
    // Starting at 1, best admits only crossings before the ray's end and then shrinks to the
    // nearest. From x = -3 to 5, a box from -1 to 1 gives t = 2 / 8 = 0.25 and 4 / 8 = 0.5; the
    // first wins, with -1 as the normal's x.
    float best = 1.0f;
    bool bFound = false;
    float hit[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    for (int32 axis = 0; axis < 3; axis++)
    {
        if (e[axis] == s[axis])
            continue;
        for (int32 face = 0; face < 2; face++)
        {
            const float plane = face == 0 ? minimum[axis] : maximum[axis];
            const float t = (plane - s[axis]) / (e[axis] - s[axis]);
            if (!(t >= 0.0f && t < best))
                continue;
            float point[3];
            bool bInside = true;
            for (int32 k = 0; k < 3; k++)
            {
                point[k] = s[k] + t * (e[k] - s[k]);
                // The face's own axis is left out: on the maximum face the point equals the
                // maximum, which the half-open test would refuse.
                if (k != axis && !(point[k] >= minimum[k] && point[k] < maximum[k]))
                    bInside = false;
            }
            if (!bInside)
                continue;
            best = t;
            bFound = true;
            std::memcpy(hit, point, sizeof(hit));
            normal[0] = normal[1] = normal[2] = 0.0f;
            normal[axis] = face == 0 ? -1.0f : 1.0f;
        }
    }
    if (!bFound)
        return false;
    const ModelData* pData = pModel->pTemplate->pModelData;
    const Vector localHit = {hit[0], hit[1], hit[2], 1.0f};
    const Vector localNormal = {normal[0], normal[1], normal[2], 0.0f};
    result.pModel = pModel;
    result.pEnable = NULL;
    result.colour = pModel->colour;
    // Comes from the first strip of the first sub-object, whichever part was hit, and is 0 when
    // there is no such strip.
    result.materialId = pData->nmbrOfSubObjects > 0 && pData->pSubObjects[0].nmbrOfStrips > 0
                            ? (uint32)pData->pSubObjects[0].pStrips[0].pMaterial->id
                            : 0;
    result.position.ApplyMatrix(&localHit, pMatrix);
    result.normal.ApplyRotMatrix(&localNormal, pMatrix);
    result.normal.w = 0.0f;
    result.subObject = subObject < 0 ? 0 : subObject;
    if (pResult)
        *pResult = result;
    return true;
}

// Rays past COLLISION_MAX_DEBUG_RAYS are ignored until Collision_DrawDebugRays empties the table.
// The colours stay those set by Collision_InitDebug.
static void Collision_RecordRay(const Vector* pStart, const Vector* pEnd)
{
    if (nmbrOfDebugRays >= COLLISION_MAX_DEBUG_RAYS)
        return;
    debugRays[nmbrOfDebugRays].start = *pStart;
    debugRays[nmbrOfDebugRays].end = *pEnd;
    nmbrOfDebugRays++;
}

void Collision_InitDebug()
{
    nmbrOfDebugRays = 0;
    rayDrawMode = COLLISION_DRAW_OFF;
    for (Blitter_Line3D& ray : debugRays)
    {
        ray.startColour = {1.0f, 1.0f, 1.0f, 1.0f};
        ray.endColour = {1.0f, 0.2f, 0.2f, 1.0f};
    }
    pRayDrawModeOption =
        DebugOptions_CreateList(NULL, "Ray Collide DrawMode", NULL, &rayDrawMode, rayDrawModeNames, NULL);
}

void Collision_DeinitDebug()
{
    if (pRayDrawModeOption)
        DebugOptions_Remove(NULL, pRayDrawModeOption);
    pRayDrawModeOption = NULL;
}

void Collision_DrawDebugRays()
{
    // No ray cast since the last frame is nothing to draw (a line draw of none is a fatal check).
    if (rayDrawMode != COLLISION_DRAW_OFF && nmbrOfDebugRays > 0)
    {
        View* pView = View_GetCurrent();
        if (pView)
        {
            pView->SetWorldMatrix(NULL);
            Material_ResetCurrent(-1);
            if (rayDrawMode == COLLISION_DRAW_SCATTER || rayDrawMode == COLLISION_DRAW_WIDE_SCATTER)
            {
                // Moves the end of ray i by i steps on each axis, which separates rays cast along
                // the same line: ray 3 moves by 0.3, or by 3 in the wide mode. The table may be
                // changed because it is emptied below.
                const float step = rayDrawMode == COLLISION_DRAW_SCATTER ? 0.1f : 1.0f;
                for (int32 i = 0; i < nmbrOfDebugRays; i++)
                {
                    const float offset = step * (float)i;
                    debugRays[i].end.x += offset;
                    debugRays[i].end.y += offset;
                    debugRays[i].end.z += offset;
                }
            }
            debugRays[0].Draw(nmbrOfDebugRays);
        }
    }
    // Emptied even when nothing was drawn; otherwise the table would fill up and later rays would
    // not be recorded.
    nmbrOfDebugRays = 0;
}

// Dynamic items come first, in list order, and the first one hit ends the search without being
// compared with other items or with nearer triangles. Among the static triangles the nearest
// crossing wins. mode can leave out either half.
bool Collision_RayCollide(const Vector* pStart, const Vector* pEnd, CollisionResult* pResult, int32 mode,
                          uint32 ignoreMask)
{
    if (!bCollisionInit)
    {
        Assert_Fail("bCollisionInit", "Collision_RayCollide: I'm called before Collision_Init!!", __FILE__, __LINE__);
        return false;
    }
    Collision_RecordRay(pStart, pEnd);
    bHit = false;
    if (mode == COLLISION_RAY_ALL || mode == COLLISION_RAY_DYNAMIC)
    {
        for (CollisionDynamicItem** ppItem = dynamicItems.GetFirst(); *ppItem != NULL; ppItem++)
        {
            Model* pDynamicModel = (*ppItem)->pDynamicModel;
            if (!(pDynamicModel->flags & MODEL_FLAG_COLLISION_TRACKING))
            {
                Assert_Fail("(*ppItem)->pDynamicModel->collisionTracking",
                            Str_Printf("Collision_RayCollide: The model '%s' is in the collision sys but does not "
                                       "have the collisionTracking flag set",
                                       pDynamicModel->pTemplate->name),
                            __FILE__, __LINE__);
                continue;
            }
            if ((*ppItem)->pEnable != NULL && *(*ppItem)->pEnable == 0)
                continue;
            // The hit stays in the shared record because NULL is passed, so the item's enable byte
            // can be added before the copy to the caller.
            if (Collision_RayCollideDynamicModel(pStart, pEnd, NULL, pDynamicModel, -1))
            {
                result.pEnable = (*ppItem)->pEnable;
                if (pResult)
                    *pResult = result;
                return true;
            }
        }
    }
    if (mode != COLLISION_RAY_ALL && mode != COLLISION_RAY_STATIC)
        return false;
    CollisionCellRange range;
    // Whichever way the ray points, the cells between its ends on each axis.
    if (Collision_Grid == NULL ||
        !Collision_CellRange(std::fmin(pStart->x, pEnd->x), std::fmax(pStart->x, pEnd->x),
                             std::fmin(pStart->z, pEnd->z), std::fmax(pStart->z, pEnd->z), &range))
        return false;
    const Vector start = {pStart->x, pStart->y, pStart->z, 0.0f};
    Vector end = {pEnd->x, pEnd->y, pEnd->z, 0.0f};
    // dir keeps its full length while end moves up to each hit, so t stays a fraction of the whole
    // ray.
    const Vector dir = Collision_Sub(end, start);
    Collision_VisitCells(
        range,
        [&](const CollisionTriangle* pTriangle, const CollisionItem* pItem)
        {
            if (pItem->materialId & ignoreMask)
                return true;
            const CollisionCorner* ppCorners[3] = {&pTriangle->corners[0], &pTriangle->corners[1],
                                                   &pTriangle->corners[2]};
            const Vector corner0 = Collision_CornerPosition(*ppCorners[0]);
            Vector normal = {pTriangle->normal[0], pTriangle->normal[1], pTriangle->normal[2], 0.0f};
            const bool bStartFront = Collision_Dot(Collision_Sub(start, corner0), normal) >= 0.0f;
            const bool bEndFront = Collision_Dot(Collision_Sub(end, corner0), normal) >= 0.0f;
            // Both ends on one side of the plane means no crossing. Once end has been moved to a
            // hit, planes crossed further along fail here.
            if (bStartFront == bEndFront)
                return true;
            // The ray comes from behind, and both sides can be hit: the normal is turned towards
            // the start, and corners 1 and 2 change places so that the edge tests below keep their
            // sign.
            if (bEndFront)
            {
                normal = {-normal.x, -normal.y, -normal.z, 0.0f};
                const CollisionCorner* pSwap = ppCorners[1];
                ppCorners[1] = ppCorners[2];
                ppCorners[2] = pSwap;
            }
            // Each edge forms a plane with the ray's start, and dir must be on the inner side of
            // all three. A value of 0 means straight through an edge and counts as inside, for
            // both triangles that share it.
            for (int32 k = 0; k < 3; k++)
            {
                const Vector a = Collision_Sub(Collision_CornerPosition(*ppCorners[k]), start);
                const Vector b = Collision_Sub(Collision_CornerPosition(*ppCorners[(k + 1) % 3]), start);
                Vector side;
                side.Cross(&a, &b);
                if (Collision_Dot(side, dir) < 0.0f)
                    return true;
            }
            const float along = Collision_Dot(normal, dir);
            if (!(along < 0.0f))
                return true;
            // From height 10 with dir.y = -20 to a floor at 0 with normal (0, 1, 0), along is -20
            // and t = -10 / -20 = 0.5.
            const float t = -Collision_Dot(normal, Collision_Sub(start, corner0)) / along;
            const Vector hitPoint = {start.x + t * dir.x, start.y + t * dir.y, start.z + t * dir.z, 0.0f};
            result.position.x = hitPoint.x;
            result.position.y = hitPoint.y;
            result.position.z = hitPoint.z;
            result.normal = {normal.x, normal.y, normal.z, pTriangle->normal[3]};
            result.colour = Collision_ColourAt(ppCorners, hitPoint);
            result.materialId = pItem->materialId;
            result.subObject = pItem->subObject;
            result.pEnable = pItem->enable ? enables[pItem->enable - 1] : NULL;
            result.pModel = NULL;
            result.t = t;
            if (pResult)
                *pResult = result;
            // Later triangles must be nearer.
            end = hitPoint;
            bHit = true;
            return true;
        });
    return bHit;
}

// ---- state for tools and tests ----

bool Collision_IsInitialised()
{
    return bCollisionInit;
}
int32 Collision_GetHeapIndex()
{
    return collisionHeapIndex;
}
int32 Collision_GetHeapSize()
{
    return collisionHeapSize;
}
// Counts each stored triangle once, however many cells it covers; dropped ones are not included.
int32 Collision_GetNmbrOfTriangles()
{
    return nmbrOfTriangles;
}
int32 Collision_GetNmbrOfDebugRays()
{
    return nmbrOfDebugRays;
}

void Collision_GetGridFrame(CollisionGridFrame* pFrame)
{
    *pFrame = gridFrame;
}

// Gives 0 outside the grid or without one. Entries whose enable byte is 0 are counted too, unlike
// in Collision_VisitCells.
int32 Collision_GetNmbrOfCellEntries(int32 column, int32 row)
{
    if (Collision_Grid == NULL || column < 0 || row < 0 || column >= gridFrame.gridWidth || row >= gridFrame.gridHeight)
        return 0;
    int32 count = 0;
    for (uint32 at = Collision_Grid[row * gridFrame.gridWidth + column]; at != 0;
         at = Collision_At<CollisionEntry>(at)->next)
        count++;
    return count;
}
