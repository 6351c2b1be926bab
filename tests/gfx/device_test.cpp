// The device's frame, target and loss behaviour, checked by pixel probes on headless frames.
#include "gfx/device.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using gfx::Color;
using test_support::HeadlessDeviceTest;
namespace results = platform::results;

// Drives a headless device through clears, draws, loss, reset and argument checks, and judges the
// outcome by return codes, state read back and pixels probed from the frame. This vertex and the
// helpers after it serve the raster and reset tests: the device reads the array as raw bytes with
// sizeof as the stride, so field order and packing must match gfx::fvf::rhw_d. DeviceFrame tests
// use the fixture's device, while DeviceReset and some DeviceAdapter tests make their own. The
// loss tests follow one path: a lost device must first become resettable, and only a successful
// reset brings it back to ok.
struct RhwColor {
    float x, y, z, rhw;
    Color color;
};

// A pre-transformed quad from (x0, y0) to (x1, y1) in pixels, as a strip.
std::array<RhwColor, 4> rhw_quad(float x0, float y0, float x1, float y1, Color color)
{
    // The corners go top left, top right, bottom left, bottom right, so the strip's two triangles
    // share a diagonal and fill the rectangle. Every quad has depth 0.5, which the reset test
    // relies on when it draws two of them over each other.
    return {{{x0, y0, 0.5f, 1.0f, color}, {x1, y0, 0.5f, 1.0f, color}, {x0, y1, 0.5f, 1.0f, color}, {x1, y1, 0.5f, 1.0f, color}}};
}

// Returns void because ASSERT_EQ needs it. A failed draw leaves only this helper, so the calling
// test goes on to its pixel probes.
void draw_rhw_quad(gfx::Device& device, float x0, float y0, float x1, float y1, Color color)
{
    const auto quad = rhw_quad(x0, y0, x1, y1, color);
    device.set_fvf(gfx::fvf::rhw_d);
    ASSERT_EQ(device.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(RhwColor)), results::ok);
}

using DeviceFrame = HeadlessDeviceTest;

TEST_F(DeviceFrame, ClearFillsTheBackBufferAndPresentSucceeds)
{
    ASSERT_EQ(device().clear(gfx::clear::target, 0xFF336699u, 1.0f, 0), results::ok);
    // Opposite corners are probed, so a clear that stopped short of the last column or row would
    // show.
    EXPECT_EQ(pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(pixel(width - 1, height - 1), 0xFF336699u);
    EXPECT_EQ(device().present(), results::ok);
    const gfx::SurfaceDesc desc = device().back_buffer_desc();
    EXPECT_EQ(desc.width, width);
    EXPECT_EQ(desc.height, height);
    EXPECT_EQ(desc.format, gfx::Format::A8R8G8B8);
}

TEST_F(DeviceFrame, ClearRectanglesUseTopLeftOrigin)
{
    ASSERT_EQ(device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0), results::ok);
    // Left, top, right, bottom, with the right and bottom edges excluded: columns 2 to 5 and rows
    // 3 to 4 turn red.
    const gfx::Rect rect{2, 3, 6, 5};
    ASSERT_EQ(device().clear(gfx::clear::target, 0xFFFF0000u, 1.0f, 0, &rect, 1), results::ok);
    const gfx::PixelImage image = frame();
    EXPECT_EQ(image.at(2, 3), 0xFFFF0000u);
    EXPECT_EQ(image.at(5, 4), 0xFFFF0000u);
    // The next three probes sit one pixel beyond the right, bottom and left edges and must still
    // show the black of the first clear.
    EXPECT_EQ(image.at(6, 4), 0xFF000000u);
    EXPECT_EQ(image.at(2, 5), 0xFF000000u);
    EXPECT_EQ(image.at(1, 3), 0xFF000000u);
}

