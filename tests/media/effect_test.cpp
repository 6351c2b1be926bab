/*
 * Compiles effects on a headless device, draws with them and compares pixels of the resulting
 * frame and the device's states with worked-out values. Several tests share one effect, cut out of
 * the documentation and given its textures and tint by the fixture, so a change to that example
 * reaches them too. Drawing follows a fixed order: begin reports the pass count, each pass is
 * opened, drawn and ended, and end closes the run. The remaining tests cover state saving, a lost
 * device, and the messages given for effects that do not compile.
 */
#include "media/effect.h"
#include "media/image_texture.h"

#include "support/headless_device.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using gfx::argb;
using test_support::HeadlessDeviceTest;

// Cuts the effect out of docs/effects.md between two markers, so the published example is the one
// being tested. A file that cannot be opened reads as empty text, finds no marker and gives an
// empty string, just as missing markers do.
std::string docs_worked_example()
{
    std::ifstream in(test_support::data_dir() / ".." / ".." / "docs" / "effects.md");
    const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto begin = doc.find("<!-- worked-example:begin -->\n```\n");
    const auto end = doc.find("```\n<!-- worked-example:end -->");
    if (begin == std::string::npos || end == std::string::npos) return {};
    // The begin marker includes the opening code fence and is skipped; the end marker starts at
    // the closing fence, so the text keeps its last newline.
    const auto start = begin + std::strlen("<!-- worked-example:begin -->\n```\n");
    return doc.substr(start, end - start);
}

// Only a view: the string must outlive the span, which is why callers keep the text in a named
// variable.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Field order and size must agree with fvf::rhw_t, since draws with it pass sizeof(RhwVertex), 24
// bytes, as the stride.
struct RhwVertex {
    float x, y, z, rhw, u, v;
};

class EffectRender : public HeadlessDeviceTest {
protected:
    // A texture of `format` filled from 32-bit words (one per pixel), rows top to bottom.
    std::shared_ptr<gfx::Texture> texture(std::uint32_t w, std::uint32_t h, gfx::Format format, const std::vector<std::uint32_t>& pixels)
    {
        std::shared_ptr<gfx::Texture> t;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(platform::succeeded(device().create_texture(w, h, 1, 0, format, gfx::Pool::Managed, t)));
        gfx::LockedRect locked;
        EXPECT_TRUE(platform::succeeded(t->lock_rect(0, locked)));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // Rows are found through the locked pitch, which may be larger than the width
                // times the pixel size.
                auto* row = static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch);
                // A8 stores one byte per pixel and takes the low byte of the word, so 255 is
                // opaque and 0 clear. Other formats are copied as four bytes.
                if (format == gfx::Format::A8)
                    row[x] = static_cast<std::uint8_t>(pixels[y * w + x]);
                else
                    std::memcpy(row + x * 4, &pixels[y * w + x], 4);
            }
        (void)t->unlock_rect(0);
        return t;
    }

    // Draws a full-target pre-transformed quad through every pass of the selected technique.
    void draw_full_quad(media::Effect& effect)
    {
        // Pre-transformed positions have pixel centres at whole numbers, so the quad is shifted by
        // half a pixel to cover the target exactly. With a width of 32 it runs from -0.5 to 31.5,
        // and pixel 0 samples at u = 0.5 / 32.
        const float w = width - 0.5f, h = height - 0.5f;
        const RhwVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {w, -0.5f, 0, 1, 1, 0}, {-0.5f, h, 0, 1, 0, 1}, {w, h, 0, 1, 1, 1}};
        std::uint32_t passes = 0;
        // A failed ASSERT leaves only this helper; the calling test carries on to its own checks.
        ASSERT_TRUE(platform::succeeded(effect.begin(&passes, 0)));
        for (std::uint32_t i = 0; i < passes; ++i) {
            ASSERT_TRUE(platform::succeeded(effect.begin_pass(i)));
            device().set_fvf(gfx::fvf::rhw_t);
            (void)device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(RhwVertex));
            (void)effect.end_pass();
        }
        (void)effect.end();
    }

    void clear_blue() { (void)device().clear(gfx::clear::target, argb(255, 0, 0, 255), 1.0f, 0); }

    // The worked example's picture: red, green / white, black.
    std::shared_ptr<gfx::Texture> picture()
    {
        return texture(2, 2, gfx::Format::A8R8G8B8,
                       {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 255, 255, 255), argb(255, 0, 0, 0)});
    }

    // Gives null when the effect cannot be created, so callers check the pointer before using it.
    // Strength is left at the value the effect text gives it.
    std::shared_ptr<media::Effect> worked_example()
    {
        const std::string text = docs_worked_example();
        EXPECT_FALSE(text.empty()) << "worked example not found in docs/effects.md";
        std::shared_ptr<media::Effect> effect;
        std::string diagnostic;
        EXPECT_TRUE(platform::succeeded(media::Effect::create(device(), bytes_of(text), effect, &diagnostic))) << diagnostic;
        if (effect) {
            // Mask: opaque on the left, clear on the right.
            effect->set_texture("Picture", picture());
            effect->set_texture("Mask", texture(2, 1, gfx::Format::A8, {255, 0}));
            // Only red is halved: red 255 becomes 128, while green and blue pass unchanged, which
            // tells the tinted white (128, 255, 255) from an untinted one.
            const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
            effect->set_float_array("Tint", tint, 4);
        }
        return effect;
    }
};

