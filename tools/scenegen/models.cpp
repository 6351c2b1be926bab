/*
 * Builds four small triangle meshes as .x text, paints the pictures that cover them and a meadow,
 * and writes everything into one directory. Each mesh function fills a local Model with vertices,
 * then faces, and returns its text. The painters work in the same texture coordinates as the
 * meshes, so a mapping changed on one side must be changed on the other; the wing's mesh and
 * picture also share one outline function. Noise takes fixed seeds and no state outlives a call,
 * so the results depend only on the sizes passed in.
 */
#include "models.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "noise.h"

namespace scenegen {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Position and texture coordinate travel together, so a point that needs two different u values,
// as at a seam, has to be stored twice.
struct Vertex {
    float x, y, z, u, v;
};

struct Vec {
    float x, y, z;
};

// A triangle mesh as the .x file will hold it. The scene's y axis points down and its view
// mirrors the usual winding, so a face is front-facing when (b - a) x (c - a) points away from
// the viewer: add() orders each triangle so that its cross product points against `outward`.
struct Model {
    // Faces refer to vertices by their position in this vector, so vertices may only be appended,
    // never removed or reordered.
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> faces;

    // Returns the new vertex's index, counted from 0. Equal vertices are not merged.
    int vertex(float x, float y, float z, float u, float v)
    {
        vertices.push_back({x, y, z, u, v});
        return static_cast<int>(vertices.size()) - 1;
    }

    // All three vertices must already exist. Only the sign of the dot product matters, so outward
    // need not have unit length. Example: (0,0,0), (1,0,0), (0,0,1) with outward (0,-1,0) gives n
    // = (0,-1,0) and d = 1, so the face is stored as a, c, b. A triangle without area gives d = 0
    // and keeps its order.
    void add(int a, int b, int c, Vec outward)
    {
        const Vertex &p = vertices[static_cast<std::size_t>(a)], &q = vertices[static_cast<std::size_t>(b)],
                     &r = vertices[static_cast<std::size_t>(c)];
        const Vec e1{q.x - p.x, q.y - p.y, q.z - p.z}, e2{r.x - p.x, r.y - p.y, r.z - p.z};
        const Vec n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float d = n.x * outward.x + n.y * outward.y + n.z * outward.z;
        faces.push_back(d > 0 ? std::array<int, 3>{a, c, b} : std::array<int, 3>{a, b, c});
    }
    // The corners must follow one another around the edge, in either direction, because the split
    // runs from a to c. Each half is oriented by itself.
    void quad(int a, int b, int c, int d, Vec outward)
    {
        add(a, b, c, outward);
        add(a, c, d, outward);
    }

    // List entries end in a comma and the last one in a second semicolon: the vertex (1,2,3)
    // becomes 1.0000;2.0000;3.0000;, in the middle of the list and ends in ;; when it is last.
    [[nodiscard]] std::string x_text(const char* name) const
    {
        std::string out = "xof 0303txt 0032\n\nMesh " + std::string(name) + " {\n";
        char line[160];
        std::snprintf(line, sizeof line, "  %zu;\n", vertices.size());
        out += line;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            std::snprintf(line, sizeof line, "  %.4f;%.4f;%.4f;%s\n", static_cast<double>(v.x), static_cast<double>(v.y),
                          static_cast<double>(v.z), i + 1 == vertices.size() ? ";" : ",");
            out += line;
        }
        std::snprintf(line, sizeof line, "  %zu;\n", faces.size());
        out += line;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            std::snprintf(line, sizeof line, "  3;%d,%d,%d;%s\n", faces[i][0], faces[i][1], faces[i][2], i + 1 == faces.size() ? ";" : ",");
            out += line;
        }
        // The format matches texture coordinates to positions by order alone, so this list repeats
        // the vertex count and walks the same vector.
        std::snprintf(line, sizeof line, "  MeshTextureCoords {\n    %zu;\n", vertices.size());
        out += line;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            std::snprintf(line, sizeof line, "    %.5f;%.5f;%s\n", static_cast<double>(vertices[i].u), static_cast<double>(vertices[i].v),
                          i + 1 == vertices.size() ? ";" : ",");
            out += line;
        }
        out += "  }\n}\n";
        return out;
    }
};

