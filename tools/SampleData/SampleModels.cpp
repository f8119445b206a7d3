/*
 * Generates the sample 3D models from simple shapes and derives their materials and textures from
 * the result. Shapes are collected per material in a StripSet, which becomes a sub-object of a
 * model; SampleModels_All gathers the levels, skaters, markers and props with their file names.
 * SampleModels_Materials walks those finished models, so a material exists as soon as a shape uses
 * it and needs no separate list. The registered step writes a .mdl file for each model and a small
 * labelled TGA for each material. Skater geometry is placed by the skeleton's pivots and scaled to
 * each skater.
 */
#include "SampleModels.h"

#include "GameDataWriter.h"
#include "ImageWriter.h"
#include "MdlShapes.h"
#include "SampleData.h"
#include "SkaterSkeleton.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

// The order is tied to the sets array in SkaterAccessories, which pairs names and shapes by index.
const char* const SAMPLE_SKATER_ACCESSORIES[6] = {"a_ponytail", "a_flower", "a_hat", "a_beret", "a_tiara", "a_bun"};
// Left foot first, then right, front before back: SampleModels_Skater takes the foot from index /
// 2 and the end of the blade from index % 2.
const char* const SAMPLE_SKATER_BLADES[4] = {"R_Blade_FL", "R_Blade_BL", "R_Blade_FR", "R_Blade_BR "};

namespace
{
const float PI = 3.14159265f;

// Geometry collected per material, then made into one strip per material.
class StripSet
{
  public:
    // Finds the material's batches or starts an empty strip for it, so strips keep the order of
    // first use. The reference holds only until a new material is added to the same set, since
    // that may move the strips; fetch it again afterwards.
    std::vector<MdlWriterBatch>& Of(const std::string& material)
    {
        for (MdlWriterStrip& strip : strips)
            if (strip.material == material)
                return strip.batches;
        strips.push_back({material, {}});
        return strips.back().batches;
    }
    std::vector<MdlWriterStrip> strips;
};

// Copies the strips, so the set can be dropped afterwards. With skin type 0 the whole sub-object
// hangs on matrixIndex; the skater's body uses type 2 and names its matrices per vertex.
MdlWriterSubObject SubObject(const std::string& name, int32_t skinType, int16_t matrixIndex, const StripSet& set)
{
    MdlWriterSubObject sub;
    sub.name = name;
    sub.skinType = skinType;
    sub.matrixIndex = matrixIndex;
    sub.strips = set.strips;
    return sub;
}

// The fourth component is fixed at 128, and the colours passed in here stay within 0 to 128 as
// well.
MdlShapeStyle Tint(uint8_t r, uint8_t g, uint8_t b)
{
    MdlShapeStyle style;
    style.colour[0] = r;
    style.colour[1] = g;
    style.colour[2] = b;
    style.colour[3] = 128;
    return style;
}

// ---- Skaters ----

// A skater's vertices follow node k through model matrix k + 1; a joint's vertices share the node and its parent.
MdlShapeStyle OnNode(int node)
{
    MdlShapeStyle style;
    // With the same matrix in both places the weight makes no difference.
    style.matrix1 = style.matrix2 = node + 1;
    return style;
}

// Style for the root end of a limb: half on the node, half on its parent, so that the surface
// bends at the joint instead of tearing. A node 5 with parent 3 gets matrices 6 and 4 at 0.5 each.
// A node without a parent keeps the single matrix of OnNode.
MdlShapeStyle OnJoint(int node)
{
    MdlShapeStyle style = OnNode(node);
    const int parent = SkaterSkeleton_Nodes()[node].parent;
    if (parent >= 0)
    {
        style.matrix2 = parent + 1;
        style.weight = 0.5f;
    }
    return style;
}

// Places shapes on one skater. Pivots come from the skeleton already in that skater's size, while
// offsets and sizes are written for skater 0 and multiplied by scale; mixing the two up shows only
// on skaters whose scale is not 1.
class Figure
{
  public:
    explicit Figure(int skater) : skater(skater), scale(SkaterSkeleton_Scale(skater)) {}

