/*
 * Generates the vertices of simple solids and surfaces as batches for a model writer. Flat and
 * round shapes alike put their vertices in zigzag order, as a triangle strip needs, except the
 * middle of a disc, which is made of single triangles. Some functions return one batch; those that
 * need several append to the caller's vector and leave its earlier contents alone. Vertices are
 * made by MdlShape_Vertex, which stamps the style's weight, matrices and colour on them.
 */
#include "MdlShapes.h"

#include <cmath>

namespace
{
const float PI = 3.14159265f;
// A disc's texture repeats every this many units.
const float DISC_TILE = 4.0f;

MdlShapePoint Add(MdlShapePoint a, MdlShapePoint b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
MdlShapePoint Sub(MdlShapePoint a, MdlShapePoint b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
MdlShapePoint Scale(MdlShapePoint a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
MdlShapePoint Cross(MdlShapePoint a, MdlShapePoint b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MdlShapePoint Unit(MdlShapePoint a)
{
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector comes back unchanged, which avoids a division by zero; its normal is then zero
    // too.
    return length > 0.0f ? Scale(a, 1.0f / length) : a;
}

// A point of an ellipse in the x-z plane and its outward normal.
void Ellipse(float rx, float rz, float angle, float y, MdlShapePoint* pPoint, MdlShapePoint* pNormal)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *pPoint = {rx * c, y, rz * s};
    // The normal of an ellipse is not the direction from its centre: each part is divided by its
    // own radius. With rx 2 and rz 1 at 45 degrees it is along (0.35, 0.71), leaning towards z. A
    // radius that is not positive is replaced by 1 for the division.
    if (pNormal)
        *pNormal = Unit({c / (rx > 0.0f ? rx : 1.0f), 0.0f, s / (rz > 0.0f ? rz : 1.0f)});
}
} // namespace

MdlWriterVertex MdlShape_Vertex(MdlShapePoint position, MdlShapePoint normal, float u, float v,
                                const MdlShapeStyle& style)
{
    MdlWriterVertex vertex;
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    vertex.u = u;
    vertex.v = v;
    vertex.weight = style.weight;
    vertex.matrix1 = style.matrix1;
    vertex.matrix2 = style.matrix2;
    for (int i = 0; i < 4; i++)
        vertex.colour[i] = style.colour[i];
    return vertex;
}

// The corners are origin, origin + a, origin + b and the far corner, so the two triangles share
// the edge from a to b. The normal is taken as given and not derived from the edges.
MdlWriterBatch MdlShape_Quad(MdlShapePoint origin, MdlShapePoint a, MdlShapePoint b, MdlShapePoint normal,
                             const MdlShapeStyle& style)
{
    return {MdlShape_Vertex(origin, normal, 0.0f, 0.0f, style),
            MdlShape_Vertex(Add(origin, a), normal, 1.0f, 0.0f, style),
            MdlShape_Vertex(Add(origin, b), normal, 0.0f, 1.0f, style),
            MdlShape_Vertex(Add(Add(origin, a), b), normal, 1.0f, 1.0f, style)};
}

// Appends six quads, two for each axis. The other two axes, taken in cyclic order, span the face.
void MdlShape_Box(std::vector<MdlWriterBatch>& batches, MdlShapePoint centre, MdlShapePoint half,
                  const MdlShapeStyle& style)
{
    const MdlShapePoint axes[3] = {{half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z}};
    for (int axis = 0; axis < 3; axis++)
    {
        const MdlShapePoint& n = axes[axis];
        const MdlShapePoint& a = axes[(axis + 1) % 3];
        const MdlShapePoint& b = axes[(axis + 2) % 3];
        for (int side = -1; side <= 1; side += 2)
        {
            const MdlShapePoint face = Add(centre, Scale(n, (float)side));
            // Moves from the middle of the face to a corner, from which the edges run the full
            // size. For half sizes (1, 2, 3) about zero, the +x face starts at (1, -2, -3) with
            // edges 4 along y and 6 along z.
            const MdlShapePoint origin = Sub(Sub(face, a), b);
            batches.push_back(
                MdlShape_Quad(origin, Scale(a, 2.0f), Scale(b, 2.0f), Scale(Unit(n), (float)side), style));
        }
    }
}

// A square bar from one point to the other: four sides and two end caps, six batches. The vertices
// at each end take that end's style, so a side can change weight, matrices and colour along its
// length. If both points coincide, the bar collapses to that point.
void MdlShape_Limb(std::vector<MdlWriterBatch>& batches, MdlShapePoint from, MdlShapePoint to, float halfWidth,
                   const MdlShapeStyle& styleFrom, const MdlShapeStyle& styleTo)
{
    const MdlShapePoint axis = Unit(Sub(to, from));
    // The helper must not be parallel to the axis, or the cross product would vanish; a nearly
    // vertical limb therefore uses x instead of y.
    const MdlShapePoint helper = std::fabs(axis.y) < 0.9f ? MdlShapePoint{0, 1, 0} : MdlShapePoint{1, 0, 0};
    const MdlShapePoint side1 = Scale(Unit(Cross(axis, helper)), halfWidth);
    const MdlShapePoint side2 = Scale(Unit(Cross(axis, side1)), halfWidth);
    // The four edges of the section, going round.
    const MdlShapePoint corners[4] = {Add(side1, side2), Sub(side1, side2), Scale(Add(side1, side2), -1.0f),
                                      Sub(side2, side1)};
    for (int i = 0; i < 4; i++)
    {
        const MdlShapePoint c0 = corners[i], c1 = corners[(i + 1) % 4];
        // The sum of two neighbouring corners points through the middle of their side: the first
        // pair adds up to twice side1.
        const MdlShapePoint normal = Unit(Add(c0, c1));
        batches.push_back({MdlShape_Vertex(Add(from, c0), normal, 0.0f, 0.0f, styleFrom),
                           MdlShape_Vertex(Add(from, c1), normal, 1.0f, 0.0f, styleFrom),
                           MdlShape_Vertex(Add(to, c0), normal, 0.0f, 1.0f, styleTo),
                           MdlShape_Vertex(Add(to, c1), normal, 1.0f, 1.0f, styleTo)});
    }
    const MdlShapePoint ends[2] = {from, to};
    for (int end = 0; end < 2; end++)
    {
        const MdlShapePoint normal = Scale(axis, end == 0 ? -1.0f : 1.0f);
        const MdlShapeStyle& style = end == 0 ? styleFrom : styleTo;
        // The corners go round the square, so 3 comes before 2 here to give the zigzag order.
        batches.push_back({MdlShape_Vertex(Add(ends[end], corners[0]), normal, 0.0f, 0.0f, style),
                           MdlShape_Vertex(Add(ends[end], corners[1]), normal, 1.0f, 0.0f, style),
                           MdlShape_Vertex(Add(ends[end], corners[3]), normal, 0.0f, 1.0f, style),
                           MdlShape_Vertex(Add(ends[end], corners[2]), normal, 1.0f, 1.0f, style)});
    }
}

// An upright elliptic wall between y0 and y1. segments must be above zero because it divides the
// angle.
MdlWriterBatch MdlShape_Band(float rx, float rz, float y0, float y1, int segments, bool bOutward,
                             const MdlShapeStyle& style)
{
    MdlWriterBatch batch;
    // One column more than there are segments: the last repeats the first position a full turn on,
    // which closes the wall and lets u reach 8 instead of jumping back to 0. With 16 segments that
    // is 34 vertices and a u step of 0.5.
    for (int k = 0; k <= segments; k++)
    {
        MdlShapePoint bottom, normal;
        Ellipse(rx, rz, 2.0f * PI * (float)k / (float)segments, y0, &bottom, &normal);
        if (!bOutward)
            normal = Scale(normal, -1.0f);
        const float u = (float)k / (float)segments * 8.0f;
        batch.push_back(MdlShape_Vertex(bottom, normal, u, 1.0f, style));
        batch.push_back(MdlShape_Vertex({bottom.x, y1, bottom.z}, normal, u, 0.0f, style));
    }
    return batch;
}

// A level disc about the y axis, facing up. With 4 rings and 16 segments it appends 16 triangles
// for the middle and 3 strips of 34 vertices around it. Texture coordinates come from x and z, so
// the pattern runs on unbroken from ring to ring.
void MdlShape_Disc(std::vector<MdlWriterBatch>& batches, float rx, float rz, float y, int rings, int segments,
                   const MdlShapeStyle& style)
{
    for (int r = 0; r < rings; r++)
    {
        const float inner = (float)r / (float)rings, outer = (float)(r + 1) / (float)rings;
        if (r == 0)
        {
            // The middle as triangles about the centre, every third vertex the centre again.
            for (int k = 0; k < segments; k++)
            {
                MdlShapePoint p0, p1;
                Ellipse(rx * outer, rz * outer, 2.0f * PI * (float)k / (float)segments, y, &p0, NULL);
                Ellipse(rx * outer, rz * outer, 2.0f * PI * (float)(k + 1) / (float)segments, y, &p1, NULL);
                const MdlShapePoint centre = {0.0f, y, 0.0f};
                MdlWriterBatch fan;
                for (MdlShapePoint p : {centre, p0, p1})
                    fan.push_back(MdlShape_Vertex(p, {0, 1, 0}, p.x / DISC_TILE, p.z / DISC_TILE, style));
                batches.push_back(fan);
            }
            continue;
        }
        MdlWriterBatch batch;
        for (int k = 0; k <= segments; k++)
        {
            const float angle = 2.0f * PI * (float)k / (float)segments;
            MdlShapePoint p0, p1;
            Ellipse(rx * inner, rz * inner, angle, y, &p0, NULL);
            Ellipse(rx * outer, rz * outer, angle, y, &p1, NULL);
            for (MdlShapePoint p : {p0, p1})
                batch.push_back(MdlShape_Vertex(p, {0, 1, 0}, p.x / DISC_TILE, p.z / DISC_TILE, style));
        }
        batches.push_back(batch);
    }
}

// A flat band between two ellipses, facing up. Unlike the disc, its texture follows the band: u
// runs 0 to 8 around it, and v goes from 0 on the first ellipse to 1 on the second.
MdlWriterBatch MdlShape_Ring(float rx0, float rz0, float rx1, float rz1, float y, int segments,
                             const MdlShapeStyle& style)
{
    MdlWriterBatch batch;
    for (int k = 0; k <= segments; k++)
    {
        const float angle = 2.0f * PI * (float)k / (float)segments;
        MdlShapePoint p0, p1;
        Ellipse(rx0, rz0, angle, y, &p0, NULL);
        Ellipse(rx1, rz1, angle, y, &p1, NULL);
        const float u = (float)k / (float)segments * 8.0f;
        batch.push_back(MdlShape_Vertex(p0, {0, 1, 0}, u, 0.0f, style));
        batch.push_back(MdlShape_Vertex(p1, {0, 1, 0}, u, 1.0f, style));
    }
    return batch;
}

// The upper half of a sphere about the origin, one strip for each ring, with normals pointing
// inwards for a view from inside.
void MdlShape_Dome(std::vector<MdlWriterBatch>& batches, float radius, int rings, int segments,
                   const MdlShapeStyle& style)
{
    for (int r = 0; r < rings; r++)
    {
        MdlWriterBatch batch;
        // Elevations from the horizon up to the zenith: 4 rings make steps of 22.5 degrees, and v
        // falls from 1 at the horizon by 0.25 a ring to 0 at the top.
        const float e0 = 0.5f * PI * (float)r / (float)rings, e1 = 0.5f * PI * (float)(r + 1) / (float)rings;
        for (int k = 0; k <= segments; k++)
        {
            const float angle = 2.0f * PI * (float)k / (float)segments;
            for (float e : {e0, e1})
            {
                const MdlShapePoint direction = {std::cos(e) * std::cos(angle), std::sin(e),
                                                 std::cos(e) * std::sin(angle)};
                batch.push_back(MdlShape_Vertex(Scale(direction, radius), Scale(direction, -1.0f),
                                                (float)k / (float)segments, 1.0f - e / (0.5f * PI), style));
            }
        }
        batches.push_back(batch);
    }
}

// Only the sloping side is made, with no base. height and segments both divide, so neither may be
// zero.
MdlWriterBatch MdlShape_Cone(MdlShapePoint base, float radius, float height, int segments, const MdlShapeStyle& style)
{
    MdlWriterBatch batch;
    const float slope = radius / height;
    for (int k = 0; k <= segments; k++)
    {
        MdlShapePoint rim, out;
        Ellipse(radius, radius, 2.0f * PI * (float)k / (float)segments, 0.0f, &rim, &out);
        // The normal tilts up by radius / height: for radius 3 and height 4, the outward part 1
        // and the slope 0.75 become 0.8 and 0.6.
        const MdlShapePoint normal = Unit({out.x, slope, out.z});
        const float u = (float)k / (float)segments;
        batch.push_back(MdlShape_Vertex(Add(base, rim), normal, u, 1.0f, style));
        // The tip is repeated in each column so that it can carry that column's normal and u.
        batch.push_back(MdlShape_Vertex(Add(base, {0.0f, height, 0.0f}), normal, u, 0.0f, style));
    }
    return batch;
}
