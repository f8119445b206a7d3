// Shapes for ".mdl" models, as triangle-strip batches for MdlWriter: quads, boxes, limbs between two points,
// elliptic bands and discs, domes. Every vertex gets the shape's normal, matrix and colour; the engine turns each
// triangle the way its normals point.
#pragma once

#include "MdlWriter.h"

struct MdlShapePoint
{
    float x, y, z;
};

// What every vertex of a shape carries besides its position and normal.
struct MdlShapeStyle
{
    int matrix1 = 0;
    int matrix2 = 0;
    float weight = 1.0f;
    uint8_t colour[4] = {128, 128, 128, 128};
};

MdlWriterVertex MdlShape_Vertex(MdlShapePoint position, MdlShapePoint normal, float u, float v,
                                const MdlShapeStyle& style = MdlShapeStyle());

// A quad: one strip of four vertices (origin, origin + a, origin + b, origin + a + b), u along a and v along b.
MdlWriterBatch MdlShape_Quad(MdlShapePoint origin, MdlShapePoint a, MdlShapePoint b, MdlShapePoint normal,
                             const MdlShapeStyle& style = MdlShapeStyle());

// A box of six quads about a centre, with half sizes per axis, normals outward.
void MdlShape_Box(std::vector<MdlWriterBatch>& batches, MdlShapePoint centre, MdlShapePoint half,
                  const MdlShapeStyle& style = MdlShapeStyle());

// A box from one point to another with a square section of the given half width: a limb, a pole. The vertices at
// the `from` end take styleFrom, those at the `to` end styleTo (so that a joint can blend two matrices).
void MdlShape_Limb(std::vector<MdlWriterBatch>& batches, MdlShapePoint from, MdlShapePoint to, float halfWidth,
                   const MdlShapeStyle& styleFrom, const MdlShapeStyle& styleTo);

// A vertical band along an ellipse in the x-z plane (semi-axes rx, rz) from height y0 to y1, in `segments` quads,
// its normals pointing out (or in).
MdlWriterBatch MdlShape_Band(float rx, float rz, float y0, float y1, int segments, bool bOutward,
                             const MdlShapeStyle& style = MdlShapeStyle());

// A flat elliptic disc at height y facing up, from the centre out in `rings` strips of `segments` sectors each;
// its texture repeats every 4 units of x and z.
void MdlShape_Disc(std::vector<MdlWriterBatch>& batches, float rx, float rz, float y, int rings, int segments,
                   const MdlShapeStyle& style = MdlShapeStyle());

// A flat elliptic ring at height y facing up, from semi-axes (rx0, rz0) out to (rx1, rz1).
MdlWriterBatch MdlShape_Ring(float rx0, float rz0, float rx1, float rz1, float y, int segments,
                             const MdlShapeStyle& style = MdlShapeStyle());

// A dome of a sphere about the origin from the horizon up, in `rings` strips, normals pointing in (seen from inside).
void MdlShape_Dome(std::vector<MdlWriterBatch>& batches, float radius, int rings, int segments,
                   const MdlShapeStyle& style = MdlShapeStyle());

// A cone standing on y0 with its tip at y1.
MdlWriterBatch MdlShape_Cone(MdlShapePoint base, float radius, float height, int segments,
                             const MdlShapeStyle& style = MdlShapeStyle());