    MdlShapePoint Pivot(int node) const
    {
        float p[3];
        SkaterSkeleton_Pivot(skater, node, p);
        return {p[0], p[1], p[2]};
    }
    // A point offset from a node's pivot, the offset in skater 0's metres.
    MdlShapePoint At(int node, float dx, float dy, float dz) const
    {
        const MdlShapePoint p = Pivot(node);
        return {p.x + dx * scale, p.y + dy * scale, p.z + dz * scale};
    }
    // Scales the half extents of a box; no pivot is added.
    MdlShapePoint Half(float x, float y, float z) const { return {x * scale, y * scale, z * scale}; }

    // A limb from a node's pivot to a point, its root end blended with the parent.
    void Limb(StripSet& set, const std::string& material, int node, MdlShapePoint to, float halfWidth) const
    {
        // The half width is scaled here, so callers pass it unscaled. Direct calls of
        // MdlShape_Limb have to multiply by scale themselves.
        MdlShape_Limb(set.Of(material), Pivot(node), to, halfWidth * scale, OnJoint(node), OnNode(node));
    }
    // Unlike Limb, this scales nothing: centre and half must already be in the skater's size, as
    // At and Half return them. The box follows its node rigidly.
    void Box(StripSet& set, const std::string& material, int node, MdlShapePoint centre, MdlShapePoint half) const
    {
        MdlShape_Box(set.Of(material), centre, half, OnNode(node));
    }