TEST_F(DeviceFrame, PreTransformedQuadsCoverPixelsByTheirCentres)
{
    device().set_render_state(gfx::RenderState::Lighting, 0);
    // Pixels 4..11 horizontally and 8..9 vertically, from edges between pixel centres (-0.5)
    // and from edges running exactly through them (0), where the top and left edges take those
    // pixels and the bottom and right ones leave them, as Direct3D 9 rasterises.
    for (const float edge : {-0.5f, 0.0f}) {
        SCOPED_TRACE(edge);
        (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
        // With -0.5 the quad runs from 3.5 to 11.5 across, with 0 from 4 to 12. Pixel centres lie
        // on whole numbers, so both cover columns 4 to 11.
        draw_rhw_quad(device(), 4.0f + edge, 8.0f + edge, 12.0f + edge, 10.0f + edge, 0xFF00FF00u);
        const gfx::PixelImage image = frame();
        // The first two probes are the inner corners; the other four step one pixel out to the
        // left, right, top and bottom, so an error of one pixel on any side fails.
        EXPECT_EQ(image.at(4, 8), 0xFF00FF00u);
        EXPECT_EQ(image.at(11, 9), 0xFF00FF00u);
        EXPECT_EQ(image.at(3, 8), 0xFF000000u);
        EXPECT_EQ(image.at(12, 8), 0xFF000000u);
        EXPECT_EQ(image.at(4, 7), 0xFF000000u);
        EXPECT_EQ(image.at(4, 10), 0xFF000000u);
    }
}

TEST_F(DeviceFrame, LostDeviceDropsDrawsAndRefusesPresentUntilReset)
{
    (void)device().clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
    // Passing false leaves the device lost and not yet resettable, so even the reset a few lines
    // down is answered with device_lost.
    device().simulate_loss(false);
    EXPECT_EQ(device().test_cooperative_level(), results::device_lost);
    EXPECT_EQ(device().present(), results::device_lost);
    EXPECT_EQ(device().reset(device().present_parameters()), results::device_lost);
    (void)device().clear(gfx::clear::target, 0xFFFFFFFFu, 1.0f, 0);
    // The white clear was dropped, so the blue from before the loss is still there. Reading pixels
    // back works while the device is lost.
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);

    // Moves the device from device_lost to device_not_reset, the state from which a reset is
    // accepted.
    device().make_resettable();
    EXPECT_EQ(device().test_cooperative_level(), results::device_not_reset);
    gfx::PresentParameters params = device().present_parameters();
    params.back_buffer_width = 16;
    params.back_buffer_height = 8;
    ASSERT_EQ(device().reset(params), results::ok);
    EXPECT_EQ(device().test_cooperative_level(), results::ok);
    EXPECT_EQ(device().back_buffer_desc().width, 16u);
    EXPECT_EQ(device().back_buffer_desc().height, 8u);
    // The viewport was not set by the test: the reset itself fits it to the new back buffer.
    EXPECT_EQ(device().viewport().width, 16u);
    (void)device().clear(gfx::clear::target, 0xFF112233u, 1.0f, 0);
    // The last pixel of the 16 x 8 buffer, which shows that clears work again and reach the new
    // corner.
    EXPECT_EQ(pixel(15, 7), 0xFF112233u);
    EXPECT_EQ(device().present(), results::ok);
}

TEST_F(DeviceFrame, ResetNeedsDefaultPoolResourcesReleasedAndKeepsManagedOnes)
{
    std::shared_ptr<gfx::Texture> target;
    std::shared_ptr<gfx::Texture> managed;
    ASSERT_EQ(device().create_texture(8, 8, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target), results::ok);
    ASSERT_EQ(device().create_texture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, managed), results::ok);
    device().set_render_state(gfx::RenderState::Lighting, 0);
    // Without an argument the loss is resettable at once, so no make_resettable() is needed before
    // the reset.
    device().simulate_loss();
    // The live default-pool render target blocks the reset. The refusal changes nothing: the
    // device stays in device_not_reset and can be tried again.
    EXPECT_EQ(device().reset(device().present_parameters()), results::invalid_call);
    EXPECT_EQ(device().test_cooperative_level(), results::device_not_reset);
    // This is the shared_ptr's own reset, not the device's. It lets go of the test's reference to
    // the render target, after which the same device reset succeeds.
    target.reset();
    ASSERT_EQ(device().reset(device().present_parameters()), results::ok);
    // The managed texture was held through the loss and the reset and needs no new creation.
    EXPECT_TRUE(managed->alive());
    // Every state is back to its default after a reset.
    EXPECT_EQ(device().render_state(gfx::RenderState::Lighting), 1u);
}