TEST_F(EffectRender, WorkedExampleFromTheDocs)
{
    const auto effect = worked_example();
    ASSERT_NE(effect, nullptr);
    clear_blue();
    (void)device().begin_scene();
    draw_full_quad(*effect);
    (void)device().end_scene();
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 4, 4, argb(255, 128, 0, 0), 2);       // red, tinted to half
    EXPECT_PIXEL_NEAR(image, 4, 20, argb(255, 128, 255, 255), 2);  // white, tinted
    EXPECT_PIXEL_NEAR(image, 20, 4, argb(255, 0, 0, 255), 2);      // masked out: the blue clear
    EXPECT_PIXEL_NEAR(image, 28, 28, argb(255, 0, 0, 255), 2);
    // The pass's states are put back, and the device is on fixed function again.
    EXPECT_EQ(device().render_state(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device().sampler_state(0, gfx::SamplerState::AddressU), static_cast<std::uint32_t>(gfx::TextureAddress::Wrap));
}

TEST_F(EffectRender, StrengthBlendsHalfwayAndUnknownNamesAreIgnored)
{
    const auto effect = worked_example();
    ASSERT_NE(effect, nullptr);
    // Tinted red is 128 and half of it is 64; half of the blue clear is 128. Alpha comes to 0.75,
    // or 191 of 255.
    effect->set_float("Strength", 0.5f);
    effect->set_float("NoSuchParameter", 3.0f);
    effect->set_texture("NoSuchTexture", nullptr);
    effect->set_technique("NoSuchTechnique");
    // An unknown technique name leaves the current selection as it was.
    EXPECT_EQ(effect->technique(), "Main");
    clear_blue();
    (void)device().begin_scene();
    draw_full_quad(*effect);
    (void)device().end_scene();
    // Half red over half blue; alpha blends the same way: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_PIXEL_NEAR(frame(), 4, 4, argb(191, 64, 0, 128), 3);
}

TEST_F(EffectRender, AParameterUsedOnlyWithTextureCoordinatesIsSet)
{
    // Linked against a vertex stage that fed constant coordinates, "Scale" would be folded
    // away and never reach the program.
    const std::string text = R"(float2 Scale;
technique Main { pass { fragment { void main() { vl_frag_color = vec4(vl_tex[0].xy * Scale, 0.0, 1.0); } } } })";
    std::shared_ptr<media::Effect> effect;
    ASSERT_TRUE(platform::succeeded(media::Effect::create(device(), bytes_of(text), effect)));
    // Two different factors, so swapped components would show. On a target 32 pixels wide the last
    // pixel samples at 31.5 / 32 = 0.984, which gives 0.984 * 0.5 * 255 = 125.5 for red and about
    // 63 for green.
    const float scale[2] = {0.5f, 0.25f};
    effect->set_float_array("Scale", scale, 2);
    clear_blue();
    (void)device().begin_scene();
    draw_full_quad(*effect);
    (void)device().end_scene();
    // Near the bottom-right corner the coordinates are almost (1, 1).
    EXPECT_PIXEL_NEAR(frame(), width - 1, height - 1, argb(255, 126, 63, 0), 3);
}