    int skater;
    float scale;
};

// Builds the whole body into one set. Costume, skin, hair and tights carry the skater's base name,
// so each skater gets her own; boots and blades use names common to all three. The costume and
// hair names must match the keys in SampleModels_Materials, or they fall back to the default
// colour.
void SkaterBody(const Figure& f, const std::string& base, StripSet& body)
{
    const std::string costume = base + "_s0x_c0x", skin = base + "_skin", hair = base + "_hair",
                      tights = base + "_tights";
    MdlShape_Limb(body.Of(costume), f.At(SKATER_NODE_HIPS, 0, -0.04f, 0), f.Pivot(SKATER_NODE_SPINE), 0.13f * f.scale,
                  OnNode(SKATER_NODE_HIPS), OnNode(SKATER_NODE_HIPS));
    // A wider, short piece round the hips, from 0.02 above the pivot to 0.16 below it, rigid on
    // the hips so that the legs do not pull it along.
    MdlShape_Limb(body.Of(costume), f.At(SKATER_NODE_HIPS, 0, 0.02f, 0), f.At(SKATER_NODE_HIPS, 0, -0.16f, 0),
                  0.18f * f.scale, OnNode(SKATER_NODE_HIPS), OnNode(SKATER_NODE_HIPS));
    f.Limb(body, costume, SKATER_NODE_SPINE, f.Pivot(SKATER_NODE_CHEST), 0.11f);
    f.Limb(body, costume, SKATER_NODE_CHEST, f.Pivot(SKATER_NODE_NECK), 0.14f);
    f.Limb(body, skin, SKATER_NODE_NECK, f.Pivot(SKATER_NODE_HEAD), 0.045f);
    f.Box(body, skin, SKATER_NODE_HEAD, f.At(SKATER_NODE_HEAD, 0, 0.11f, 0.01f), f.Half(0.09f, 0.11f, 0.1f));
    f.Box(body, hair, SKATER_NODE_HEAD, f.At(SKATER_NODE_HEAD, 0, 0.19f, -0.03f), f.Half(0.095f, 0.05f, 0.1f));
    const int arms[2][3] = {{SKATER_NODE_LEFT_UPPERARM, SKATER_NODE_LEFT_FOREARM, SKATER_NODE_LEFT_HAND},
                            {SKATER_NODE_RIGHT_UPPERARM, SKATER_NODE_RIGHT_FOREARM, SKATER_NODE_RIGHT_HAND}};
    for (const int* arm : arms)
    {
        const MdlShapePoint elbow = f.Pivot(arm[1]), wrist = f.Pivot(arm[2]);
        f.Limb(body, costume, arm[0], elbow, 0.045f);
        f.Limb(body, skin, arm[1], wrist, 0.038f);
        // No pivot lies beyond the wrist, so the hand continues the line of the forearm by 0.55 of
        // its length: elbow at x 0.2 and wrist at 0.4 put the fingertips at 0.51.
        const MdlShapePoint fingers = {wrist.x + (wrist.x - elbow.x) * 0.55f, wrist.y + (wrist.y - elbow.y) * 0.55f,
                                       wrist.z + (wrist.z - elbow.z) * 0.55f};
        f.Limb(body, skin, arm[2], fingers, 0.035f);
    }
    const int legs[2][3] = {{SKATER_NODE_LEFT_THIGH, SKATER_NODE_LEFT_SHIN, SKATER_NODE_LEFT_FOOT},
                            {SKATER_NODE_RIGHT_THIGH, SKATER_NODE_RIGHT_SHIN, SKATER_NODE_RIGHT_FOOT}};
    for (const int* leg : legs)
    {
        f.Limb(body, tights, leg[0], f.Pivot(leg[1]), 0.07f);
        f.Limb(body, tights, leg[1], f.Pivot(leg[2]), 0.05f);
        const MdlShapePoint ankle = f.Pivot(leg[2]);
        // From here on the heights are measured from the ice, not from the ankle, so that the
        // blades touch y = 0 whatever the height of the ankle.
        MdlShape_Limb(body.Of("skate_boot"), f.At(leg[2], 0, 0.06f, 0), {ankle.x, 0.03f * f.scale, ankle.z},
                      0.055f * f.scale, OnNode(leg[2]), OnNode(leg[2]));
        f.Box(body, "skate_boot", leg[2], {ankle.x, 0.065f * f.scale, 0.07f * f.scale}, f.Half(0.045f, 0.035f, 0.08f));
        // The heights meet exactly: the blade runs from 0 to 0.03 and the boot box from 0.03 to
        // 0.10. Along z the blade runs from -0.12 to 0.16, the same ends SampleModels_Skater gives
        // the blade reference points; change them together.
        f.Box(body, "skate_blade", leg[2], {ankle.x, 0.015f * f.scale, 0.02f * f.scale}, f.Half(0.01f, 0.015f, 0.14f));
    }
}

// The accessories sit on the head: rigid sub-objects on its matrix.
std::vector<MdlWriterSubObject> SkaterAccessories(const Figure& f, const std::string& base)
{
    const int head = SKATER_NODE_HEAD;
    const std::string hair = base + "_hair";
    std::vector<MdlWriterSubObject> subs;
    // One set for each accessory, so that each becomes a sub-object with its own name.
    StripSet ponytail, flower, hat, beret, tiara, bun;
    MdlShape_Limb(ponytail.Of(hair), f.At(head, 0, 0.16f, -0.1f), f.At(head, 0, -0.05f, -0.2f), 0.035f * f.scale,
                  OnNode(head), OnNode(head));
    f.Box(flower, "acc_flower", head, f.At(head, 0.1f, 0.16f, 0), f.Half(0.035f, 0.035f, 0.035f));
    // The crown spans 0.20 to 0.34 above the head's pivot; the brim below is a thin plate from
    // 0.20 to 0.22, level with the crown's lower edge.
    f.Box(hat, "acc_hat", head, f.At(head, 0, 0.27f, 0), f.Half(0.08f, 0.07f, 0.08f));
    f.Box(hat, "acc_hat", head, f.At(head, 0, 0.21f, 0), f.Half(0.15f, 0.01f, 0.15f));
    f.Box(beret, "acc_beret", head, f.At(head, 0, 0.24f, -0.01f), f.Half(0.11f, 0.025f, 0.11f));
    f.Box(tiara, "acc_tiara", head, f.At(head, 0, 0.22f, 0.07f), f.Half(0.07f, 0.015f, 0.01f));
    f.Box(bun, hair, head, f.At(head, 0, 0.27f, -0.04f), f.Half(0.05f, 0.05f, 0.05f));
    // Same order as SAMPLE_SKATER_ACCESSORIES.
    const StripSet* sets[6] = {&ponytail, &flower, &hat, &beret, &tiara, &bun};
    for (int i = 0; i < 6; i++)
        subs.push_back(SubObject(SAMPLE_SKATER_ACCESSORIES[i], 0, (int16_t)(head + 1), *sets[i]));
    return subs;
}

// ---- Levels ----

// Each level's own colours: boards, stands, sky.
const uint8_t LEVEL_COLOURS[GAMEDATA_SAMPLE_LEVELS][3][3] = {
    {{120, 40, 40}, {60, 60, 110}, {70, 100, 128}}, {{40, 90, 40}, {100, 80, 50}, {110, 90, 128}},
    {{40, 60, 120}, {110, 110, 110}, {30, 30, 70}}, {{110, 90, 30}, {60, 100, 100}, {128, 100, 80}},
    {{90, 40, 110}, {90, 90, 60}, {20, 20, 40}},
};

// The ice is an ellipse 30 wide (x) and 60 long (z), centred on the origin.
const float ICE_RX = 15.0f, ICE_RZ = 30.0f;

// Numbers start at 1: level 0 and "floor" give "scene_01_floor". SampleModels_Materials finds the
// texture colour by the part at the end.
std::string LevelMaterial(int level, const char* part)
{
    char name[32];
    std::snprintf(name, sizeof(name), "scene_%02d_%s", level + 1, part);
    return name;
}

// Part is the column of LEVEL_COLOURS: 0 boards, 1 stands, 2 sky.
MdlShapeStyle LevelTint(int level, int part)
{
    const uint8_t* c = LEVEL_COLOURS[level][part];
    return Tint(c[0], c[1], c[2]);
}

// ---- Props ----

void PropShape(int item, const std::string& material, const MdlShapeStyle& style, StripSet& set)
{
    // The reference stays valid for the whole function because a prop uses a single material.
    std::vector<MdlWriterBatch>& out = set.Of(material);
    // Every prop stands on a plinth, which gives the thin ones a footprint of whole units.
    MdlShape_Box(out, {0, 0.05f, 0}, {0.65f, 0.05f, 0.65f}, style);
    // Item is 0 to 7, with 7 taken by the default. Parts are stacked by centre and half height.
    switch (item)
    {
    case 0: // a fir tree
        // Centre 0.3 and half height 0.3 put the top of the trunk at 0.6, where the cone is
        // placed.
        MdlShape_Box(out, {0, 0.3f, 0}, {0.15f, 0.3f, 0.15f}, style);
        out.push_back(MdlShape_Cone({0, 0.6f, 0}, 0.9f, 1.8f, 12, style));
        break;
    case 1: // a parcel
        MdlShape_Box(out, {0, 0.5f, 0}, {0.6f, 0.5f, 0.6f}, style);
        // A strap lying on the lid at 1.0; its half depth of 0.62 lets it stick out 0.02 past the
        // parcel at both ends.
        MdlShape_Box(out, {0, 1.05f, 0}, {0.2f, 0.05f, 0.62f}, style);
        break;
    case 2: // a column
        MdlShape_Limb(out, {0, 0, 0}, {0, 2.5f, 0}, 0.3f, style, style);
        MdlShape_Box(out, {0, 2.6f, 0}, {0.45f, 0.1f, 0.45f}, style);
        break;
    case 3: // a snowman
        MdlShape_Box(out, {0, 0.45f, 0}, {0.45f, 0.45f, 0.45f}, style);
        // The three blocks meet at 0.9 and 1.5, and the top one ends at 1.9.
        MdlShape_Box(out, {0, 1.2f, 0}, {0.32f, 0.3f, 0.32f}, style);
        MdlShape_Box(out, {0, 1.7f, 0}, {0.22f, 0.2f, 0.22f}, style);
        break;
    case 4: // a bench
        MdlShape_Box(out, {0, 0.5f, 0}, {1.0f, 0.06f, 0.3f}, style);
        // The legs end at 0.44, the underside of the seat.
        MdlShape_Box(out, {-0.85f, 0.22f, 0}, {0.06f, 0.22f, 0.28f}, style);
        MdlShape_Box(out, {0.85f, 0.22f, 0}, {0.06f, 0.22f, 0.28f}, style);
        break;
    case 5: // a lamp post
        MdlShape_Limb(out, {0, 0, 0}, {0, 3.0f, 0}, 0.06f, style, style);
        MdlShape_Box(out, {0, 3.15f, 0}, {0.2f, 0.15f, 0.2f}, style);
        break;
    case 6: // a flag
        MdlShape_Limb(out, {0, 0, 0}, {0, 2.5f, 0}, 0.04f, style, style);
        // The cloth is two quads in the same place with opposite normals, one for each side.
        out.push_back(MdlShape_Quad({0.04f, 1.8f, 0}, {1.0f, 0, 0}, {0, 0.6f, 0}, {0, 0, -1}, style));
        out.push_back(MdlShape_Quad({0.04f, 1.8f, 0}, {1.0f, 0, 0}, {0, 0.6f, 0}, {0, 0, 1}, style));
        break;
    default: // a flower pot
        MdlShape_Box(out, {0, 0.3f, 0}, {0.35f, 0.3f, 0.35f}, style);
        out.push_back(MdlShape_Cone({0, 0.6f, 0}, 0.3f, 0.5f, 8, style));
        break;
    }
}

// For models that need no skeleton: one rigid sub-object on matrix 0.
MdlWriterModel OneSubObjectModel(const std::string& name, const StripSet& set)
{
    MdlWriterModel model;
    model.subObjects.push_back(SubObject(name, 0, 0, set));
    return model;
}
} // namespace