TEST(DeviceReset, BackBuffersOfEverySizeDrawWhereAFreshDeviceWould)
{
    // A reset to a size the buffers before hold draws into part of their storage; a larger one
    // needs storage of its own. Either way the quad, the depth test and the frame read back
    // must be where a device made at that size puts them.
    const std::unique_ptr<gfx::Device> device = test_support::make_headless_device(32, 32, true);
    ASSERT_NE(device, nullptr);
    struct Size {
        std::uint32_t width, height;
    };
    // The sizes shrink, grow within the first 32 x 32, match it, exceed it, drop to the smallest
    // and grow again. Even 9 x 7 contains the fixed probes below, of which (6, 4) and (2, 5) lie
    // furthest out, so a smaller size would need other probes.
    for (const Size size : {Size{20, 12}, Size{28, 30}, Size{32, 32}, Size{40, 36}, Size{9, 7}, Size{40, 36}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // Starting from the present parameters keeps their other fields, so only the size differs
        // between passes.
        gfx::PresentParameters params = device->present_parameters();
        params.back_buffer_width = size.width;
        params.back_buffer_height = size.height;
        ASSERT_EQ(device->reset(params), results::ok);
        ASSERT_EQ(device->viewport().width, size.width);
        // The reset put the states back to their defaults, so both have to be set again in each
        // pass. ZEnable is not set here; the depth test rests on its default after the reset.
        device->set_render_state(gfx::RenderState::Lighting, 0);
        // Less refuses equal depths, so the green quad at 0.5 fails where the red one already
        // wrote 0.5. Direct3D's default, less or equal, would let green cover red.
        device->set_render_state(gfx::RenderState::ZFunc, static_cast<std::uint32_t>(gfx::Cmp::Less));
        // Depth is cleared to 1.0 in each pass, so that the first quad at 0.5 passes everywhere.
        ASSERT_EQ(device->clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0), results::ok);
        // The red quad is drawn first at the same depth as the green one over the whole frame,
        // which then fails the depth test where the red one is.
        draw_rhw_quad(*device, 2.0f, 3.0f, 6.0f, 5.0f, 0xFFFF0000u);
        // The edges run through pixel centres from 0 to the size, so the top-left rule covers
        // columns 0 to width - 1 and leaves no black border.
        draw_rhw_quad(*device, 0.0f, 0.0f, static_cast<float>(size.width), static_cast<float>(size.height), 0xFF00FF00u);
        gfx::PixelImage image;
        ASSERT_EQ(device->read_pixels(nullptr, image), results::ok);
        ASSERT_EQ(image.width, size.width);
        ASSERT_EQ(image.height, size.height);
        // Red covers columns 2 to 5 and rows 3 to 4. The two green probes after it lie just past
        // its right and bottom edges and would catch a picture that is shifted or flipped.
        EXPECT_EQ(image.at(2, 3), 0xFFFF0000u);
        EXPECT_EQ(image.at(5, 4), 0xFFFF0000u);
        EXPECT_EQ(image.at(6, 4), 0xFF00FF00u);
        EXPECT_EQ(image.at(2, 5), 0xFF00FF00u);
        EXPECT_EQ(image.at(0, 0), 0xFF00FF00u);
        EXPECT_EQ(image.at(size.width - 1, size.height - 1), 0xFF00FF00u);
    }
}

TEST_F(DeviceFrame, ArgumentsThatWouldReachPastBuffersOrTargetsAreRefused)
{
    // Three positions of 12 bytes, drawn by a user program with no vertex format.
    std::shared_ptr<gfx::VertexBuffer> buffer;
    ASSERT_EQ(device().create_vertex_buffer(36, 0, 0, gfx::Pool::Managed, buffer), results::ok);
    std::shared_ptr<gfx::ShaderProgram> program;
    ASSERT_EQ(device().create_shader_program("void main() { gl_Position = vec4(vl_position.xyz, 1.0); }\n",
                                             "void main() { vl_frag_color = vec4(1.0); }\n", program),
              results::ok);
    device().set_fvf(0);
    ASSERT_EQ(device().set_shader_program(program.get()), results::ok);
    ASSERT_EQ(device().set_stream_source(0, buffer.get(), 0, 12), results::ok);
    EXPECT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleList, 0, 1), results::ok);
    // Starting at vertex 1 needs bytes 12 to 47, but the buffer ends after 36.
    EXPECT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleList, 1, 1), results::invalid_call);
    // A primitive count whose vertex count wraps around 32 bits.
    EXPECT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleList, 0, 0x55555556u), results::invalid_call);
    ASSERT_EQ(device().set_shader_program(nullptr), results::ok);

    // A viewport whose corner wraps around 32 bits back inside the target.
    gfx::Viewport viewport;
    // 0xFFFFFFFF + 2 wraps to 1, so a right edge computed in 32 bits would seem to lie inside the
    // target.
    viewport.x = 0xFFFFFFFFu;
    viewport.width = 2;
    viewport.height = 1;
    EXPECT_EQ(device().set_viewport(viewport), results::invalid_call);
    // A refused viewport leaves the one in force untouched.
    EXPECT_EQ(device().viewport().x, 0u);
}

