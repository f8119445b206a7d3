/*
 * Builds small models on disk, adds them to a collision world and checks what spheres and rays
 * report. The world is a grid over x and z whose cells list the triangles that may lie in them,
 * with its records taken from one heap of fixed size. Tests write their model files first, load
 * them, create a world, add models and then query it; a world has to be ended before the next one
 * begins. Results are prefilled with a known byte pattern, so a query that finds nothing can be
 * shown to leave them alone. The second fixture adds a render environment and checks the lines
 * drawn for recent rays.
 */
#include "Collision.h"

#include "Blitter.h"
#include "FatalChecks.h"
#include "MdlShapes.h"
#include "MdlWriter.h"
#include "ModelScratch.h"
#include "RenderTestEnv.h"
#include "System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
typedef MdlShapePoint Corners[3];

// A sub-object of one strip whose triangles are batches of three vertices each.
MdlWriterSubObject Triangles(const std::string& name, const std::string& material,
                             const std::vector<const Corners*>& triangles, int32_t skinType = 0)
{
    MdlWriterSubObject sub;
    sub.name = name;
    sub.skinType = skinType;
    MdlWriterStrip strip;
    strip.material = material;
    for (const Corners* pCorners : triangles)
    {
        // A batch of its own for each triangle keeps neighbouring triangles from sharing vertices
        // or forming extra ones between them.
        MdlWriterBatch batch;
        for (int k = 0; k < 3; k++)
            batch.push_back(MdlShape_Vertex((*pCorners)[k], {0, 1, 0}, 0, 0));
        strip.batches.push_back(batch);
    }
    sub.strips.push_back(strip);
    return sub;
}

// One triangle whose corners carry red, green and blue (128 is full intensity in a file).
MdlWriterSubObject ColouredTriangle(const std::string& name, const Corners& corners)
{
    MdlWriterSubObject sub = Triangles(name, "paint", {&corners});
    const uint8_t colours[3][4] = {{128, 0, 0, 128}, {0, 128, 0, 128}, {0, 0, 128, 128}};
    for (int k = 0; k < 3; k++)
        std::memcpy(sub.strips[0].batches[0][k].colour, colours[k], 4);
    return sub;
}

// A model box of its own in place of the vertices' box.
void SetBox(MdlWriterModel& model, const float (&minimum)[4], const float (&size)[4])
{
    // The box is taken as given and need not match the vertices, which lets tests choose round
    // numbers or deliberately wrong ones.
    model.bBox = true;
    std::memcpy(model.boxMinimum, minimum, sizeof(minimum));
    std::memcpy(model.boxSize, size, sizeof(size));
}

// The heap the records take, in the order the world takes them: 32-bit cell heads, then per strip a 12-byte item
// and per triangle 64 bytes at a multiple of 16 with a 12-byte entry for each cell it covers.
struct HeapLayout
{
    int64_t index = 0;
    // Rounds the index up to the alignment, then adds the size. After a 16 by 16 grid and one item
    // the index is 1036; a triangle then starts at 1040, ends at 1104, and two cell entries bring
    // the index to 1128.
    void Take(int64_t size, int64_t alignment) { index = (index + alignment - 1) / alignment * alignment + size; }
    void Grid(int32_t width, int32_t height) { Take(4 * (int64_t)width * height, 4); }
    void Item() { Take(12, 4); }
    void Triangle(int32_t cells)
    {
        Take(64, 16);
        for (int32_t i = 0; i < cells; i++)
            Take(12, 4);
    }
};

Vector V(float x, float y, float z)
{
    return {x, y, z, 0.0f};
}

// A world over x and z from -20 to 20 in cells of 3 (41 / 16 + 1).
void InitWorld(int32 heapSize = 1 << 20)
{
    // Sixteen cells of 3 span 48 units, so the grid itself reaches from -20 to 28, beyond the area
    // asked for.
    Collision_Init(heapSize, -20.0f, 0.0f, -20.0f, 40.0f, 40.0f, 16, 16);
}

// A world over x and z from 0 to 32 in cells of 2: (15 + 1) / 16 + 1.
void InitSmallCells(int32 heapSize = 1 << 20)
{
    // Cells of 2 starting at 0 make the cell of a coordinate easy to read off: 7.9 / 2 = 3.95 lies
    // in column 3.
    Collision_Init(heapSize, 0.0f, 0.0f, 0.0f, 15.0f, 15.0f, 16, 16);
}

CollisionResult Sentinel()
{
    CollisionResult r;
    // Fills the whole struct with one byte value, so that a write to a single field shows up in
    // SameBytes.
    std::memset(&r, 0x5A, sizeof(r));
    return r;
}

bool SameBytes(const CollisionResult& a, const CollisionResult& b)
{
    return std::memcmp(&a, &b, sizeof(CollisionResult)) == 0;
}

class CollisionTest : public ::testing::Test
{
  protected:
    // Runs also after tests that have already ended their last world, so Collision_Deinit has to
    // accept being called with none.
    void TearDown() override { Collision_Deinit(); }

    // Every model is written before the first is loaded: the file index is made then.
    Model* Load(const std::string& name, const MdlWriterModel& model)
    {
        Write(name, model);
        return Create(name);
    }
    // A model of one sub-object.
    Model* LoadOne(const std::string& name, const MdlWriterSubObject& sub)
    {
        MdlWriterModel model;
        model.subObjects.push_back(sub);
        return Load(name, model);
    }
    void Write(const std::string& name, const MdlWriterModel& model) { scratch.WriteModel(name, model); }
    // Starts the scratch environment on the first call and not again. Files written after that
    // call are not in the index, so a test with several files has to Write them all before its
    // first Create or Load.
    Model* Create(const std::string& name)
    {
        if (!bStarted)
            scratch.Start();
        bStarted = true;
        return Model::Create(name.c_str(), NULL);
    }

    ModelScratch scratch;
    // Holds for one test, as the framework makes a new fixture object for each.
    bool bStarted = false;
};

// A right triangle in the plane y = 0 whose long edge lies on x + z = 10. A point (x, z) inside it
// has corner weights 1 - (x + z) / 10, x / 10 and z / 10, which the colour test uses.
const Corners FLOOR = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
} // namespace