TEST_F(EffectRender, VertexProgramPlacesVerticesWithTheCallersMatrix)
{
    const auto effect = worked_example();
    ASSERT_NE(effect, nullptr);
    effect->set_technique("Placed");
    // Pixels to clip space, y down: the left half of the target, with the whole picture.
    effect->set_matrix("WorldViewProj", core::matrix_ortho_off_center_lh(0, width, height, 0, -1, 1));
    // No rhw here: the position goes through the vertex program instead of being taken as screen
    // coordinates.
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex quad[4] = {{0, 0, 0, 0, 0}, {16, 0, 0, 1, 0}, {0, 32, 0, 0, 1}, {16, 32, 0, 1, 1}};
    clear_blue();
    (void)device().begin_scene();
    std::uint32_t passes = 0;
    (void)effect->begin(&passes, 0);
    // The result of begin is dropped, but passes starts at 0, so a begin that reports no pass
    // stops the test here.
    ASSERT_EQ(passes, 1u);
    ASSERT_TRUE(platform::succeeded(effect->begin_pass(0)));
    device().set_fvf(gfx::fvf::pt);
    (void)device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
    (void)effect->end_pass();
    (void)effect->end();
    (void)device().end_scene();
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 2, 2, argb(255, 128, 0, 0), 2);   // top-left texel, mask opaque
    EXPECT_PIXEL_NEAR(image, 10, 2, argb(255, 0, 0, 255), 2);  // mask clear on its right half
    EXPECT_PIXEL_NEAR(image, 2, 30, argb(255, 128, 255, 255), 2);
    EXPECT_PIXEL_NEAR(image, 24, 16, argb(255, 0, 0, 255), 2);  // outside the quad
}

TEST_F(EffectRender, EndPutsBackTheStatesThePassesSetUnlessToldNotToSave)
{
    using gfx::RenderState;
    using gfx::SamplerState;
    const auto effect = worked_example();
    ASSERT_NE(effect, nullptr);
    // These read the device anew at each call, so the same expressions serve inside the pass and
    // after the end.
    const auto blend = [&] { return device().render_state(RenderState::AlphaBlendEnable); };
    const auto src = [&] { return device().render_state(RenderState::SrcBlend); };
    const auto address = [&] { return device().sampler_state(0, SamplerState::AddressU); };  // Picture's stage
    const auto cull = [&] { return device().render_state(RenderState::CullMode); };
    // Starting values differ from those the pass sets (0 against 1, 2 against 5, 1 against 3), so
    // both the change and its undoing can be seen.
    device().set_render_state(RenderState::AlphaBlendEnable, 0);
    device().set_render_state(RenderState::SrcBlend, 2);       // One
    device().set_sampler_state(0, SamplerState::AddressU, 1);  // Wrap
    const std::uint32_t cull_before = cull();
    // The saving run must come first. The second run leaves the pass's values on the device, and a
    // saving run after it would put back those instead of 0, 2 and 1.
    for (const std::uint32_t flags : {0u, media::effect_begin::do_not_save_state}) {
        SCOPED_TRACE(flags);
        std::uint32_t passes = 0;
        ASSERT_TRUE(platform::succeeded(effect->begin(&passes, flags)));
        ASSERT_TRUE(platform::succeeded(effect->begin_pass(0)));
        EXPECT_EQ(blend(), 1u);
        EXPECT_EQ(src(), 5u);      // SrcAlpha
        EXPECT_EQ(address(), 3u);  // Clamp
        (void)effect->end_pass();
        (void)effect->end();
        const bool restored = flags == 0;
        EXPECT_EQ(blend(), restored ? 0u : 1u);
        EXPECT_EQ(src(), restored ? 2u : 5u);
        EXPECT_EQ(address(), restored ? 1u : 3u);
        EXPECT_EQ(cull(), cull_before);  // a state no pass sets is never touched
    }
}