// A closed tube around the z axis through rings of radius r(z); u around, v along.
void lathe(Model& m, int rings, int sides, float z0, float z1, float v0, float v1, float (*radius)(float))
{
    // Indices count from here, so a tube can be added to a model that already has vertices.
    const int first = static_cast<int>(m.vertices.size());
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        // The radius function is given z, not t. Where it returns 0 the whole ring falls onto the
        // axis and the tube ends in a point, as the butterfly's tail does at z = -23.
        const float z = z0 + (z1 - z0) * t, r = radius(z);
        // Runs to sides inclusive: the last vertex repeats the first one's place with u = 1.
        // Without it the last strip would run the picture backwards from near 1 to 0.
        for (int k = 0; k <= sides; ++k) {
            const float a = 2 * pi * static_cast<float>(k) / static_cast<float>(sides);
            (void)m.vertex(r * std::cos(a), r * std::sin(a), z, static_cast<float>(k) / static_cast<float>(sides), v0 + (v1 - v0) * t);
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int k = 0; k < sides; ++k) {
            // A ring holds sides + 1 vertices, so that is the step to the next ring. With 12 sides
            // the first quad is 0, 1, 14, 13, which goes round its edge as quad() needs.
            const int a = first + i * (sides + 1) + k, b = a + 1, c = a + sides + 2, d = a + sides + 1;
            // The outward direction is taken at the middle of the side, pointing straight away
            // from the axis.
            const float mid = 2 * pi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
            m.quad(a, b, c, d, {std::cos(mid), std::sin(mid), 0});
        }
    }
}

// Gives the radius of an ellipsoid's round cross-section at z. Beyond its ends the result is 0,
// and that test also keeps a negative number out of the square root.
float ellipsoid(float z, float centre, float half_length, float radius)
{
    const float t = (z - centre) / half_length;
    return t * t >= 1 ? 0 : radius * std::sqrt(1 - t * t);
}

// Taking the largest of three ellipsoids joins them into one outline. They span z from -23 to 1,
// -3.5 to 9.5 and 7.9 to 15.1, so neighbours overlap and the body never pinches to nothing between
// them. At z = 0 the first gives about 1.2 and the second 3.7, so 3.7 wins.
float body_radius(float z)
{
    return std::max({ellipsoid(z, -11, 12, 3.0f), ellipsoid(z, 3, 6.5f, 4.2f), ellipsoid(z, 11.5f, 3.6f, 3.4f), 0.0f});
}