// The index must be 0 to 2; it is not checked. The same goes for the material base names below.
const char* SampleModels_SkaterName(int skater)
{
    static const char* const names[3] = {"act_01_solvie", "act_02_kestine", "act_03_avrine"};
    return names[skater];
}

const char* SampleModels_SkaterMaterialBase(int skater)
{
    static const char* const bases[3] = {"solvie", "kestine", "avrine"};
    return bases[skater];
}

// Keeps the seven characters up to the second underscore: "act_01_solvie" becomes
// "act_01_reflection". A new skater name has to keep a prefix of that length.
std::string SampleModels_ReflectionName(int skater)
{
    return std::string(SampleModels_SkaterName(skater)).substr(0, 7) + "reflection";
}

MdlWriterModel SampleModels_Skater(int skater, bool bReflection)
{
    const Figure figure(skater);
    const std::string base = SampleModels_SkaterMaterialBase(skater);
    MdlWriterModel model;
    // One more than the nodes, because node k uses matrix k + 1.
    model.nmbrOfMatrices = SKATER_SKELETON_NODES + 1;
    StripSet body;
    SkaterBody(figure, base, body);
    model.subObjects.push_back(SubObject("body", 2, 0, body));
    // Nodes are added in skeleton order, since their position in the list is what the matrix
    // numbers of the vertices refer to.
    for (int node = 0; node < SKATER_SKELETON_NODES; node++)
    {
        const MdlShapePoint pivot = figure.Pivot(node);
        model.animNodes.push_back({pivot.x, pivot.y, pivot.z});
    }
    // The reflection needs the same body and nodes, to move with the skater, but gets no
    // accessories or blade points.
    if (bReflection)
        return model;
    for (const MdlWriterSubObject& accessory : SkaterAccessories(figure, base))
        model.subObjects.push_back(accessory);
    // Front and back of each blade, on the ice.
    const int feet[2] = {SKATER_NODE_LEFT_FOOT, SKATER_NODE_RIGHT_FOOT};
    for (int blade = 0; blade < 4; blade++)
    {
        const int foot = feet[blade / 2];
        const MdlShapePoint ankle = figure.Pivot(foot);
        // The ends of the blade box built in SkaterBody, on the ice at y = 0.
        const float z = (blade % 2 == 0 ? 0.16f : -0.12f) * figure.scale;
        model.refPoints.push_back({SAMPLE_SKATER_BLADES[blade], {ankle.x, 0.0f, z}, (int16_t)(foot + 1)});
    }
    return model;
}

