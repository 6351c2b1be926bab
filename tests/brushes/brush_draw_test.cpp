// Brushes on a headless device: the parameter feed every brush shares, our own effects inside
// and outside their masks, and brushes that cannot draw leaving the frame alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "brushes/ds_fire_fx.h"
#include "brushes/ds_light_fx.h"
#include "brushes/ds_water_fx.h"
#include "brushes/ds_waves_fx.h"
#include "brush_fixture.h"

namespace {

using namespace brush_test;

// Writes what the feed hands the effect as a colour: "Scale" / 2 in red and green, the mask in
// blue; "MainFX" paints green.
constexpr std::string_view kProbeEffect = R"(
float2 Scale;
texture Mask;
texture Background;
technique Main { pass { AlphaBlendEnable = false;
    fragment { void main() { vl_frag_color = vec4(Scale * 0.5, texture(Mask, vl_tex[0].xy).a, 1.0); } } } }
technique MainFX { pass { AlphaBlendEnable = false;
    fragment { void main() { vl_frag_color = vec4(0.0, 1.0, 0.0, 1.0); } } } }
)";

TEST(BrushDraw, TheFeedGivesScaleMaskAndTechnique)
{
    struct Case {
        std::uint32_t size;
        std::int32_t technique_flag;
        gfx::Color inside, outside;
    };
    // A 64 x 40 picture has the aspect 1.6: "Scale" is (1.6, 1) at size 50 (1.0), halved at 100.
    const Case cases[] = {
        {50, 0, 0xFFCC80FF, 0xFFCC8000},
        {100, 0, 0xFF664000, 0xFF664000},
        {50, 2, 0xFF00FF00, 0xFF00FF00},  // any non-zero flag is "MainFX"
    };
    for (const Case& c : cases) {
        auto brush = std::make_shared<DS_LightFX>();
        brush->effect_file.store_without_notify({u"probe.fx", 1});
        brush->size.set_value(c.size);
        brush->technique_flag.set_value(c.technique_flag);
        const gfx::PixelImage frame = frame_at(brush_document(grey_picture(), brush, kProbeEffect), 0.5);
        const gfx::Color inside = c.size == 100 ? (c.inside | 0xFF) : c.inside;
        EXPECT_PIXEL_NEAR(frame, 48, 20, inside, 3) << "size " << c.size << ", flag " << c.technique_flag;
        EXPECT_PIXEL_NEAR(frame, 12, 20, c.outside, 3) << "size " << c.size << ", flag " << c.technique_flag;
    }
}

TEST(BrushDraw, TheLightBlinksInsideItsMaskOnly)
{
    auto light = std::make_shared<DS_LightFX>();
    light->intensity.set_value(100);
    const auto document = brush_document(grey_picture(), light);
    // Brush time runs at 40 per second: the blink sin(0.2 T) peaks near 0.196 s and is dark
    // near 0.589 s.
    const gfx::PixelImage lit = frame_at(document, 0.196);
    const gfx::PixelImage dark = frame_at(document, 0.589);
    EXPECT_PIXEL_NEAR(lit, 10, 20, 0xFF404040u, 2) << "outside the mask nothing changes";
    EXPECT_PIXEL_NEAR(dark, 10, 20, 0xFF404040u, 2);
    EXPECT_PIXEL_NEAR(dark, 50, 20, 0xFF404040u, 6) << "the light is off";
    EXPECT_GT(lit.at(50, 20) & 0xFF, 0x90u) << "the light is on";
}

TEST(BrushDraw, WaterBendsThePictureInsideItsMask)
{
    auto water = std::make_shared<DS_WaterFX>();
    water->refraction.set_value(400);
    water->technique_flag.set_value(1);
    const auto document = brush_document(striped_picture(), water);
    const gfx::PixelImage a = frame_at(document, 0.5), b = frame_at(document, 2.0);
    int changed_inside = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth / 2 - 2; ++x) EXPECT_EQ(a.at(x, y), b.at(x, y)) << "outside the mask at " << x << ", " << y;
        for (std::uint32_t x = kWidth / 2 + 2; x < kWidth; ++x) changed_inside += a.at(x, y) != b.at(x, y) ? 1 : 0;
    }
    EXPECT_GT(changed_inside, 100) << "the water moves";
}