// A thin three-sided rod from a to b (the antennae), at the dark end of the body picture.
void rod(Model& m, Vec a, Vec b, float radius)
{
    const Vec d{b.x - a.x, b.y - a.y, b.z - a.z};
    // Two directions across the rod.
    Vec s{d.y, -d.x, 0};
    float len = std::hypot(s.x, s.y);
    // For a rod along z the cross direction vanishes and could not be normalised; the x axis is
    // square to such a rod and takes its place.
    if (len < 1e-4f) s = {1, 0, 0}, len = 1;
    s = {s.x / len, s.y / len, 0};
    // The two ends must differ, since the length is a divisor below.
    const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Vec dn{d.x / dl, d.y / dl, d.z / dl};
    // The cross product of two unit vectors at right angles is again a unit vector, so s and t
    // span the rod's round section without stretching it.
    const Vec t{dn.y * s.z - dn.z * s.y, dn.z * s.x - dn.x * s.z, dn.x * s.y - dn.y * s.x};
    int ring[2][3];
    for (int end = 0; end < 2; ++end) {
        const Vec c = end == 0 ? a : b;
        const float r = end == 0 ? radius : radius * 1.8f;  // a club at the tip
        for (int k = 0; k < 3; ++k) {
            const float ang = 2 * pi * static_cast<float>(k) / 3;
            const float cs = std::cos(ang) * r, sn = std::sin(ang) * r;
            // All corners share one texture point. Its v of 0.98 lies in the part that
            // paint_butterfly_body paints black (v > 0.86), and a constant u means no doubled seam
            // vertex is needed.
            ring[end][k] = m.vertex(c.x + s.x * cs + t.x * sn, c.y + s.y * cs + t.y * sn, c.z + s.z * cs + t.z * sn, 0.5f, 0.98f);
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float ang = 2 * pi * (static_cast<float>(k) + 0.5f) / 3;
        const Vec out{s.x * std::cos(ang) + t.x * std::sin(ang), s.y * std::cos(ang) + t.y * std::sin(ang),
                      s.z * std::cos(ang) + t.z * std::sin(ang)};
        m.quad(ring[0][k], ring[0][(k + 1) % 3], ring[1][(k + 1) % 3], ring[1][k], out);
    }
    // Only the tip gets a cap. The other end stays open, so it should start inside something: the
    // antennae start 2.3 units from the axis at z = 13.5, where the head's radius is 2.8.
    m.add(ring[1][0], ring[1][1], ring[1][2], dn);
}

// The wing's outline: distance from the root at angle phi (radians from +z towards +x).
float wing_reach(float phi)
{
    // Two bell curves on a base of 6 make the two wings: about 64 units at 50 degrees, about 48 at
    // 128, and a notch of about 28 near 93, where the painter draws the dark line between them.
    const float deg = phi * 180 / pi;
    const float fore = (deg - 50) / 34, hind = (deg - 128) / 30;
    return 6 + 58 * std::exp(-fore * fore) + 42 * std::exp(-hind * hind);
}
// The wing stops 6 degrees short of the z axis at both ends. Mesh and picture both use these
// limits.
constexpr float wing_phi0 = 6 * pi / 180, wing_phi1 = 174 * pi / 180;

// Clock rim profile: (radius, y) from the dial's edge out to the back of the case.
constexpr std::array<std::array<float, 2>, 6> clock_rings{{{0, 0}, {22, 0}, {44, 0}, {45.5f, -3.5f}, {48.5f, -4}, {50, -1.5f}}};

// With u = 1 the rounded pi can make the sine slightly negative, and pow of a negative base with a
// fractional exponent is not a number; max prevents that. The added 0.4 keeps the tips from
// shrinking to zero width. At u = 0.5 the half width is 16 * 0.85 + 0.4 = 14.
float leaf_half_width(float u) { return 16 * std::pow(std::max(std::sin(pi * u), 0.0f), 0.85f) * (1 - 0.3f * u) + 0.4f; }

// Starts out all zero, which is fully transparent, so pixels a painter skips stay invisible.
std::vector<std::uint8_t> rgba_canvas(int w, int h)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
}

// Replaces the pixel without blending and does not check x and y, which must lie inside the
// canvas. Values are clamped before scaling, then rounded: 0.5 becomes 128.
void put(std::vector<std::uint8_t>& px, int w, int x, int y, Rgb c, float alpha)
{
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    px[i] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255));
    px[i + 1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255));
    px[i + 2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255));
    px[i + 3] = static_cast<std::uint8_t>(std::lround(clamp01(alpha) * 255));
}

}  // namespace

std::string butterfly_body_x()
{
    Model m;
    // Tail to head maps v from 0.02 to 0.9. In the picture the stripes therefore stop near z = 0
    // and the black begins near z = 13.3.
    lathe(m, 30, 12, -23, 15, 0.02f, 0.9f, body_radius);
    // Antennae rise from the head (up is -y) and sweep forward.
    for (const float side : {-1.0f, 1.0f}) rod(m, {side * 1.2f, -2.0f, 13.5f}, {side * 8.0f, -13.0f, 27.0f}, 0.45f);
    return m.x_text("ButterflyBody");
}

std::vector<std::uint8_t> paint_butterfly_body(int size)
{
    auto px = rgba_canvas(size, size);
    for (int y = 0; y < size; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            // Abdomen rings, a furry thorax, a black head and antennae.
            const float fur = 0.5f + 0.5f * fbm(u * 24, v * 40, 71, 3);
            Rgb c = mix(hex(0x1a120c), hex(0x4a3622), fur);
            // There are 22 stripe periods per unit of v, the first quarter of each being light: v
            // = 0.10 gives 2.2, fraction 0.2, a stripe; v = 0.12 gives 2.64 and none.
            if (v < 0.55f && std::fmod(v * 22, 1.0f) < 0.25f) c = mix(c, hex(0x8a6a3a), 0.6f);
            if (v > 0.86f) c = hex(0x100c0a);
            put(px, size, x, y, c, 1);
        }
    }
    return px;
}