MdlWriterModel SampleModels_Rink(int level)
{
    // The arena around the barrier: a floor, three tiers of stands and an outer wall.
    StripSet floor, stands, wall;
    // The floor starts 0.3 outside the ice, at the outer face of the boards, and ends where the
    // stands begin.
    floor.Of(LevelMaterial(level, "floor"))
        .push_back(
            MdlShape_Ring(ICE_RX + 0.3f, ICE_RZ + 0.3f, ICE_RX + 9.0f, ICE_RZ + 9.0f, 0.0f, 48, Tint(90, 90, 96)));
    const MdlShapeStyle standTint = LevelTint(level, 1);
    for (int tier = 0; tier < 3; tier++)
    {
        // Each tier is an upright face and a tread 2 deep, one unit higher and 2 further out than
        // the last. Tier 0 rises from 0 to 1 at 9 outside the ice; the tread of tier 2 ends at 15,
        // where the outer wall stands. A change in the tiers must move the wall too.
        const float r = 9.0f + 2.0f * (float)tier, y0 = (float)tier, y1 = (float)(tier + 1);
        std::vector<MdlWriterBatch>& out = stands.Of(LevelMaterial(level, "stands"));
        out.push_back(MdlShape_Band(ICE_RX + r, ICE_RZ + r, y0, y1, 48, false, standTint));
        out.push_back(MdlShape_Ring(ICE_RX + r, ICE_RZ + r, ICE_RX + r + 2.0f, ICE_RZ + r + 2.0f, y1, 48, standTint));
    }
    wall.Of(LevelMaterial(level, "wall"))
        .push_back(MdlShape_Band(ICE_RX + 15.0f, ICE_RZ + 15.0f, 0.0f, 9.0f, 48, false, Tint(70, 70, 76)));
    MdlWriterModel model;
    model.subObjects.push_back(SubObject("floor", 0, 0, floor));
    model.subObjects.push_back(SubObject("stands", 0, 0, stands));
    model.subObjects.push_back(SubObject("wall", 0, 0, wall));
    return model;
}

