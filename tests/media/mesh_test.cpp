/*
 * Loads a .x file into a mesh on a headless device, checks its buffers and bounds, then draws it
 * and samples the frame. A second test feeds in bytes that hold no mesh and expects a failure with
 * the output pointer still null.
 */
#include "media/mesh.h"

#include "support/headless_device.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using test_support::HeadlessDeviceTest;
namespace results = platform::results;

using test_support::file_bytes;

using DeviceMesh = HeadlessDeviceTest;

TEST_F(DeviceMesh, XFileBecomesManagedBuffersThatDraw)
{
    std::shared_ptr<media::Mesh> mesh;
    ASSERT_EQ(media::Mesh::load_x(device(), file_bytes(test_support::data_dir() / "media" / "cube_binary.x"), mesh), results::ok);
    EXPECT_EQ(mesh->vertex_count(), 24u);
    EXPECT_EQ(mesh->face_count(), 12u);
    // A vertex is 32 bytes: eight floats for position, normal and one texture coordinate pair. The
    // vertex format 0x112 below names the same three parts.
    EXPECT_EQ(mesh->vertex_buffer()->size(), 24u * 32u);
    EXPECT_EQ(mesh->vertex_buffer()->fvf(), 0x112u);
    EXPECT_EQ(mesh->vertex_buffer()->pool(), gfx::Pool::Managed);
    // 12 triangles of 3 indices at 2 bytes each make 72 bytes.
    EXPECT_EQ(mesh->index_buffer()->size(), 12u * 3u * 2u);
    EXPECT_EQ(mesh->index_buffer()->format(), gfx::Format::Index16);
    EXPECT_NEAR(mesh->bounds().radius, std::sqrt(3.0f), 1e-5f);

    // Seen straight on through an orthographic camera two units wide each way, the unit cube
    // around its centre fills the middle half of the target.
    (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    // With lighting off, no texture set by the test and no colour in the vertices, the cube comes
    // out plain white.
    device().set_render_state(gfx::RenderState::Lighting, 0);
    // The cube is centred on (1, 2, 3), so this translation brings it to the origin, where the
    // camera looks.
    device().set_transform(gfx::TransformType::World, core::matrix_translation(-1, -2, -3));
    device().set_transform(gfx::TransformType::View, core::Matrix::identity());
    device().set_transform(gfx::TransformType::Projection, core::matrix_ortho_off_center_lh(-2, 2, -2, 2, -5, 5));
    (void)device().begin_scene();
    EXPECT_EQ(mesh->draw(device()), results::ok);
    (void)device().end_scene();
    const gfx::PixelImage image = frame();
    // The white samples are the middle and a point near the square's corner; the black ones lie to
    // its left and below it. Together they check both size and position.
    EXPECT_PIXEL_NEAR(image, 16, 16, 0xFFFFFFFFu, 0);
    EXPECT_PIXEL_NEAR(image, 9, 9, 0xFFFFFFFFu, 0);
    EXPECT_PIXEL_NEAR(image, 4, 16, 0xFF000000u, 0);
    EXPECT_PIXEL_NEAR(image, 16, 28, 0xFF000000u, 0);
}

TEST_F(DeviceMesh, BytesThatAreNoMeshGiveNoMesh)
{
    std::shared_ptr<media::Mesh> mesh;
    // The bytes open with a well-formed text header, so the failure has to come from what follows
    // it.
    const std::vector<std::uint8_t> junk = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 't', 'x', 't', ' ', '0', '0', '3', '2', '{'};
    EXPECT_FALSE(platform::succeeded(media::Mesh::load_x(device(), junk, mesh)));
    EXPECT_EQ(mesh, nullptr);
}

}  // namespace
