/*
 * Checks the .x mesh loader and the vertex cache optimiser on plain data, with no device. Loader
 * tests parse a file or an inline text and compare counts, bounds, normals and winding with values
 * worked out by hand, or expect no mesh and an error message. The optimiser test compares the set
 * of triangles before and after reordering.
 */
#include "media/mesh_x.h"

#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using test_support::file_bytes;

TEST(MeshX, CubeLoadsWithCountsSphereNormalsAndTextureCorners)
{
    // Text and binary encodings of the cube have to pass the same checks.
    for (const char* name : {"cube_text.x", "cube_binary.x"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto mesh = media::load_x_mesh(file_bytes(test_support::data_dir() / "media" / name), error);
        ASSERT_TRUE(mesh) << error;
        // Six faces with four vertices each, because a corner needs a separate normal for each of
        // the three faces it belongs to.
        EXPECT_EQ(mesh->data.vertex_count(), 24u);
        EXPECT_EQ(mesh->data.face_count(), 12u);
        // The frame moves the cube by (1, 2, 3); the sphere is the vertices' average and farthest distance.
        EXPECT_FLOAT_EQ(mesh->bounds.x, 1.0f);
        EXPECT_FLOAT_EQ(mesh->bounds.y, 2.0f);
        EXPECT_FLOAT_EQ(mesh->bounds.z, 3.0f);
        EXPECT_NEAR(mesh->bounds.radius, std::sqrt(3.0f), 1e-5f);
        for (const media::MeshVertex& v : mesh->data.vertices) {
            // Four vertices per face: each normal is its face's outward axis.
            const float offset[3] = {v.x - 1, v.y - 2, v.z - 3};
            const float normal[3] = {v.nx, v.ny, v.nz};
            // Finds the component with the largest magnitude, which is the axis the face looks
            // along.
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (std::abs(normal[k]) > std::abs(normal[axis])) axis = k;
            EXPECT_FLOAT_EQ(std::abs(normal[axis]), 1.0f);
            // The cube reaches 1 unit from its centre each way, so on the face's own axis the
            // offset is +1 or -1 and equals an outward normal, sign included.
            EXPECT_FLOAT_EQ(normal[axis], offset[axis]);
            EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
        }
        // The -z face keeps the file's texture corners: (0, 0) at its top-left (-1, 1).
        bool found = false;
        // The file's corner (-1, 1) lands at x = 0, y = 3 after the move by (1, 2, 3). Three faces
        // share that corner, so the normal's z picks out the -z one.
        for (const media::MeshVertex& v : mesh->data.vertices)
            if (v.nz < -0.5f && v.x == 0 && v.y == 3) {
                found = true;
                EXPECT_EQ(v.u, 0.0f);
                EXPECT_EQ(v.v, 0.0f);
            }
        // Without this, the two texture checks would pass unnoticed if no vertex matched.
        EXPECT_TRUE(found);
        // Faces stay clockwise seen from outside: the face normal agrees with the vertex normals.
        for (std::size_t f = 0; f < mesh->data.indices.size(); f += 3) {
            const auto& a = mesh->data.vertices[mesh->data.indices[f]];
            const auto& b = mesh->data.vertices[mesh->data.indices[f + 1]];
            const auto& c = mesh->data.vertices[mesh->data.indices[f + 2]];
            // The cross product of the two edges from a gives the direction the winding implies; a
            // positive dot product with a's normal means both point to the same side.
            const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            EXPECT_GT(n[0] * a.nx + n[1] * a.ny + n[2] * a.nz, 0.0f);
        }
    }
}

TEST(MeshX, HostileOrBrokenFilesGiveNoMesh)
{
    const std::string text_header = "xof 0303txt 0032\n";
    // Each case breaks a different rule. The count 4000000000 still fits in 32 unsigned bits, so
    // it can be read and has to be refused for lack of data. Index 7 exceeds the last valid index,
    // 2. The unclosed mesh lacks only its final brace.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a .x file", "hello world, this is not a mesh"},
        {"compressed form", "xof 0303tzip0032\x01\x02\x03\x04"},
        {"count far beyond the file", text_header + "Mesh { 4000000000; 0.0;0.0;0.0;; 0;; }"},
        {"no triangles", text_header + "Frame F { }"},
        {"face pointing past the vertices", text_header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }"},
        {"unclosed", text_header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        // A refusal must come with a message as well as an empty result.
        EXPECT_FALSE(media::load_x_mesh(bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(MeshX, CacheOrderKeepsEveryTriangleAndNumbersVerticesByFirstUse)
{
    // A 20 x 20 grid of quads, indexed row by row.
    media::MeshData grid;
    // 21 points per side enclose 20 quads. That makes 441 vertices, which fit 16-bit indices, and
    // each has a distinct position.
    const int n = 21;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) grid.vertices.push_back({static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 0, 0, 0});
    // A multiset ignores the order of triangles, which the optimiser may change, yet still notices
    // one that is lost or doubled.
    std::multiset<std::array<float, 9>> before;
    // Describes a triangle by its corner positions, since vertex numbers change. `f` is the offset
    // of its first index, not a face number.
    auto triangle = [](const media::MeshData& m, std::size_t f) {
        std::array<std::array<float, 3>, 3> corners;
        for (int k = 0; k < 3; ++k) {
            const auto& v = m.vertices[m.indices[f + static_cast<std::size_t>(k)]];
            corners[static_cast<std::size_t>(k)] = {v.x, v.y, v.z};
        }
        // Rotating the smallest corner to the front makes (b, c, a) equal to (a, b, c), while the
        // flipped (a, c, b) remains different.
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());  // keep winding
        return std::array<float, 9>{corners[0][0], corners[0][1], corners[0][2], corners[1][0], corners[1][1],
                                    corners[1][2], corners[2][0], corners[2][1], corners[2][2]};
    };
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // `a` is the quad's first corner: x = 2, y = 1 gives 23, and the triangles (23, 24,
            // 44) and (44, 24, 45).
            const auto a = static_cast<std::uint16_t>(y * n + x);
            grid.indices.insert(grid.indices.end(),
                                {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + n), static_cast<std::uint16_t>(a + n),
                                 static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + n + 1)});
        }
    for (std::size_t f = 0; f < grid.indices.size(); f += 3) before.insert(triangle(grid, f));
    media::optimize_for_vertex_cache(grid);
    std::multiset<std::array<float, 9>> after;
    for (std::size_t f = 0; f < grid.indices.size(); f += 3) after.insert(triangle(grid, f));
    EXPECT_EQ(before, after);
    // `next` is the lowest number not yet seen. The sequence 0, 1, 2, 2, 1, 3 passes; 0, 2 fails
    // because 2 appears before 1.
    std::uint16_t next = 0;
    for (const std::uint16_t i : grid.indices) {
        EXPECT_LE(i, next);
        if (i == next) ++next;
    }
    // Reaching 441 shows that every vertex is still referenced.
    EXPECT_EQ(next, n * n);
}

}  // namespace