std::string butterfly_wing_x()
{
    Model m;
    constexpr int segments = 40;
    // Fractions of the outline at which each spoke gets a vertex. Entry 0 is the root that all
    // spokes share, so loops over the others start at 1.
    constexpr std::array<float, 5> reach{0, 0.3f, 0.6f, 0.85f, 1};
    const int root = m.vertex(0, 0, 0, 0, 0.5f);
    std::vector<std::array<int, reach.size()>> spokes;
    for (int k = 0; k <= segments; ++k) {
        const float phi = wing_phi0 + (wing_phi1 - wing_phi0) * static_cast<float>(k) / segments;
        const float r = wing_reach(phi);
        std::array<int, reach.size()> spoke{};
        spoke[0] = root;
        for (std::size_t i = 1; i < reach.size(); ++i) {
            const float x = r * reach[i] * std::sin(phi), z = r * reach[i] * std::cos(phi);
            // A little camber: the wing curves down towards its edge.
            const float y = 1.5f * reach[i] * reach[i];
            // This mapping is undone in paint_butterfly_wing. The longest reach is about 64, so x
            // / 70 stays below 1.
            spoke[i] = m.vertex(x, y, z, x / 70, 0.5f - z / 100);
        }
        spokes.push_back(spoke);
    }
    const Vec up{0, -1, 0};
    for (int k = 0; k < segments; ++k) {
        const auto &a = spokes[static_cast<std::size_t>(k)], &b = spokes[static_cast<std::size_t>(k) + 1];
        // Next to the root the strip between two spokes is a single triangle; further out it is
        // made of quads. In all that is 40 * (1 + 3 * 2) = 280 triangles.
        m.add(root, a[1], b[1], up);
        for (std::size_t i = 1; i + 1 < reach.size(); ++i) m.quad(a[i], a[i + 1], b[i + 1], b[i], up);
    }
    return m.x_text("ButterflyWing");
}

std::vector<std::uint8_t> paint_butterfly_wing(int size)
{
    auto px = rgba_canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // Turns the pixel back into wing units, the inverse of the mesh's u = x / 70 and v =
            // 0.5 - z / 100.
            const float wx = u * 70, wz = (0.5f - v) * 100;
            const float phi = std::atan2(wx, wz), r = std::hypot(wx, wz);
            // Paint reaches 0.05 radians past the mesh's end angles, so the mesh's edge does not
            // lie on transparent pixels. Hence the clamp when the reach is looked up.
            if (phi < wing_phi0 - 0.05f || phi > wing_phi1 + 0.05f) continue;
            const float reach = wing_reach(std::clamp(phi, wing_phi0, wing_phi1));
            const float s = r / reach;
            if (s > 1.03f) continue;
            const float deg = phi * 180 / pi;
            // Orange cells that glow towards the edge, black veins, a black border with two rows
            // of white spots, a dark root.
            Rgb c = mix(hex(0xd8661a), hex(0xf6a634), smoothstep(0.2f, 0.8f, s));
            // The distance in degrees to the nearest vein, one every 15 degrees: at 30.5 the sum
            // is 37.5, the remainder 7.5 and the distance 0. The limit below widens from 0.9 at
            // the edge to 1.5 at the root.
            const float vein = std::fabs(std::fmod(deg + 7, 15.0f) - 7.5f);
            if (vein < 0.9f + 0.6f * (1 - s)) c = hex(0x1a1008);
            if (std::fabs(deg - 93) < 3.5f) c = hex(0x1a1008);  // where fore and hind wing meet
            // Comes after the veins so that they fade into the dark root as well.
            if (s < 0.14f) c = mix(hex(0x1a1008), c, s / 0.14f);
            if (s > 0.82f) {
                c = hex(0x140c06);
                for (const float row : {0.88f, 0.95f}) {
                    const float cell = deg / (row > 0.9f ? 5.5f : 8.0f);
                    // Converts the offset from the cell's centre into wing units, so spots come
                    // out round. The factor 0.12 is about the arc of an 8 degree cell at row 0.88:
                    // 0.14 * 0.88 = 0.123. A spot's radius is the root of 1.4, about 1.2 units.
                    const float du = (cell - std::floor(cell) - 0.5f) * reach * 0.12f, dv = (s - row) * reach;
                    if (du * du + dv * dv < 1.4f) c = hex(0xf4efe2);
                }
            }
            // Opaque up to the outline at s = 1, then fading to nothing at 1.03; at s = 1.015
            // alpha is one half.
            put(px, size, x, y, c, clamp01((1.03f - s) / 0.03f));
        }
    }
    return px;
}

