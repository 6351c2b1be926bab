// A Windows saver file whose brush effect is a compiled Direct3D effect: the brush draws through
// the effect's own pixel shader, with the effect's parameters in its constants and the brush's
// mask sampled through the effect's sampler.
#include <gtest/gtest.h>

#include "brush_fixture.h"
#include "brushes/ds_light_fx.h"
#include "platform/file_io.h"
#include "platform/resources.h"
#include "resources/scene_file.h"
#include "core/resource_ids.h"
#include "support/fx_writer.h"
#include "support/headless_device.h"
#include "support/pe_writer.h"

#include <filesystem>
#include <unistd.h>

namespace {

using namespace brush_test;
using test_support::FxState;

std::uint32_t fourcc(const char (&s)[5])
{
    return static_cast<std::uint32_t>(s[0]) | s[1] << 8 | s[2] << 16 | static_cast<std::uint32_t>(s[3]) << 24;
}

// ps_2_0: the colour of constant c0 ("Colour") with the alpha of sampler s0 ("MaskSampler").
std::vector<std::uint32_t> mask_colour_shader()
{
    std::vector<std::uint32_t> t = {0xFFFF0200, 23u << 16 | 0xFFFE, fourcc("CTAB"),
                                    // size, creator, version, constants, where they are, flags, target
                                    28, 0, 0xFFFF0200, 2, 28, 0, 0,
                                    // name, register set | first register << 16, count, type, default
                                    68, 2, 1, 0, 0, 76, 3, 1, 0, 0, fourcc("Colo"), fourcc("ur\0\0"), fourcc("Mask"), fourcc("Samp"),
                                    fourcc("ler\0")};
    t.insert(t.end(), {
                          0x0200001F, 0x80000000, 0xB0030000,              // dcl t0.xy
                          0x0200001F, 0x90000000, 0xA00F0800,              // dcl_2d s0
                          0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,  // texld r0, t0, s0
                          0x02000001, 0x800F0001, 0xA0E40000,              // mov r1, c0
                          0x02000001, 0x80080001, 0x80FF0000,              // mov r1.w, r0.w
                          0x02000001, 0x800F0800, 0x80E40001,              // mov oC0, r1
                          0x0000FFFF,
                      });
    return t;
}

std::vector<std::byte> compiled_mask_effect()
{
    constexpr std::uint32_t texture2d = 7, pixel_shader = 15;
    constexpr std::uint32_t texture = 164, mag_filter = 169, min_filter = 170;  // sampler states
    constexpr std::uint32_t alpha_blend_enable = 13, src_blend = 6, dest_blend = 7, shader = 147;
    return test_support::FxWriter()
        .parameter("Colour", test_support::fx_float4(0.0f, 1.0f, 0.0f, 1.0f))
        .parameter("Mask", test_support::fx_object(texture2d, 1))
        .sampler("MaskSampler", {{texture, 0, test_support::fx_object(texture2d, 0), "Mask"},
                                 {min_filter, 0, test_support::fx_int(1), {}},
                                 {mag_filter, 0, test_support::fx_int(1), {}}})
        .object(2, mask_colour_shader())
        .pass("Main", {{shader, 0, test_support::fx_object(pixel_shader, 2), {}},
                       {alpha_blend_enable, 0, test_support::fx_int(1), {}},
                       {src_blend, 0, test_support::fx_int(5), {}},
                       {dest_blend, 0, test_support::fx_int(6), {}}})
        .finish();
}

TEST(CompiledEffectBrush, ASaversCompiledEffectDrawsTheBrushWithItsOwnShader)
{
    // The light brush names its effect by module key (common_res.dll, 76): the saver's RCDATA 76.
    auto light = std::make_shared<DS_LightFX>();
    const auto document = brush_document(grey_picture(), light);
    const auto dir = std::filesystem::temp_directory_path() / ("vistaloom-fx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "brush.scr";
    platform::write_file(path, {test_support::PeWriter()
                                    .add("DDS", core::resource_ids::embedded_document, document)
                                    .add(platform::pe_rt_rcdata, 76, compiled_mask_effect())
                                    .finish()
                                    .bytes});
    const resources::SceneFile file = resources::SceneFile::open(path);
    scene_test::Stage stage(kWidth, kHeight);
    stage.load(file.document(), 2, file.sources());
    stage.play_to(0.5);
    const gfx::PixelImage frame = stage.frame();
    std::filesystem::remove_all(dir);
    EXPECT_PIXEL_NEAR(frame, 48, 20, 0xFF00FF00u, 3) << "inside the mask: the shader's colour from the parameter";
    EXPECT_PIXEL_NEAR(frame, 12, 20, 0xFF404040u, 3) << "outside the mask: the picture";
}

}  // namespace