MdlWriterModel SampleModels_Barrier(int level)
{
    // The ice and the boards collide; the rail on top does not ("o_").
    StripSet ice, boards, rail;
    // The ice has the same material in every level, and SampleModels_MaterialSections looks for
    // this exact name.
    MdlShape_Disc(ice.Of("scene_02_ice"), ICE_RX, ICE_RZ, 0.0f, 4, 48, Tint(128, 128, 128));
    const MdlShapeStyle boardTint = LevelTint(level, 0);
    std::vector<MdlWriterBatch>& board = boards.Of(LevelMaterial(level, "boards"));
    // The boards are an inner and an outer face 0.3 apart. The rail closes the gap at their top
    // edge, y = 1, and overhangs both faces by 0.05.
    board.push_back(MdlShape_Band(ICE_RX, ICE_RZ, 0.0f, 1.0f, 48, false, boardTint));
    board.push_back(MdlShape_Band(ICE_RX + 0.3f, ICE_RZ + 0.3f, 0.0f, 1.0f, 48, true, boardTint));
    rail.Of(LevelMaterial(level, "rail"))
        .push_back(MdlShape_Ring(ICE_RX - 0.05f, ICE_RZ - 0.05f, ICE_RX + 0.35f, ICE_RZ + 0.35f, 1.0f, 48,
                                 Tint(128, 128, 128)));
    MdlWriterModel model;
    model.subObjects.push_back(SubObject("ice", 0, 0, ice));
    model.subObjects.push_back(SubObject("boards", 0, 0, boards));
    model.subObjects.push_back(SubObject("o_rail", 0, 0, rail));
    // Prop places on the floor outside the boards, each with a camera inside the rink looking at it.
    for (int n = 1; n <= SAMPLE_PLACEMENT_POINTS; n++)
    {
        // The points are spread evenly round the ellipse, turned by 0.3 radians. Camera and object
        // of one number share the angle: number 1 puts the camera near (9.6, 3, 7.4) and the
        // object near (17.2, 0, 9.8).
        const float angle = 2.0f * PI * (float)(n - 1) / (float)SAMPLE_PLACEMENT_POINTS + 0.3f;
        const float c = std::cos(angle), s = std::sin(angle);
        char cameraName[32], objectName[32];
        std::snprintf(cameraName, sizeof(cameraName), "R_PlacementCamera_%02d", n);
        std::snprintf(objectName, sizeof(objectName), "R_PlacementObject_%02d", n);
        model.refPoints.push_back({cameraName, {(ICE_RX - 5.0f) * c, 3.0f, (ICE_RZ - 5.0f) * s}, 0});
        model.refPoints.push_back({objectName, {(ICE_RX + 3.0f) * c, 0.0f, (ICE_RZ + 3.0f) * s}, 0});
    }
    return model;
}

MdlWriterModel SampleModels_Sky(int level)
{
    StripSet sky;
    // At 400 the dome lies far beyond the outer wall, which reaches 45 at most.
    MdlShape_Dome(sky.Of(LevelMaterial(level, "sky")), 400.0f, 6, 24, LevelTint(level, 2));
    return OneSubObjectModel("sky", sky);
}