std::string clock_x()
{
    Model m;
    constexpr int segments = 60;
    std::vector<std::array<int, clock_rings.size()>> spokes;
    const int centre = m.vertex(0, 0, 0, 0.5f, 0.5f);
    for (int k = 0; k <= segments; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / segments;
        std::array<int, clock_rings.size()> spoke{};
        spoke[0] = centre;
        for (std::size_t i = 1; i < clock_rings.size(); ++i) {
            // Sine for x and cosine for z put angle 0 at twelve o'clock, on +z.
            const float r = clock_rings[i][0], x = r * std::sin(a), z = r * std::cos(a);
            spoke[i] = m.vertex(x, clock_rings[i][1], z, 0.5f + x / 100, 0.5f - z / 100);
        }
        spokes.push_back(spoke);
    }
    const Vec front{0, -1, 0};  // towards the viewer once the clock stands up
    for (int k = 0; k < segments; ++k) {
        const auto &a = spokes[static_cast<std::size_t>(k)], &b = spokes[static_cast<std::size_t>(k) + 1];
        m.add(centre, a[1], b[1], front);
        // One outward direction serves the bevel too, because the radius grows from each ring to
        // the next and every band partly faces -y. A band running straight back would give add() a
        // dot product of 0 and lose its orientation.
        for (std::size_t i = 1; i + 1 < clock_rings.size(); ++i) m.quad(a[i], a[i + 1], b[i + 1], b[i], front);
    }
    return m.x_text("Clock");
}

std::vector<std::uint8_t> paint_clock_face(int size)
{
    auto px = rgba_canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float cx = ((static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f) * 100;
            const float cz = (0.5f - (static_cast<float>(y) + 0.5f) / static_cast<float>(size)) * 100;
            const float r = std::hypot(cx, cz);
            // One unit more than the mesh's radius of 50 is painted, so its edge has colour around
            // it.
            if (r > 51) continue;
            const float deg = std::atan2(cx, cz) * 180 / pi;  // clockwise from twelve
            Rgb c;
            if (r > 44) {
                // Brass rim, lit from the upper left.
                const float light = 0.5f + 0.5f * std::cos((deg + 45) * pi / 180);
                // The second factor is 1 in the middle of the rim, at 47.5, and falls to 0.125 at
                // 44 and 51, which makes the metal look rounded.
                c = mix(hex(0x7a5418), hex(0xf0d27a), light * (1 - std::fabs(r - 47.5f) / 4));
            } else {
                c = mix(hex(0xfbf6e8), hex(0xe2d6b8), smoothstep(20, 44, r));
                // remainder measures to the nearest multiple, on either side: 29 degrees is 1 away
                // from 30, where fmod would give 5. Multiplying by r turns the angle into a
                // length, so ticks keep the same width along their whole length.
                const float minute = std::fabs(std::remainder(deg, 6.0f)) * pi / 180 * r;  // distance to a tick, units
                const float hour = std::fabs(std::remainder(deg, 30.0f)) * pi / 180 * r;
                // The limit of 1.6 is a little wider than the 1.5 half width of a quarter mark, so
                // the whole mark gets the longer shape.
                const bool quarter = std::fabs(std::remainder(deg, 90.0f)) * pi / 180 * r < 1.6f;
                if (r > 38.5f && r < 42 && minute < 0.35f) c = hex(0x2a2a30);
                if (r > (quarter ? 30.0f : 33.5f) && r < 42 && hour < (quarter ? 1.5f : 1.0f)) c = hex(0x1c1c24);
                if (r < 20 && r > 19.3f) c = mix(c, hex(0xb89860), 0.6f);
                if (r < 2.4f) c = hex(0x1a2238);
            }
            put(px, size, x, y, c, 1);
        }
    }
    return px;
}