TEST_F(CollisionTest, ModelWorldsTakeTheBoxWithAMarginAndAtLeast64CellsASide)
{
    MdlWriterModel box;
    box.subObjects.push_back(Triangles("ice", "ice", {&FLOOR}));
    const float minimum[4] = {-100.0f, -5.0f, -100.0f, 0.0f}, size[4] = {200.0f, 10.0f, 200.0f, 0.0f};
    SetBox(box, minimum, size);
    Model* pModel = Load("box", box);
    ASSERT_NE(pModel, nullptr);
    const struct
    {
        // The box runs from -100 to 100, and the frame adds 1 below and 2 above, which gives 203
        // units. Asking for 16 or 63 columns is raised to 64. The integer division drops the
        // remainder, so 1 is added: 64 cells of 3 would cover 192 units, while 64 cells of 4 cover
        // 256.
        int32 asked, columns, cellWidth;
    } cases[] = {{16, 64, 203 / 64 + 1}, {63, 64, 203 / 64 + 1}, {100, 100, 203 / 100 + 1}};
    for (const auto& c : cases)
    {
        Collision_InitFromModel(1 << 20, pModel, c.asked, c.asked);
        CollisionGridFrame frame;
        Collision_GetGridFrame(&frame);
        EXPECT_EQ(frame.gridWidth, c.columns) << c.asked;
        EXPECT_EQ(frame.gridHeight, c.columns) << c.asked;
        EXPECT_EQ(frame.minimumX, -101) << c.asked;
        EXPECT_EQ(frame.maximumX, 102) << c.asked;
        EXPECT_EQ(frame.cellWidth, c.cellWidth) << c.asked;
        // The next case starts another world, and starting one while another exists is fatal.
        Collision_Deinit();
    }
    // The box is placed by matrix 0: turned half round about y and moved, its x runs from -95 to 105.
    const Vector move = {5.0f, 0.0f, 0.0f, 0.0f};
    const Vector turn = {0.0f, 3.1415927f, 0.0f, 0.0f};
    pModel->SetRotationPYR(&turn);
    pModel->SetPosition(&move);
    Collision_InitFromModel(1 << 20, pModel, 16, 16);
    CollisionGridFrame frame;
    Collision_GetGridFrame(&frame);
    // The same margins around the moved box: -95 - 1 and 105 + 2.
    EXPECT_EQ(frame.minimumX, -96);
    EXPECT_EQ(frame.maximumX, 107);
    pModel->Destroy();
}