namespace {

TEST(MeshX, NestedFramesPolygonsAndSharedVerticesAsTheFileHasThem)
{
    // The faces mix a quad with a triangle, the frames are nested, and the material list refers to
    // an object the text does not define. None of this may stop the load.
    const std::string text = R"(xof 0303txt 0032
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
Frame Outer {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Frame Inner {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }
    Mesh Quad {
      4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
      2; 4;0,3,2,1;, 3;0,2,1;;
      MeshMaterialList { 1; 2; 0, 0;; { SomeMaterial } }
    }
  }
}
)";
    std::string error;
    // The span views the string's bytes without copying them, so `text` has to outlive the call.
    const auto mesh = media::load_x_mesh(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->data.vertex_count(), 4u);  // shared by both faces, as in the file
    EXPECT_EQ(mesh->data.face_count(), 3u);    // the quad becomes two triangles
    // The inner frame's translation comes first, then the outer scaling: x' = 2 (x + 1).
    EXPECT_FLOAT_EQ(mesh->bounds.x, 3.0f);
    // y runs from 0 to 1 and is doubled, so its average is 1. The corners then lie 1 away from the
    // centre in both x and y, which gives the radius sqrt(2).
    EXPECT_FLOAT_EQ(mesh->bounds.y, 1.0f);
    EXPECT_NEAR(mesh->bounds.radius, std::sqrt(2.0f), 1e-5f);
    // The text holds no normals, so they follow from the winding: for 0, 3, 2 the edges (0, 2, 0)
    // and (2, 2, 0) have a cross product along -z.
    for (const media::MeshVertex& v : mesh->data.vertices) EXPECT_FLOAT_EQ(v.nz, -1.0f);
}

TEST(MeshX, OpenAndRestrictedTemplatesAreSkipped)
{
    // Exporters declare the templates they use; "[...]" marks an open template and
    // "[Name <GUID>]" a restricted one. Neither is data.
    const std::string text = R"(xof 0303txt 0032
template Frame {
 <3D82AB46-62DA-11CF-AB39-0020AF71E433>
 [...]
}
template MeshMaterialList {
 <F6F23F42-7686-11CF-8F52-0040333594A3>
 DWORD nMaterials;
 DWORD nFaceIndexes;
 array DWORD faceIndexes[nFaceIndexes];
 [Material <3D82AB4D-62DA-11CF-AB39-0020AF71E433>]
}
Frame F {
  Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
}
)";
    std::string error;
    const auto mesh = media::load_x_mesh(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
    ASSERT_TRUE(mesh) << error;
    // The single face comes after both templates, so it is found only if each template is skipped
    // up to its own closing brace.
    EXPECT_EQ(mesh->data.face_count(), 1u);
}

}  // namespace