MdlWriterModel SampleModels_Flower()
{
    // Five petals round a centre, flat just above the ice.
    StripSet flower;
    for (int petal = 0; petal < 5; petal++)
    {
        const float angle = 2.0f * PI * (float)petal / 5.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        // The two edges of a petal are at right angles. Starting half the width to one side
        // centres the petal on its ray: petal 0 runs along x from 0 to 0.35, with z from -0.06 to
        // 0.06.
        const MdlShapePoint along = {0.35f * c, 0, 0.35f * s}, across = {-0.12f * s, 0, 0.12f * c};
        flower.Of("flower_petal")
            .push_back(MdlShape_Quad({-across.x * 0.5f, 0.02f, -across.z * 0.5f}, along, across, {0, 1, 0}));
    }
    // Spans 0.01 to 0.05, so its top shows above the petals at 0.02.
    MdlShape_Box(flower.Of("flower_centre"), {0, 0.03f, 0}, {0.08f, 0.02f, 0.08f});
    return OneSubObjectModel("flower", flower);
}

MdlWriterModel SampleModels_Arrow()
{
    // A flat arrow pointing along +z.
    StripSet arrow;
    std::vector<MdlWriterBatch>& out = arrow.Of("directional_arrow");
    out.push_back(MdlShape_Quad({-0.15f, 0.02f, -0.6f}, {0.3f, 0, 0}, {0, 0, 0.8f}, {0, 1, 0}));
    // The head is a single triangle that takes over at z = 0.2, where the shaft ends, and comes to
    // its point at 0.7.
    out.push_back({MdlShape_Vertex({-0.4f, 0.02f, 0.2f}, {0, 1, 0}, 0, 0),
                   MdlShape_Vertex({0.4f, 0.02f, 0.2f}, {0, 1, 0}, 1, 0),
                   MdlShape_Vertex({0, 0.02f, 0.7f}, {0, 1, 0}, 0.5f, 1)});
    return OneSubObjectModel("arrow", arrow);
}

// Two numbers from one id, the group of eight and the place in it, both from 1: id 0 gives
// "userprop_01_01", 13 gives "userprop_02_06" and 39 gives "userprop_05_08".
std::string SampleModels_PropName(int id)
{
    char name[32];
    std::snprintf(name, sizeof(name), "userprop_%02d_%02d", id / 8 + 1, id % 8 + 1);
    return name;
}

MdlWriterModel SampleModels_Prop(int id)
{
    StripSet set;
    // The shape repeats every eight ids and the tint changes with the group; the remainder keeps
    // the group inside the colour table. The prop's name doubles as its material, so each prop
    // gets a texture of its own.
    PropShape(id % 8, SampleModels_PropName(id), LevelTint(id / 8 % GAMEDATA_SAMPLE_LEVELS, 1), set);
    return OneSubObjectModel("prop", set);
}

// Builds every model anew on each call and keeps nothing, so a caller that needs the list more
// than once should hold on to it.
std::vector<SampleModelFile> SampleModels_All()
{
    std::vector<SampleModelFile> files;
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        const GameDataWriterLevel data = GameDataWriter_SampleLevel(level);
        files.push_back({data.filenameRink, SampleModels_Rink(level)});
        files.push_back({data.filenameBarrier, SampleModels_Barrier(level)});
        files.push_back({data.filenameSky, SampleModels_Sky(level)});
    }
    for (int skater = 0; skater < SKATER_SKELETON_SKATERS; skater++)
    {
        files.push_back({SampleModels_SkaterName(skater), SampleModels_Skater(skater, false)});
        files.push_back({SampleModels_ReflectionName(skater), SampleModels_Skater(skater, true)});
    }
    files.push_back({"flower", SampleModels_Flower()});
    files.push_back({"directional_arrow", SampleModels_Arrow()});
    for (int id = 0; id < 40; id++)
        files.push_back({SampleModels_PropName(id), SampleModels_Prop(id)});
    return files;
}