std::vector<std::uint8_t> paint_clock_hands(int size)
{
    auto px = rgba_canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(px, size, x, y, mix(hex(0x101626), hex(0x2a3656), static_cast<float>(x) / static_cast<float>(size)), 1);
    return px;
}

std::string leaf_x()
{
    Model m;
    constexpr int along = 25, across = 10;  // 25 x 10 quads: 500 triangles
    for (int i = 0; i <= along; ++i) {
        const float u = static_cast<float>(i) / along;
        const float w = leaf_half_width(u);
        for (int j = 0; j <= across; ++j) {
            const float s = static_cast<float>(j) / across * 2 - 1;
            const float x = (u - 0.5f) * 60, y = s * w;
            // The first term lifts the edges, by 0.35 * 14 = 4.9 at mid-leaf; the second lifts
            // both tips by 9 * 0.25 = 2.25.
            const float z = 0.35f * std::fabs(s) * w + 9 * (u - 0.5f) * (u - 0.5f);  // folded, curled
            (void)m.vertex(x, y, z, u, (s + 1) / 2);
        }
    }
    for (int i = 0; i < along; ++i) {
        for (int j = 0; j < across; ++j) {
            // Rows along the leaf are across + 1 = 11 vertices apart, so the first quad is 0, 11,
            // 12, 1.
            const int a = i * (across + 1) + j;
            m.quad(a, a + across + 1, a + across + 2, a + 1, {0, 0, -1});
        }
    }
    return m.x_text("Leaf");
}

std::vector<std::uint8_t> paint_leaf(int width, int height)
{
    auto px = rgba_canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            // Undoes the mesh's v = (s + 1) / 2, giving -1 at one edge and 1 at the other. The
            // whole rectangle is painted opaque; the mesh gives the leaf its outline.
            const float s = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2 - 1;
            const float blotch = 0.5f + 0.5f * fbm(u * 6, s * 3, 91, 4);
            Rgb c = mix(hex(0xe8a22a), hex(0xc23a18), smoothstep(0.15f, 0.95f, u * 0.7f + blotch * 0.5f));
            c = mix(c, hex(0x8a5a1a), smoothstep(0.75f, 1.0f, std::fabs(s)) * 0.6f);
            // Using the absolute value of s mirrors the veins about the midrib. Values near 0.5
            // lie next to a whole number, where a vein runs, and each vein shifts by 1.4 / 9 =
            // 0.16 in u from midrib to edge.
            const float vein = std::fabs(std::fmod(u * 9 + std::fabs(s) * 1.4f, 1.0f) - 0.5f);
            if (vein > 0.46f && std::fabs(s) < 0.85f) c = mix(c, hex(0xf2c860), 0.5f);
            if (std::fabs(s) < 0.05f) c = hex(0xf0c050);
            if (u < 0.05f) c = hex(0x6a4a20);
            put(px, width, x, y, c, 1);
        }
    }
    return px;
}