TEST_F(CollisionTest, TrianglesEnterEveryCellTheyCoverAndOnlyWhenTheGridHoldsThem)
{
    // Cells of 2 from 0: the first and last cell of a span are the truncated cell coordinates of its ends, so an
    // overhang of less than a cell before the minimum still starts in column or row 0.
    const struct
    {
        const char* what;
        float x0, x1, z0, z1;
        bool bEntered;
        int32 firstColumn, lastColumn, firstRow, lastRow;
    } cases[] = {
        {"inside one cell", 0.2f, 1.5f, 0.2f, 1.0f, true, 0, 0, 0, 0},
        {"across three columns and two rows", 2.5f, 7.9f, 1.0f, 2.5f, true, 1, 3, 0, 1},
        {"less than a cell before the minimum x", -1.5f, 1.0f, 0.2f, 1.0f, true, 0, 0, 0, 0},
        {"less than a cell before the minimum z", 0.2f, 1.0f, -1.9f, 1.0f, true, 0, 0, 0, 0},
        {"a whole cell before the minimum x", -2.5f, 1.0f, 0.2f, 1.0f, false, 0, 0, 0, 0},
        {"a whole cell before the minimum z", 0.2f, 1.0f, -2.0f, 1.0f, false, 0, 0, 0, 0},
        {"up to the far edge", 30.0f, 31.99f, 30.0f, 31.5f, true, 15, 15, 15, 15},
        {"a little over the far x edge", 30.0f, 32.01f, 0.2f, 1.0f, false, 0, 0, 0, 0},
        {"a little over the far z edge", 0.2f, 1.0f, 30.0f, 32.001f, false, 0, 0, 0, 0},
    };
    MdlWriterModel model;
    std::vector<Corners> corners(sizeof(cases) / sizeof(cases[0]));
    // Sub-object i belongs to case i, so that the loop below can add one case at a time by its
    // index.
    for (size_t i = 0; i < corners.size(); i++)
    {
        const auto& c = cases[i];
        const Corners triangle = {{c.x0, 0, c.z0}, {c.x1, 0, c.z0}, {c.x0, 0, c.z1}};
        // Corners is an array type and cannot be assigned, so its bytes are copied.
        std::memcpy(&corners[i], &triangle, sizeof(Corners));
        model.subObjects.push_back(Triangles(c.what, "ice", {&corners[i]}));
    }
    Model* pModel = Load("cells", model);
    ASSERT_NE(pModel, nullptr);
    for (size_t i = 0; i < corners.size(); i++)
    {
        const auto& c = cases[i];
        // A new world for each case, so the triangle count and the cell entries come from that
        // case alone.
        InitSmallCells();
        Collision_AddStaticModel(pModel, NULL, (int32)i);
        EXPECT_EQ(Collision_GetNmbrOfTriangles(), c.bEntered ? 1 : 0) << c.what;
        for (int32 row = 0; row < 16; row++)
        {
            for (int32 column = 0; column < 16; column++)
            {
                // The cells are those of the triangle's bounding rectangle, not of its exact
                // shape. For the span 2.5 to 7.9 by 1 to 2.5, column 3 of row 1 is expected to
                // hold an entry although the slanted edge is already at x = 4.3 where that row
                // begins. A span that leaves the grid drops the whole triangle: 32.01 / 2
                // truncates to column 16, one past the last, and -2.5 / 2 to -1.
                const bool bCovered = c.bEntered && column >= c.firstColumn && column <= c.lastColumn &&
                                      row >= c.firstRow && row <= c.lastRow;
                // Visits all 256 cells, so an entry in a wrong cell fails as well as a missing
                // one.
                EXPECT_EQ(Collision_GetNmbrOfCellEntries(column, row), bCovered ? 1 : 0)
                    << c.what << " at column " << column << ", row " << row;
            }
        }
        Collision_Deinit();
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, TheHeapHoldsTheRecordsIn32BitLayoutOnEveryBuild)
{
    // Four triangles of two cells each, and a fifth of four.
    const Corners t[5] = {{{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, {0.5f, 0, 1.5f}},
                          {{4.5f, 0, 0.5f}, {7.5f, 0, 0.5f}, {4.5f, 0, 1.5f}},
                          {{8.5f, 0, 0.5f}, {11.5f, 0, 0.5f}, {8.5f, 0, 1.5f}},
                          {{12.5f, 0, 0.5f}, {15.5f, 0, 0.5f}, {12.5f, 0, 1.5f}},
                          {{0.5f, 0, 4.5f}, {3.5f, 0, 4.5f}, {0.5f, 0, 7.5f}}};
    // With cells of 2, x from 0.5 to 3.5 covers columns 0 and 1. The first four triangles stay in
    // row 0 and need two entries each; the fifth spans rows 2 and 3 as well and needs four.
    Model* pModel = LoadOne("heap", Triangles("ice", "ice", {&t[0], &t[1], &t[2], &t[3], &t[4]}));
    ASSERT_NE(pModel, nullptr);
    HeapLayout layout;
    layout.Grid(16, 16);
    layout.Item();
    for (int i = 0; i < 4; i++)
        layout.Triangle(2);
    // By the layout's sums the index is 1416 here and 1536 after the fifth triangle. That triangle
    // starts at the next multiple of 16, which is 1424.
    const int64_t beforeLast = layout.index;
    layout.Triangle(4);

    // A heap one byte longer than the records holds them all.
    InitSmallCells((int32)layout.index + 1);
    // Sub-object -1 adds the whole model, whereas an index of 0 or more adds that sub-object
    // alone.
    Collision_AddStaticModel(pModel, NULL, -1);
    EXPECT_EQ(Collision_GetNmbrOfTriangles(), 5);
    EXPECT_EQ(Collision_GetHeapIndex(), layout.index);
    Collision_Deinit();

    // The index may not reach the end: the exact size, or one triangle short, stops at the last triangle.
    for (int64_t size : {layout.index, beforeLast + 64})
    {
        // The sizes tried are 1536, which the last entry would reach exactly, and 1480, where the
        // last triangle would need bytes up to 1488. If the heap wrongly accepts one, the child
        // prints its triangle count and exits with 0, which fails the check with a useful message.
        EXPECT_EXIT(
            {
                InitSmallCells((int32)size);
                Collision_AddStaticModel(pModel, NULL, -1);
                std::fprintf(stderr, "added %d\n", Collision_GetNmbrOfTriangles());
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "Collision heap overflow")
            << size;
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, OnlyRigidSubObjectsNotNamedOAddAndNoCollisionStripsAddTheirItemAlone)
{
    // Three corners on one line have no area and so no usable normal. The strip that holds them
    // also has a proper triangle, which must still be added.
    const Corners line = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
    MdlWriterModel model;
    model.subObjects.push_back(Triangles("ice", "ice", {&FLOOR}));
    model.subObjects.push_back(Triangles("o_rail", "ice", {&FLOOR}));
    model.subObjects.push_back(Triangles("O_Upper", "ice", {&FLOOR}));
    model.subObjects.push_back(Triangles("Oval", "ice", {&FLOOR}));
    model.subObjects.push_back(Triangles("skin", "ice", {&FLOOR}, 1));
    model.subObjects.push_back(Triangles("glass", "glass", {&FLOOR}));
    model.subObjects.push_back(Triangles("flat", "ice", {&line, &FLOOR}));
    Model* pModel = Load("filters", model);
    ASSERT_NE(pModel, nullptr);
    // Set on the loaded material before any world is built, so that the flag is in place when the
    // strips are added.
    Material::Find("glass")->flags |= MATERIAL_FLAG_NO_COLLIDE;
    HeapLayout grid;
    grid.Grid(16, 16);
    const struct
    {
        const char* what;
        int32 subObject;
        int32 triangles;
        int32 items; // -1: not counted (the triangles take heap too)
    } cases[] = {
        {"rigid", 0, 1, -1},
        {"o_ name", 1, 0, 0},
        {"O_ name", 2, 0, 0},
        {"O without _", 3, 1, -1},
        {"skinned", 4, 0, 0},
        {"no-collision material", 5, 0, 1},
        {"degenerate dropped", 6, 1, -1},
    };
    for (const auto& c : cases)
    {
        InitWorld();
        Collision_AddStaticModel(pModel, NULL, c.subObject);
        EXPECT_EQ(Collision_GetNmbrOfTriangles(), c.triangles) << c.what;
        if (c.items >= 0)
        {
            // With no triangle stored, the index shows whether the strip's 12-byte item was taken:
            // 1024 for a sub-object skipped entirely, 1036 for a strip whose material does not
            // collide.
            EXPECT_EQ(Collision_GetHeapIndex(), grid.index + 12 * c.items) << c.what;
        }
        Collision_Deinit();
    }
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    // Adding the whole model leaves one triangle each from ice, Oval and flat; the other four
    // sub-objects contribute none.
    EXPECT_EQ(Collision_GetNmbrOfTriangles(), 3);
    Collision_Deinit();
    pModel->Destroy();
}

TEST_F(CollisionTest, SpheresTouchByACornerAnEdgeOrTheFace)
{
    Model* pModel = LoadOne("floor", ColouredTriangle("floor", FLOOR));
    ASSERT_NE(pModel, nullptr);
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    const struct
    {
        const char* what;
        Vector centre;
        float radius;
        // The rows are chosen so that one feature decides. For the edge case the centre is
        // sqrt(0.5 * 0.5 + 0.6 * 0.6) = 0.78 from the edge and more than 5 from the nearest
        // corner. The face case is 0.5 above the plane and about 2 from the nearest edge. Just
        // past the corner is 0.71 * sqrt(2) = 1.004 away, and (6, 6) lies 1.41 beyond the long
        // edge.
        bool bTouches;
    } cases[] = {
        {"by a corner", V(-0.5f, 0.3f, -0.5f), 1.0f, true},
        {"by an edge", V(5.0f, 0.5f, -0.6f), 1.0f, true},
        {"inside the face, far from corners and edges", V(2.0f, 0.5f, 2.0f), 1.0f, true},
        {"under the face", V(2.0f, -0.5f, 2.0f), 1.0f, true},
        {"just above the face", V(2.0f, 1.001f, 2.0f), 1.0f, false},
        {"just past an edge", V(5.0f, 0.0f, -1.001f), 1.0f, false},
        {"just past a corner", V(-0.71f, 0.0f, -0.71f), 1.0f, false},
        {"past the far edge", V(6.0f, 0.0f, 6.0f), 1.0f, false},
    };
    for (const auto& c : cases)
    {
        CollisionResult contact = Sentinel();
        const CollisionResult untouched = contact;
        ASSERT_EQ(Collision_SphereCollide(&c.centre, c.radius, &contact, 0, 4), c.bTouches ? 1 : 0) << c.what;
        if (!c.bTouches)
        {
            EXPECT_TRUE(SameBytes(contact, untouched)) << c.what;
            continue;
        }
        // The contact names corner 0 of the triangle as stored, its colour word and colour, and a normal towards
        // the centre.
        int corner = -1;
        // Finds which of the three corners was reported by its exact position, so the test does
        // not depend on the order in which the loader stores them. The colour checks then use the
        // one that belongs to it.
        for (int k = 0; k < 3; k++)
            if (contact.position.x == FLOOR[k].x && contact.position.y == FLOOR[k].y &&
                contact.position.z == FLOOR[k].z)
                corner = k;
        ASSERT_GE(corner, 0) << c.what;
        uint8 word[4];
        // The w slot holds the corner's packed colour bits, not a number, so they are copied out
        // as bytes. A file value of 128 has become 255 here.
        std::memcpy(word, &contact.position.w, 4);
        const float rgb[3] = {contact.colour.x, contact.colour.y, contact.colour.z};
        for (int k = 0; k < 3; k++)
        {
            EXPECT_EQ(word[k], k == corner ? 255 : 0) << c.what;
            EXPECT_EQ(rgb[k], k == corner ? 1.0f : 0.0f) << c.what;
        }
        EXPECT_EQ(contact.colour.w, 1.0f) << c.what;
        EXPECT_EQ(std::fabs(contact.normal.y), 1.0f) << c.what;
        // Positive when the normal and the centre lie on the same side of the plane. Under the
        // face both are negative, so the normal has to point down.
        EXPECT_GT(contact.normal.y * (c.centre.y - contact.position.y), 0.0f) << c.what;
        // Contacts with the grid carry no model pointer; the box test for dynamic models expects
        // one.
        EXPECT_EQ(contact.pModel, nullptr) << c.what;
        EXPECT_EQ(contact.subObject, 0) << c.what;
        EXPECT_EQ(contact.materialId, (uint32)Material::Find("paint")->id) << c.what;
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, SphereResultsComeRowByRowThenNewestFirstUpToTheLimit)
{
    // Column 1 of row 0, column 0 of row 1, and two in column 0 of row 0.
    const Corners row0 = {{-16.5f, 0, -19.5f}, {-15.5f, 0, -19.5f}, {-16.5f, 0, -18.5f}};
    // The centre (-17.5, -17.5) with radius 2.5 reaches from -20 to -15, which is columns and rows
    // 0 and 1 in cells of 3. All four triangles lie in these cells and within reach of the sphere.
    const Corners row1 = {{-19.5f, 0, -16.5f}, {-18.5f, 0, -16.5f}, {-19.5f, 0, -15.5f}};
    const Corners older = {{-19.5f, 0, -19.5f}, {-18.5f, 0, -19.5f}, {-19.5f, 0, -18.5f}};
    const Corners newer = {{-19.4f, 0, -19.4f}, {-18.4f, 0, -19.4f}, {-19.4f, 0, -18.4f}};
    MdlWriterModel model;
    model.subObjects.push_back(Triangles("row1", "ice", {&row1}));
    model.subObjects.push_back(Triangles("row0", "ice", {&row0}));
    model.subObjects.push_back(Triangles("older", "ice", {&older}));
    model.subObjects.push_back(Triangles("newer", "masked", {&newer}));
    Model* pModel = Load("order", model);
    ASSERT_NE(pModel, nullptr);
    Material::Find("ice")->id = 1;
    // The ids are picked for the masks below: a triangle is skipped when its material id and the
    // mask share a bit. Mask 2 meets 6 but not 1, so one of the four drops out; mask 7 meets both
    // ids, and mask 0 skips nothing.
    Material::Find("masked")->id = 6;
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    const Vector centre = V(-17.5f, 0.0f, -17.5f);

    // One slot more than there are contacts, so a write past the last contact would be seen.
    CollisionResult results[5];
    for (CollisionResult& r : results)
        r = Sentinel();
    const CollisionResult untouched = Sentinel();
    ASSERT_EQ(Collision_SphereCollide(&centre, 2.5f, results, 0, 5), 4);
    const int32 expected[4] = {3, 2, 1, 0}; // newer, older (row 0, column 0), row0 (column 1), row1
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(results[i].subObject, expected[i]) << i;
    EXPECT_TRUE(SameBytes(results[4], untouched));

    const struct
    {
        const char* what;
        bool bBuffer;
        uint32 mask;
        int32 maxResults;
        int32 count;
    } cases[] = {
        {"one at most", true, 0, 1, 1},           {"no room is no contact", true, 0, 0, 0},
        {"counting only", false, 0, 10, 4},       {"masked material skipped", true, 2, 5, 3},
        {"every material masked", true, 7, 5, 0},
    };
    for (const auto& c : cases)
    {
        for (CollisionResult& r : results)
            r = Sentinel();
        // A NULL buffer still counts the contacts up to the limit. With a buffer, the return value
        // is also the number of slots filled, and a limit of 0 gives 0 even though the sphere
        // touches four triangles.
        EXPECT_EQ(Collision_SphereCollide(&centre, 2.5f, c.bBuffer ? results : NULL, c.mask, c.maxResults), c.count)
            << c.what;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(SameBytes(results[i], untouched), !c.bBuffer || i >= c.count) << c.what << " " << i;
        // With the newest triangle masked, the next one in the same cell moves up to the first
        // slot.
        if (c.mask == 2 && c.count > 0)
        {
            EXPECT_EQ(results[0].subObject, 2) << c.what;
        }
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, RaysHitFromEveryOctantWithTheNormalFacingTheirStart)
{
    const Corners big = {{-15, 0, -15}, {15, 0, -15}, {-15, 0, 15}};
    Model* pModel = LoadOne("big", Triangles("ice", "ice", {&big}));
    ASSERT_NE(pModel, nullptr);
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    const Vector p = V(-5.0f, 0.0f, -5.0f);
    // Indexed by whether the ray travels upwards: 0 holds the normal seen from above, 1 the one
    // seen from below.
    Vector normals[2] = {};
    for (int octant = 0; octant < 8; octant++)
    {
        // Each ray crosses three columns and three rows, in either direction.
        const Vector d = V(octant & 1 ? 4.0f : -4.0f, octant & 2 ? 4.0f : -4.0f, octant & 4 ? 4.0f : -4.0f);
        // The point p is the middle of the ray, so t is 0.5 whichever way it runs. The bits of
        // octant choose the sign of x, y and z separately, which makes the walk through the grid
        // go in both directions on each axis.
        const Vector start = V(p.x - d.x, p.y - d.y, p.z - d.z), end = V(p.x + d.x, p.y + d.y, p.z + d.z);
        CollisionResult hit = Sentinel();
        ASSERT_TRUE(Collision_RayCollide(&start, &end, &hit, COLLISION_RAY_STATIC, 0)) << octant;
        EXPECT_NEAR(hit.position.x, p.x, 1e-5f) << octant;
        EXPECT_EQ(hit.position.y, 0.0f) << octant;
        EXPECT_NEAR(hit.position.z, p.z, 1e-5f) << octant;
        EXPECT_NEAR(hit.t, 0.5f, 1e-6f) << octant;
        // The normal and the travel direction have opposite signs in y, which means the normal
        // faces the start of the ray.
        EXPECT_LT(hit.normal.y * d.y, 0.0f) << octant;
        EXPECT_EQ(hit.normal.w, 0.0f) << octant;
        normals[d.y > 0.0f] = hit.normal;
    }
    // From below the normal is the one from above, flipped.
    EXPECT_EQ(normals[0].x, -normals[1].x);
    EXPECT_EQ(normals[0].y, -normals[1].y);
    EXPECT_EQ(normals[0].z, -normals[1].z);

    // Both ends on one side, or past the triangle: no hit, and the result is left alone.
    const Vector misses[][2] = {
        {V(-5, 5, -5), V(-5, 1, -5)}, {V(-5, -1, -5), V(-5, -5, -5)}, {V(8, 5, 8), V(8, -5, 8)}};
    // The last ray does cross the plane y = 0, but at (8, 8), beyond the triangle's long edge on x
    // + z = 0.
    for (const auto& m : misses)
    {
        CollisionResult hit = Sentinel();
        const CollisionResult untouched = hit;
        EXPECT_FALSE(Collision_RayCollide(&m[0], &m[1], &hit, COLLISION_RAY_STATIC, 0));
        EXPECT_TRUE(SameBytes(hit, untouched));
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, ARayReturnsTheNearestOfOverlappingTriangles)
{
    const Corners low = {{-15, 0, -15}, {15, 0, -15}, {-15, 0, 15}};
    const Corners high = {{-15, 1, -15}, {15, 1, -15}, {-15, 1, 15}};
    MdlWriterModel model;
    model.subObjects.push_back(Triangles("low", "ice", {&low}));
    model.subObjects.push_back(Triangles("high", "ice", {&high}));
    Model* pModel = Load("layers", model);
    ASSERT_NE(pModel, nullptr);
    const struct
    {
        const char* what;
        int32 firstAdded;
        Vector start, end;
        int32 subObject;
        // The rays are 10 long and start at y = 5 or -5. From above the upper triangle is met
        // first, at t = 4 / 10; from below the lower one, at t = 5 / 10.
        float y;
    } cases[] = {
        {"from above, low added first", 0, V(-5, 5, -5), V(-5, -5, -5), 1, 1.0f},
        {"from above, high added first", 1, V(-5, 5, -5), V(-5, -5, -5), 1, 1.0f},
        {"from below, low added first", 0, V(-5, -5, -5), V(-5, 5, -5), 0, 0.0f},
        {"from below, high added first", 1, V(-5, -5, -5), V(-5, 5, -5), 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        InitWorld();
        Collision_AddStaticModel(pModel, NULL, c.firstAdded);
        // The second add takes the other layer. Running both orders shows that the nearest hit
        // wins, not the first or last triangle added.
        Collision_AddStaticModel(pModel, NULL, 1 - c.firstAdded);
        CollisionResult hit;
        ASSERT_TRUE(Collision_RayCollide(&c.start, &c.end, &hit, COLLISION_RAY_STATIC, 0)) << c.what;
        EXPECT_EQ(hit.subObject, c.subObject) << c.what;
        EXPECT_EQ(hit.position.y, c.y) << c.what;
        EXPECT_EQ(hit.t, std::fabs(c.y - c.start.y) / 10.0f) << c.what;
        Collision_Deinit();
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, ARayTakesTheColourAtItsHitPoint)
{
    Model* pModel = LoadOne("paint", ColouredTriangle("floor", FLOOR));
    ASSERT_NE(pModel, nullptr);
    const struct
    {
        const char* what;
        float x, z;
        float tint;
    } cases[] = {
        {"centre", 10.0f / 3.0f, 10.0f / 3.0f, 1.0f},
        {"middle of an edge", 5.0f, 0.0f, 1.0f},
        {"nearer the blue corner", 2.0f, 6.0f, 1.0f},
        {"near the red corner", 0.01f, 0.01f, 1.0f},
        {"centre of a half-tinted instance", 10.0f / 3.0f, 10.0f / 3.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        // The tint is set before the model is added, and the world is rebuilt for each case, so a
        // ray meets triangles added under its own tint.
        pModel->colour = {c.tint, c.tint, c.tint, 1.0f};
        InitWorld();
        Collision_AddStaticModel(pModel, NULL, -1);
        const Vector start = V(c.x, 1.0f, c.z), end = V(c.x, -1.0f, c.z);
        CollisionResult hit;
        ASSERT_TRUE(Collision_RayCollide(&start, &end, &hit, COLLISION_RAY_STATIC, 0)) << c.what;
        // Linear in the triangle: the corners' weights are those of the point.
        const float green = c.x / 10.0f, blue = c.z / 10.0f, red = 1.0f - green - blue;
        // The tint passes through a whole number of 255ths and is cut, not rounded: 0.5 gives 127,
        // so the expected factor is 127 / 255 = 0.498.
        const float scale = (float)(int)(255.0f * c.tint) / 255.0f;
        EXPECT_NEAR(hit.colour.x, red * scale, 1e-5f) << c.what;
        EXPECT_NEAR(hit.colour.y, green * scale, 1e-5f) << c.what;
        EXPECT_NEAR(hit.colour.z, blue * scale, 1e-5f) << c.what;
        EXPECT_EQ(hit.colour.w, 1.0f) << c.what;
        Collision_Deinit();
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, AnEnableByteOfZeroHidesItsTriangles)
{
    Model* pModel = LoadOne("gate", Triangles("gate", "ice", {&FLOOR}));
    ASSERT_NE(pModel, nullptr);
    InitWorld();
    uint8 enable = 1;
    Collision_AddStaticModel(pModel, &enable, -1);
    const Vector centre = V(2.0f, 0.5f, 2.0f), start = V(2, 1, 2), end = V(2, -1, 2);
    CollisionResult hit;
    ASSERT_EQ(Collision_SphereCollide(&centre, 1.0f, &hit, 0, 1), 1);
    EXPECT_EQ(hit.pEnable, &enable);
    ASSERT_TRUE(Collision_RayCollide(&start, &end, &hit, COLLISION_RAY_STATIC, 0));
    EXPECT_EQ(hit.pEnable, &enable);
    // Changed without adding the model again, and the triangles vanish from both queries. The
    // world therefore keeps the address and reads the byte at query time, so the byte has to stay
    // valid for as long as the world is queried.
    enable = 0;
    EXPECT_EQ(Collision_SphereCollide(&centre, 1.0f, &hit, 0, 1), 0);
    EXPECT_FALSE(Collision_RayCollide(&start, &end, &hit, COLLISION_RAY_STATIC, 0));
    pModel->Destroy();
}

TEST_F(CollisionTest, ASecondWorldIsBuiltAfterTheFirstEnds)
{
    Model* pModel = LoadOne("twice", Triangles("ice", "ice", {&FLOOR}));
    ASSERT_NE(pModel, nullptr);
    const Vector centre = V(2.0f, 0.5f, 2.0f);
    // The props screen's world holds nothing; the show's holds the barrier.
    InitWorld();
    EXPECT_EQ(Collision_SphereCollide(&centre, 1.0f, NULL, 0, 1), 0);
    Collision_Deinit();
    // Ending the first world has to clear the initialised state, or the next InitWorld would stop
    // with the fatal check against a second init.
    EXPECT_FALSE(Collision_IsInitialised());
    InitWorld();
    ASSERT_TRUE(Collision_IsInitialised());
    Collision_AddStaticModel(pModel, NULL, -1);
    EXPECT_EQ(Collision_SphereCollide(&centre, 1.0f, NULL, 0, 1), 1);
    pModel->Destroy();
}

TEST_F(CollisionTest, CoordinatesThatAreNoNumbersOrHugeVisitNoCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    MdlWriterModel lying;
    const Corners bad = {{nan, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    lying.subObjects.push_back(Triangles("bad", "ice", {&bad}));
    // Covers both kinds of failure at once: values that are no numbers or infinite, and finite
    // ones far beyond the range of int32. Converting such a float to an integer is undefined in
    // C++, so they have to be caught before a cell index is made from them.
    const float minimum[4] = {nan, -inf, 1e30f, 0.0f}, size[4] = {inf, nan, 3e38f, 0.0f};
    SetBox(lying, minimum, size);
    // Written now although it is loaded much later, because LoadOne below makes the file index.
    Write("lying", lying);
    Model* pModel = LoadOne("odd", Triangles("ice", "ice", {&FLOOR}));
    ASSERT_NE(pModel, nullptr);
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    const struct
    {
        const char* what;
        Vector a, b;
        // The sphere uses a and the radius, the ray uses a and b. In the two radius rows a and b
        // are the same point above the floor, so the ray has no length and misses for that reason.
        float radius;
    } cases[] = {
        {"no number", V(nan, 0, 2), V(nan, 0, 2), 1.0f},
        {"infinite", V(inf, 0, -inf), V(-inf, 0, inf), 1.0f},
        {"huge", V(1e30f, 0, 1e30f), V(3e38f, 0, 3e38f), 1.0f},
        {"huge negative", V(-1e30f, 0, -1e30f), V(-3e38f, 0, -3e38f), 1.0f},
        {"radius no number", V(2, 0.5f, 2), V(2, 0.5f, 2), nan},
        {"radius infinite", V(2, 0.5f, 2), V(2, 0.5f, 2), inf},
    };
    for (const auto& c : cases)
    {
        CollisionResult hit = Sentinel();
        const CollisionResult untouched = hit;
        EXPECT_EQ(Collision_SphereCollide(&c.a, c.radius, &hit, 0, 1), 0) << c.what;
        EXPECT_FALSE(Collision_RayCollide(&c.a, &c.b, &hit, COLLISION_RAY_STATIC, 0)) << c.what;
        EXPECT_TRUE(SameBytes(hit, untouched)) << c.what;
    }
    pModel->Destroy();

    // A lying model box or vertex gives a world with nothing in the way, not a crash.
    Model* pLying = Create("lying");
    ASSERT_NE(pLying, nullptr);
    // The world used so far is ended first, as the lying box is now used to start a new one.
    Collision_Deinit();
    Collision_InitFromModel(1 << 20, pLying, 16, 16);
    Collision_AddStaticModel(pLying, NULL, -1);
    EXPECT_EQ(Collision_GetNmbrOfTriangles(), 0);
    Collision_Deinit();
    // Repeats the add in a grid with a sound frame, so that the corner without a number is what
    // keeps the triangle out this time.
    InitWorld();
    Collision_AddStaticModel(pLying, NULL, -1);
    EXPECT_EQ(Collision_GetNmbrOfTriangles(), 0);
    pLying->Destroy();
}

TEST_F(CollisionTest, DynamicModelsAreHitOnTheirBox)
{
    MdlWriterModel model;
    model.subObjects.push_back(Triangles("prop", "wood", {&FLOOR}));
    // Moved to x = 10, the box covers 9 to 11 in x and -1 to 1 in y and z. The model's triangle
    // reaches from x = 10 to 20 and so disagrees with the box; the expected hits at 9 and 11 are
    // on the box.
    const float minimum[4] = {-1, -1, -1, 0}, size[4] = {2, 2, 2, 0};
    SetBox(model, minimum, size);
    Model* pModel = Load("prop", model);
    ASSERT_NE(pModel, nullptr);
    Material::Find("wood")->id = 9;
    const Vector place = V(10.0f, 0.0f, 0.0f);
    pModel->SetPosition(&place);
    pModel->colour = {0.25f, 0.5f, 0.75f, 1.0f};
    // The world stays empty, but it must exist: the box query is fatal before Collision_Init, as
    // the misuse test checks.
    InitWorld();
    const struct
    {
        const char* what;
        Vector start, end;
        bool bHit;
        Vector position, normal;
    } cases[] = {
        {"from the left", V(0, 0, 0), V(20, 0, 0), true, V(9, 0, 0), V(-1, 0, 0)},
        {"from the right", V(20, 0.5f, 0), V(0, 0.5f, 0), true, V(11, 0.5f, 0), V(1, 0, 0)},
        {"from above", V(10, 5, 0.5f), V(10, -5, 0.5f), true, V(10, 1, 0.5f), V(0, 1, 0)},
        {"starting inside", V(10, 0, 0), V(20, 0, 0), false, V(0, 0, 0), V(0, 0, 0)},
        {"both below", V(0, -2, 0), V(20, -2, 0), false, V(0, 0, 0), V(0, 0, 0)},
        {"stopping short", V(0, 0, 0), V(8, 0, 0), false, V(0, 0, 0), V(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        CollisionResult hit = Sentinel();
        ASSERT_EQ(Collision_RayCollideDynamicModel(&c.start, &c.end, &hit, pModel, -1), c.bHit) << c.what;
        if (!c.bHit)
            continue;
        EXPECT_NEAR(hit.position.x, c.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(hit.position.y, c.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(hit.position.z, c.position.z, 1e-5f) << c.what;
        EXPECT_EQ(hit.normal.x, c.normal.x) << c.what;
        EXPECT_EQ(hit.normal.y, c.normal.y) << c.what;
        EXPECT_EQ(hit.normal.z, c.normal.z) << c.what;
        EXPECT_EQ(hit.pModel, pModel) << c.what;
        EXPECT_EQ(hit.pEnable, nullptr) << c.what;
        // The colour comes from the model's own colour, without the cut to 255ths seen on the
        // grid's triangles.
        EXPECT_EQ(hit.colour.y, 0.5f) << c.what;
        EXPECT_EQ(hit.materialId, 9u) << c.what;
        // The query was made with sub-object -1, yet the result names 0.
        EXPECT_EQ(hit.subObject, 0) << c.what;
    }
    pModel->Destroy();
}

TEST_F(CollisionTest, TheDynamicPassAloneNeverHitsTheGrid)
{
    Model* pModel = LoadOne("modes", Triangles("ice", "ice", {&FLOOR}));
    ASSERT_NE(pModel, nullptr);
    InitWorld();
    Collision_AddStaticModel(pModel, NULL, -1);
    const Vector start = V(2, 1, 2), end = V(2, -1, 2);
    // The static triangle lies across the ray, and the two calls below do hit it, so the miss here
    // comes from the mode alone. A NULL result asks just whether there is a hit.
    EXPECT_FALSE(Collision_RayCollide(&start, &end, NULL, COLLISION_RAY_DYNAMIC, 0));
    EXPECT_TRUE(Collision_RayCollide(&start, &end, NULL, COLLISION_RAY_ALL, 0));
    EXPECT_TRUE(Collision_RayCollide(&start, &end, NULL, COLLISION_RAY_STATIC, 0));
    pModel->Destroy();
}

TEST_F(CollisionTest, MisuseIsFatal)
{
    MdlWriterModel model;
    model.subObjects.push_back(Triangles("ice", "ice", {&FLOOR}));
    // Static, like the point below, so that lambdas without captures can use it.
    static Model* pModel = Load("misuse", model);
    ASSERT_NE(pModel, nullptr);
    static const Vector centre = V(0, 0, 0);
    // The test body makes no world itself, as the first four cases need to find none. The heap of
    // 16 * 16 * 4 = 1024 bytes equals the size of the grid's cell heads and still overflows,
    // because the index may not reach the end of the heap.
    const FatalCheckCase cases[] = {
        {"sphere before init", [] { Collision_SphereCollide(&centre, 1.0f, NULL, 0, 1); },
         "Collision_SphereCollide: I'm called before Collision_Init!!"},
        {"ray before init", [] { Collision_RayCollide(&centre, &centre, NULL, 0, 0); },
         "Collision_RayCollide: I'm called before Collision_Init!!"},
        {"box ray before init", [] { Collision_RayCollideDynamicModel(&centre, &centre, NULL, pModel, -1); },
         "Collision_RayCollideDynamicModel: I'm called before Collision_Init!!"},
        {"add before init", [] { Collision_AddStaticModel(pModel, NULL, -1); },
         "Collision_AddStaticModel: I'm called before Collision_Init!!"},
        {"add no model",
         []
         {
             InitWorld();
             Collision_AddStaticModel(NULL, NULL, -1);
         },
         "Collision_AddStaticModel\\(\\) : NULL pointer passed"},
        {"add a sub-object past the last",
         []
         {
             InitWorld();
             // The model has one sub-object, so index 1 is the first invalid one.
             Collision_AddStaticModel(pModel, NULL, 1);
         },
         "invalid subobject index"},
        {"init twice",
         []
         {
             InitWorld();
             InitWorld();
         },
         "Collision_Init\\(\\) : I'm being called twice!"},
        {"a heap without room for the grid", [] { InitWorld(16 * 16 * 4); }, "Collision heap overflow"},
        {"a heap of no bytes", [] { InitWorld(0); }, "Collision_Init: invalid heap size 0"},
        {"a level's negative heap", [] { InitWorld(-64); }, "Collision_Init: invalid heap size -64"},
    };
    ExpectFatalChecks(cases);
    pModel->Destroy();
}

namespace
{
// Sets up in order of dependence: the render environment, the option menu, the collision debug
// part that puts its option in that menu, then the world. TearDown undoes the collision part
// before the menu. The logs are cleared last, so that draws made while starting do not count.
class CollisionDebugTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.Start());
        DebugOptions_Init();
        Collision_InitDebug();
        InitWorld();
        D3D8Test_ClearLogs();
    }
    void TearDown() override
    {
        Collision_Deinit();
        Collision_DeinitDebug();
        DebugOptions_Deinit();
    }
    // Looked up anew on each use, since Collision_DeinitDebug takes the option out of the menu.
    static DebugOption* Option() { return DebugOptions_Find(DebugOptions_GetRootMenu(), "Ray Collide DrawMode"); }

    RenderTestEnv env;
};
} // namespace

TEST_F(CollisionDebugTest, TheDrawModeIsAListOptionOfFourModes)
{
    DebugOption* pOption = Option();
    ASSERT_NE(pOption, nullptr);
    EXPECT_EQ(pOption->type, DEBUGOPTION_LIST);
    // The list ends with NULL, and the loop checks that end too: EXPECT_STREQ accepts two null
    // pointers as equal.
    const char* expected[] = {"Off", "On", "Scatter", "Wide Scatter", NULL};
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(pOption->strings[i], expected[i]) << i;
    EXPECT_EQ(*(int32*)pOption->pData, 0);
    Collision_DeinitDebug();
    EXPECT_EQ(Option(), nullptr);
    // Puts the option back, so that the fixture's own Collision_DeinitDebug finds the state it
    // expects.
    Collision_InitDebug();
}

TEST_F(CollisionDebugTest, RaysCastSinceTheLastFrameAreDrawnAsTheModeSaysThenForgotten)
{
    const struct
    {
        const char* what;
        int32 mode;
        int32 rays;
        // Ray i's end is moved by this amount times i on all three axes. In mode 2 the rays with i
        // = 0, 1 and 2 are moved by 0, 0.1 and 0.2, so rays that share an end would fan out. A
        // negative value marks the cases where no draw call may be made.
        float scatter; // added to ray i's end, times i; < 0: nothing drawn
    } cases[] = {
        {"off", 0, 3, -1.0f},
        {"on", 1, 3, 0.0f},
        {"scatter", 2, 3, 0.1f},
        {"wide scatter", 3, 3, 1.0f},
        {"on without rays", 1, 0, -1.0f},
        {"at most 256 kept", 1, 300, 0.0f},
    };
    for (const auto& c : cases)
    {
        *(int32*)Option()->pData = c.mode;
        for (int32 i = 0; i < c.rays; i++)
        {
            // The world is empty and many of these rays lie outside its grid, yet they are kept:
            // recording does not depend on a hit. The start's x carries the ray's number for the
            // checks below.
            const Vector start = V((float)i, 5.0f, 1.0f), end = V((float)i, -5.0f, 2.0f);
            Collision_RayCollide(&start, &end, NULL, COLLISION_RAY_STATIC, 0);
        }
        // Applies with the mode off too, so rays are recorded whatever the mode is. Of 300 rays
        // the first 256 are kept, as the vertex check below expects numbers 0 to 255 in order.
        const int32 kept = c.rays < COLLISION_MAX_DEBUG_RAYS ? c.rays : COLLISION_MAX_DEBUG_RAYS;
        EXPECT_EQ(Collision_GetNmbrOfDebugRays(), kept) << c.what;
        D3D8Test_ClearLogs();
        Collision_DrawDebugRays();
        // The list is emptied even in the off mode, where nothing is drawn, so that old rays do
        // not show up when drawing is switched on later.
        EXPECT_EQ(Collision_GetNmbrOfDebugRays(), 0) << c.what;
        const std::vector<D3D8TestDraw>& draws = D3D8Test_GetDraws();
        if (c.scatter < 0.0f)
        {
            EXPECT_TRUE(draws.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].type, D3DPT_LINELIST) << c.what;
        EXPECT_EQ(draws[0].primitiveCount, (UINT)kept) << c.what;
        // The draw begins somewhere inside a shared vertex buffer, so its start vertex has to be
        // added to reach the first line. In a line list each ray takes two vertices, 2 * i and 2 *
        // i + 1.
        const DX8Vertex* pVertices =
            (const DX8Vertex*)D3D8Test_GetVertexBufferData(pVerticeList) + draws[0].startVertex;
        for (int32 i = 0; i < kept; i++)
        {
            const DX8Vertex& start = pVertices[2 * i];
            const DX8Vertex& end = pVertices[2 * i + 1];
            EXPECT_EQ(start.x, (float)i) << c.what;
            EXPECT_EQ(start.colour, 0xFFFFFFFFu) << c.what;
            EXPECT_EQ(end.colour, 0xFFFF3333u) << c.what;
            const float offset = c.scatter * (float)i;
            EXPECT_EQ(end.x, (float)i + offset) << c.what << " " << i;
            EXPECT_EQ(end.y, -5.0f + offset) << c.what << " " << i;
            EXPECT_EQ(end.z, 2.0f + offset) << c.what << " " << i;
        }
    }
}