TEST_F(DeviceFrame, StatesStartAtTheirDirect3DDefaults)
{
    using gfx::RenderState;
    EXPECT_EQ(device().render_state(RenderState::ZEnable), 0u);  // no automatic depth surface here
    EXPECT_EQ(device().render_state(RenderState::CullMode), static_cast<std::uint32_t>(gfx::Cull::CCW));
    EXPECT_EQ(device().render_state(RenderState::TextureFactor), 0xFFFFFFFFu);
    // States hold 32-bit words, so float states are compared by their bit pattern; 1.0f is stored
    // as 0x3F800000. The casts reach states by their Direct3D number.
    EXPECT_EQ(device().render_state(static_cast<RenderState>(37)), gfx::float_bits(1.0f));    // fog end
    EXPECT_EQ(device().render_state(static_cast<RenderState>(166)), gfx::float_bits(64.0f));  // point size max
    EXPECT_EQ(device().render_state(static_cast<RenderState>(189)), 8u);                      // CCW stencil func
    EXPECT_EQ(device().render_state(static_cast<RenderState>(190)), 0xFu);                    // colour write 1
    // Each stage starts with the coordinate set of its own number, hence 3 for stage 3.
    EXPECT_EQ(device().texture_stage_state(3, gfx::TextureStageState::TexCoordIndex), 3u);
    EXPECT_EQ(device().texture_stage_state(1, gfx::TextureStageState::ColorOp), static_cast<std::uint32_t>(gfx::TextureOp::Disable));
    EXPECT_EQ(device().sampler_state(2, gfx::SamplerState::MipFilter), 0u);
    EXPECT_EQ(device().sampler_state(2, gfx::SamplerState::MaxAnisotropy), 1u);
}

TEST_F(DeviceFrame, SceneBracketsPair)
{
    EXPECT_EQ(device().begin_scene(), results::ok);
    // The refused second begin_scene() leaves the first scene open, so the end_scene() after it
    // still succeeds and only the one after that finds nothing to close.
    EXPECT_EQ(device().begin_scene(), results::invalid_call);
    EXPECT_EQ(device().end_scene(), results::ok);
    EXPECT_EQ(device().end_scene(), results::invalid_call);
}

TEST(DeviceAdapter, ReportsRendererAndKind)
{
    const auto device = test_support::make_headless_device(4, 4);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->adapter().description.empty());
    // The expected kind is worked out from the description, so the test holds on a machine with
    // either sort of renderer.
    EXPECT_EQ(device->adapter().kind,
              gfx::is_software_renderer(device->adapter().description) ? gfx::DeviceKind::Software : gfx::DeviceKind::Hardware);
    EXPECT_EQ(device->caps().kind, device->adapter().kind);
    EXPECT_TRUE(device->caps().bump_env_map);
    EXPECT_TRUE(device->check_format(gfx::Format::V8U8, 0, gfx::ResourceType::Texture));
    // A block-compressed format can be sampled but not rendered to.
    EXPECT_FALSE(device->check_format(gfx::Format::DXT1, gfx::usage::render_target, gfx::ResourceType::Texture));

    gfx::AdapterInfo probed;
    ASSERT_EQ(gfx::probe_adapter(probed, platform::VideoDriver::Offscreen), results::ok);
    // Probing the adapter through the offscreen driver must find the same renderer as a device
    // that was really made.
    EXPECT_EQ(probed.description, device->adapter().description);
}

TEST(DeviceAdapter, SoftwareRenderersAreRecognised)
{
    EXPECT_TRUE(gfx::is_software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(gfx::is_software_renderer("Mesa softpipe"));
    EXPECT_TRUE(gfx::is_software_renderer("Software Rasterizer"));
    EXPECT_FALSE(gfx::is_software_renderer("AMD Radeon RX 6600 (radeonsi, navi23)"));
    // The word Mesa alone must not decide it, as it appears in the names of both software and
    // hardware renderers.
    EXPECT_FALSE(gfx::is_software_renderer("Mesa Intel(R) UHD Graphics 620"));
}

}  // namespace