Picture paint_meadow(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    // The tree line is worked out once per column, as a fraction of the height, and then looked up
    // for every row.
    std::vector<float> trees(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const float t = static_cast<float>(x) / fw;
        trees[static_cast<std::size_t>(x)] =
            0.47f - 0.05f * (0.5f + 0.5f * fbm1(t * 9 * aspect, 301, 5)) - 0.04f * std::pow(0.5f + 0.5f * fbm1(t * 3, 302, 3), 2.0f);
    }
    const Rgb flowers[] = {hex(0xfdfdf4), hex(0xffd83a), hex(0xb05ad8), hex(0xe83a3a), hex(0xffffff)};
    for (int y = 0; y < height; ++y) {
        const float ty = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float tx = (static_cast<float>(x) + 0.5f) / fw;
            Rgb c = mix(hex(0x3f78d0), hex(0xcfe6f6), smoothstep(0.0f, 0.5f, ty));
            const float cloud = fbm(tx * 5 * aspect, ty * 9, 303, 5);
            c = mix(c, hex(0xffffff), smoothstep(0.15f, 0.6f, cloud) * (1 - smoothstep(0.3f, 0.45f, ty)) * 0.85f);
            const float horizon = trees[static_cast<std::size_t>(x)];
            // Trees fill everything below their line, and the meadow then paints over them from
            // the middle of the picture down.
            if (ty > horizon) c = mix(hex(0x2c4a24), hex(0x45683a), 0.5f + 0.5f * fbm(tx * 40, ty * 40, 304, 3));
            if (ty > 0.5f) {
                // Meadow: light far away, rich green close by, with grass streaks.
                const float depth = (ty - 0.5f) / 0.5f;
                const float grass = fbm(tx * 260 * (0.3f + depth), ty * 18, 305, 3);
                c = mix(mix(hex(0x9cc45a), hex(0x3f7a26), depth), hex(0x2a5a1a), smoothstep(0.1f, 0.6f, grass) * (0.3f + 0.5f * depth));
                // Flowers: one chance per cell, cells growing towards the viewer.
                const float cell = 3 + 22 * depth * depth;
                const auto cx = static_cast<std::int32_t>(static_cast<float>(x) / cell),
                           cy = static_cast<std::int32_t>(static_cast<float>(y) / cell);
                // Every pixel of a cell computes the same hash, so they agree on the flower
                // without storing it. Further hashes of h, h + 1 and h + 2 choose its x, y and
                // colour separately.
                const std::uint32_t h = hash2(cx, cy, 306);
                if (unit(h) < 0.35f) {
                    // The centre keeps a fifth of a cell away from the borders. Closest to the
                    // viewer that is 5 pixels against a radius of 4.4, so the flower fits in its
                    // cell.
                    const float fx = (static_cast<float>(cx) + 0.2f + 0.6f * unit(hash(h))) * cell;
                    const float fy = (static_cast<float>(cy) + 0.2f + 0.6f * unit(hash(h + 1))) * cell;
                    const float radius = 0.9f + 3.5f * depth * depth;
                    const float d = std::hypot(static_cast<float>(x) + 0.5f - fx, static_cast<float>(y) + 0.5f - fy);
                    if (d < radius) c = mix(flowers[hash(h + 2) % std::size(flowers)], hex(0xffe27a), d < radius * 0.3f ? 0.7f : 0.0f);
                }
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

void write_text(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps line ends as written, so Windows produces the same bytes as other systems.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A stream that failed to open ignores the output and stays in its failed state, so this one
    // test covers opening as well.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The directory must already exist, since opening a file does not create it; main makes it
// beforehand. A failure in write_text throws and skips the remaining files.
void write_objects3d_files(const std::filesystem::path& out, int width, int height)
{
    write_text(out / "butterfly_body.x", butterfly_body_x());
    write_text(out / "butterfly_wing.x", butterfly_wing_x());
    write_text(out / "clock.x", clock_x());
    write_text(out / "leaf.x", leaf_x());
    // Each constant goes to both the painter and the PNG writer, so the buffer and the stated size
    // cannot disagree.
    constexpr int body = 128, wing = 256, face = 512, hands = 32, leaf_w = 256, leaf_h = 128;
    write_png(out / "butterfly_body.png", body, body, 4, paint_butterfly_body(body));
    write_png(out / "butterfly_wing.png", wing, wing, 4, paint_butterfly_wing(wing));
    write_png(out / "clock_face.png", face, face, 4, paint_clock_face(face));
    write_png(out / "clock_hands.png", hands, hands, 4, paint_clock_hands(hands));
    write_png(out / "leaf.png", leaf_w, leaf_h, 4, paint_leaf(leaf_w, leaf_h));
    constexpr int quality = 90;
    write_jpeg(out / "meadow.jpg", paint_meadow(width, height), quality);
}

}  // namespace scenegen
