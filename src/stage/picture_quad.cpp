/*
 * Keeps a quad's four corners in memory and mirrors them in a vertex buffer. Building derives the
 * corners from the picture's size and leaves the upload to the general assignment; drawing does
 * nothing while there is no buffer.
 */
#include "stage/picture_quad.h"

#include <cstring>

#include "gfx/device.h"

namespace stage {

void PictureQuad::build(gfx::Device* device, TextureRecord record)
{
    picture = std::move(record);
    const auto w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    frame = core::Matrix::identity();
    // For a 640 x 480 picture the first corner is (0, 480) with texture coordinate (0, 1).
    assign(device, {{{0, h, 0, 0, 1}, {0, 0, 0, 0, 0}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}}});
}

void PictureQuad::assign(gfx::Device* device, const std::array<PictureVertex, 4>& corners)
{
    vertices = corners;
    // Dropped first, so that without a device no buffer with the former corners remains to be
    // drawn.
    buffer.reset();
    if (device == nullptr) return;
    constexpr auto size = static_cast<std::uint32_t>(sizeof(vertices));
    if (platform::failed(device->create_vertex_buffer(size, gfx::usage::write_only, gfx::fvf::pt, gfx::Pool::Managed, buffer))) {
        buffer.reset();
        return;
    }
    void* data = nullptr;
    if (platform::succeeded(buffer->lock(0, size, &data))) {
        std::memcpy(data, vertices.data(), size);
        (void)buffer->unlock();
    }
}

void PictureQuad::draw(gfx::Device& device) const
{
    if (!buffer) return;
    device.set_fvf(gfx::fvf::pt);
    (void)device.set_stream_source(0, buffer.get(), 0, sizeof(PictureVertex));
    (void)device.draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

}  // namespace stage