TEST_F(EffectRender, LostDeviceDrawsNothingAndResetBringsItBack)
{
    const auto effect = worked_example();
    ASSERT_NE(effect, nullptr);
    {
        // A render target handed to the effect by whoever made it, who has let go of it since:
        // alive, a default-pool texture keeps the device from being reset.
        std::shared_ptr<gfx::Texture> target;
        ASSERT_TRUE(platform::succeeded(
            device().create_texture(4, 4, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target)));
        effect->set_texture("Picture", target);
    }
    // The local pointer is gone by now, so a reference still held by the effect would be what
    // keeps the target alive; this call has to drop it before the reset.
    effect->on_lost_device();
    std::uint32_t passes = 0;
    (void)effect->begin(&passes, 0);
    // Between loss and reset a pass must refuse to open, so nothing is drawn with released
    // resources.
    EXPECT_FALSE(platform::succeeded(effect->begin_pass(0)));
    (void)effect->end();
    device().simulate_loss(true);
    ASSERT_TRUE(platform::succeeded(device().reset(device().present_parameters()))) << "the effect let go of the target";
    effect->on_reset_device();
    // Picture held the released target and needs a new texture. Tint is not set again, and the 128
    // red below shows that its earlier value still holds.
    effect->set_texture("Picture", picture());
    clear_blue();
    (void)device().begin_scene();
    draw_full_quad(*effect);
    (void)device().end_scene();
    EXPECT_PIXEL_NEAR(frame(), 4, 4, argb(255, 128, 0, 0), 2);
}

TEST_F(EffectRender, BrokenEffectsGiveNoEffectAndSayWhere)
{
    // The first and third texts parse but fail as GLSL, through an undeclared name and a number
    // assigned to a vec4, so the message names the pass. The second fails in parsing and names a
    // line instead.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"technique T { pass { fragment { void main() { vl_frag_color = undefined_thing; } } } }", "technique T, pass 0"},
        {"float x;\ntechnique T {\n pass { fragment { void main() { vl_frag_color = vec4(x); } } }\n oops }", "line 4"},
        {"technique T { pass { vertex { void main() { gl_Position = 1; } } fragment { void main() {} } } }", "pass 0"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<media::Effect> effect;
        std::string diagnostic;
        EXPECT_FALSE(platform::succeeded(media::Effect::create(device(), bytes_of(c.text), effect, &diagnostic))) << c.text;
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(diagnostic.find(c.expected), std::string::npos) << diagnostic;
    }
}

TEST_F(EffectRender, VerboseRunsSayWhyAnEffectFailedOnStderr)
{
    const std::string text = "float x;\ntechnique T {\n pass { AlphaBlend = true; } }";
    for (const bool verbose : {false, true}) {
        // The last argument overwrites a value already in the environment, so the outcome does not
        // depend on how the tests were started. Both settings run in one process, so the variable
        // must take effect on a later create as well.
        setenv("VISTALOOM_VERBOSE", verbose ? "1" : "0", 1);
        std::shared_ptr<media::Effect> effect;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::succeeded(media::Effect::create(device(), bytes_of(text), effect)));
        const std::string printed = testing::internal::GetCapturedStderr();
        // Compared whole, with prefix and final newline; the quiet run must print nothing at all.
        EXPECT_EQ(printed, verbose ? "vistaloom: effect: line 3: unknown render state 'AlphaBlend'\n" : "");
    }
    // Removed again so that later tests in the same process are not left in verbose mode.
    unsetenv("VISTALOOM_VERBOSE");
}

}  // namespace