std::vector<SampleModelMaterial> SampleModels_Materials()
{
    // The texture colours: by the part a material is for, else its level's or prop group's colour.
    static const std::map<std::string, std::vector<uint8_t>> parts = {
        {"ice", {225, 235, 250}},          {"floor", {120, 120, 128}},        {"wall", {90, 90, 100}},
        {"rail", {240, 240, 240}},         {"skin", {235, 190, 160}},         {"tights", {210, 170, 150}},
        {"skate_boot", {250, 250, 245}},   {"skate_blade", {200, 205, 215}},  {"acc_flower", {230, 60, 120}},
        {"acc_hat", {40, 40, 60}},         {"acc_beret", {170, 30, 40}},      {"acc_tiara", {240, 220, 120}},
        {"flower_petal", {250, 120, 170}}, {"flower_centre", {250, 220, 60}}, {"directional_arrow", {60, 200, 90}},
    };
    // Each skater's hair and costume.
    static const std::map<std::string, std::vector<uint8_t>> skaters = {
        {"solvie_hair", {90, 60, 40}},      {"kestine_hair", {220, 180, 90}},    {"avrine_hair", {30, 20, 20}},
        {"solvie_s0x_c0x", {220, 80, 140}}, {"kestine_s0x_c0x", {70, 120, 220}}, {"avrine_s0x_c0x", {140, 70, 200}}};
    // One entry a material, in order of first use; later strips with the same name are skipped.
    std::vector<SampleModelMaterial> materials;
    for (const SampleModelFile& file : SampleModels_All())
        for (const MdlWriterSubObject& sub : file.model.subObjects)
            for (const MdlWriterStrip& strip : sub.strips)
            {
                bool bKnown = false;
                for (const SampleModelMaterial& m : materials)
                    bKnown = bKnown || m.name == strip.material;
                if (bKnown)
                    continue;
                // The colour of materials no table names, such as boards, stands, sky and props;
                // what tells those apart is the vertex tint.
                std::vector<uint8_t> rgb = {160, 160, 170};
                // Compares the end of the name: "solvie_skin" ends in "skin". The size test comes
                // first because the subtraction would wrap round for a shorter name and compare
                // would throw. If two keys fitted, the later in the map's order would win.
                for (const auto& part : parts)
                    if (strip.material.size() >= part.first.size() &&
                        strip.material.compare(strip.material.size() - part.first.size(), part.first.size(),
                                               part.first) == 0)
                        rgb = part.second;
                // Looked up by the full name and after the parts, so a skater's own colour takes
                // precedence.
                if (skaters.count(strip.material))
                    rgb = skaters.at(strip.material);
                SampleModelMaterial material = {strip.material, {rgb[0], rgb[1], rgb[2]}};
                materials.push_back(material);
            }
    return materials;
}

// Gives each material a section, left without lines when neither rule below applies, as for
// "flower_centre".
std::vector<MaterialWriterSection> SampleModels_MaterialSections()
{
    std::vector<MaterialWriterSection> sections;
    for (const SampleModelMaterial& material : SampleModels_Materials())
    {
        MaterialWriterSection section = {material.name, {}};
        // The ice shows the colours its lights were baked into; the sky is lit by nothing.
        if (material.name == "scene_02_ice" || material.name.find("_sky") != std::string::npos)
            section.lines.push_back("type prelit");
        // The flag's cloth and the flat markers are seen from either side.
        if (material.name.compare(0, 8, "userprop") == 0 || material.name == "flower_petal" ||
            material.name == "directional_arrow")
            section.lines.push_back("doublesided 1");
        sections.push_back(section);
    }
    return sections;
}

// A material's picture label: the last part of its name, at most four characters.
static std::string SampleModels_Label(const std::string& name)
{
    // "scene_01_boards" gives "BOAR", "userprop_02_06" gives "06"; a name without an underscore is
    // used from its start.
    const size_t underscore = name.find_last_of('_');
    std::string label = underscore == std::string::npos ? name : name.substr(underscore + 1);
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : label)
        c = (char)std::toupper((unsigned char)c);
    return label.substr(0, 4);
}

static void SampleModels_Write(const std::string& dataDir)
{
    for (const SampleModelFile& file : SampleModels_All())
    {
        const std::vector<uint8_t> bytes = MdlWriter_Write(file.model);
        SampleData_WriteFile(dataDir, "models/" + file.name + ".mdl", bytes.data(), bytes.size());
    }
    for (const SampleModelMaterial& material : SampleModels_Materials())
    {
        const uint32_t fill = ImageWriter_Rgba(material.rgb[0], material.rgb[1], material.rgb[2]);
        // The frame is the fill at half brightness, rounded down: 225, 235, 250 gives 112, 117,
        // 125.
        const uint32_t frame = ImageWriter_Rgba(material.rgb[0] / 2, material.rgb[1] / 2, material.rgb[2] / 2);
        const std::vector<uint8_t> tga = ImageWriter_PictureTga(32, 32, fill, frame, SampleModels_Label(material.name));
        SampleData_WriteFile(dataDir, "textures/" + material.name + ".tga", tga.data(), tga.size());
    }
}
SAMPLE_DATA_STEP("models", SampleModels_Write);