TEST(BrushDraw, ABrushThatCannotDrawLeavesTheFrameAsIfItWereAbsent)
{
    // Both brushes ask for the scene drawn so far; neither may start the layer's chain.
    auto missing_effect = std::make_shared<DS_LightFX>();
    missing_effect->effect_file.store_without_notify({u"nowhere.fx", 3});
    missing_effect->technique_flag.set_value(1);
    auto missing_mask = std::make_shared<DS_LightFX>();
    missing_mask->technique_flag.set_value(1);
    const gfx::PixelImage expected = frame_at(scene_test::make_document({{striped_picture()}}), 0.5);
    EXPECT_EQ(frame_at(brush_document(striped_picture(), missing_effect), 0.5).pixels, expected.pixels) << "no effect";
    EXPECT_EQ(frame_at(brush_document(striped_picture(), missing_mask, {}, false), 0.5).pixels, expected.pixels) << "no mask";
}

}  // namespace

namespace {

TEST(BrushDraw, FlamesBurnInsideTheirAreaAndMaskOnly)
{
    // Our own fire effect and pictures, over a black picture: the area is the lower half,
    // the mask the right half, so only the lower right quarter may light up.
    auto fire = std::make_shared<DS_FireFX>();
    fire->area.corners[0].set_value({0, 20, 0});
    fire->area.corners[1].set_value({0, 40, 0});
    fire->area.corners[2].set_value({64, 20, 0});
    fire->area.corners[3].set_value({64, 40, 0});
    const auto black = scene_test::bmp_picture(kWidth, kHeight, [](std::uint32_t, std::uint32_t) { return 0u; });
    const gfx::PixelImage frame = frame_at(brush_document(black, fire), 1.5);
    int lit = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const bool bright = (frame.at(x, y) & 0xFF0000) > 0x300000;
            if (x < kWidth / 2 - 2 || y < kHeight / 2) {
                EXPECT_FALSE(bright) << x << "," << y;
            } else {
                lit += bright ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lit, 40) << "the flames show in the lower right quarter";
}

}  // namespace

namespace {

// "time" is 0.08 of the brush time, a phase in radians: at the default speed 25 the waves
// sway once every pi seconds, gently, not twice a second.
TEST(BrushDraw, WavesSwayOnceEveryPiSecondsAtTheDefaultSpeed)
{
    auto waves = std::make_shared<DS_WavesFX>();
    waves->technique_flag.set_value(1);
    waves->amplitude.set_value(400);
    scene_test::Stage stage(kWidth, kHeight);
    stage.load(brush_document(striped_picture(), waves));
    const auto at = [&stage](double t) {
        stage.play_to(t);
        return stage.frame();
    };
    const gfx::PixelImage start = at(1.0), half_second = at(1.5), sway = at(1.0 + 3.14159265);
    int moved = 0, back = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = kWidth / 2 + 2; x < kWidth; ++x) {
            moved += test_support::color_near(start.at(x, y), half_second.at(x, y), 24) ? 0 : 1;
            back += test_support::color_near(start.at(x, y), sway.at(x, y), 24) ? 0 : 1;
        }
    EXPECT_GT(moved, 40) << "half a second later the waves stand elsewhere";
    EXPECT_LT(back, 8) << "one sway later they are back";
}

TEST(BrushDraw, ABrushThatReadsTheSceneSurvivesADeviceReset)
{
    auto water = std::make_shared<DS_WaterFX>();
    water->technique_flag.set_value(1);
    water->refraction.set_value(100);
    scene_test::Stage stage(kWidth, kHeight);
    stage.load(brush_document(striped_picture(), water));
    stage.play_to(1.0);
    const gfx::PixelImage before = stage.frame();
    stage.record().release_device_objects();
    stage.device().simulate_loss();
    ASSERT_EQ(stage.device().reset(stage.device().present_parameters()), platform::results::ok)
        << "nothing may keep the layer's render targets alive";
    stage.record().restore_device_objects();
    stage.play_to(1.0);
    EXPECT_EQ(stage.frame().pixels, before.pixels);
}

}  // namespace
