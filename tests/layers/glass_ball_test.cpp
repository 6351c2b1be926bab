// The glass ball layer: its derived sizes, its record, and what the ball shows.
#include <gtest/gtest.h>

#include "document/ds_iof_r.h"
#include "layer_fixture.h"
#include "layers/ds_glass_ball_light.h"
#include "support/record_bytes.h"

namespace {

TEST(GlassBallRecords, ReadBackWhatWasWritten)
{
    DS_GlassBallLight ball;
    ball.ball_position.set_value({-40, 25});
    ball.size.set_value(70);
    ball.stand_enabled.set_value(1);
    ball.gradient_top.set_value(0x402010);
    ball.stand_image.store_without_notify({u"stand.png", 2});
    const auto bytes = layer_test::record_of(ball);
    const auto read = test_support::read_polymorphic<DS_2D_Light>(bytes);
    ASSERT_NE(dynamic_cast<DS_GlassBallLight*>(read.get()), nullptr);
    EXPECT_EQ(layer_test::record_of(*read), bytes);
}

// A picture whose red rises from left to right, with a green square in its middle.
std::uint32_t marked_ramp(std::uint32_t x, std::uint32_t y)
{
    const bool middle = x >= 112 && x < 144 && y >= 48 && y < 80;
    return middle ? 0x00FF00u : (x << 16) | 0x40u;
}

class GlassBallFrames : public ::testing::Test {
protected:
    scene_test::Stage stage{256, 128};

    DS_GlassBallLight& play(std::shared_ptr<DS_GlassBallLight> ball, double time)
    {
        ball->scroll_mode.store_without_notify(0);
        ball->highlight_a_enabled.store_without_notify(0);  // the bare glass, for the probes
        ball->highlight_b_enabled.store_without_notify(0);
        ball->gradient_top.store_without_notify(0x0000FF);     // red
        ball->gradient_bottom.store_without_notify(0xFF0000);  // blue
        stage.load(layer_test::one_slide(std::move(ball), 256, 128, marked_ramp));
        stage.play_to(time);
        return layer_test::loaded_layer<DS_GlassBallLight>(stage);
    }
};

TEST_F(GlassBallFrames, DerivedValuesAtFullSizeAndNoThickness)
{
    const DS_GlassBallLight& ball = play(std::make_shared<DS_GlassBallLight>(), 0.1);
    const auto& d = ball.derived();
    EXPECT_NEAR(d.glass_scale, (1.105f * d.qy * d.kx + 0.385f) * 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(d.glass_offset, 0.0f);
    EXPECT_FLOAT_EQ(d.wobble_scale, 0.125f);
}

TEST_F(GlassBallFrames, TheMiddleShowsTheSceneMiddleTheRimBendsOutwardsAndTheBackgroundSurrounds)
{
    DS_GlassBallLight& ball = play(std::make_shared<DS_GlassBallLight>(), 0.5);
    ASSERT_NE(ball.bump_map(), nullptr);
    const gfx::PixelImage frame = stage.frame();
    const gfx::Color middle = frame.at(128, 64);
    EXPECT_GT(layer_test::green(middle), 200) << "the picture's middle square, magnified";
    EXPECT_LT(layer_test::red(middle), 60);
    // Along the middle row, right of the square: the scene's red grows with x, and faster near
    // the rim than inside, where the glass bends the view outwards.
    const auto red_at = [&frame](std::uint32_t x) { return layer_test::red(frame.at(x, 64)); };
    // (The ball spans x 60 to 196 here: laid out by the gradient, which fills the target.)
    const int inner = red_at(168) - red_at(160);
    const int outer = red_at(192) - red_at(184);
    EXPECT_GT(inner, 0);
    EXPECT_GT(outer, inner + inner / 2);
    // Outside the ball the gradient: red at the top, blue at the bottom.
    const gfx::Color top = frame.at(4, 2), bottom = frame.at(4, 125);
    EXPECT_GT(layer_test::red(top), 200);
    EXPECT_LT(layer_test::blue(top), 60) << "(the fill position crops the gradient a little)";
    EXPECT_GT(layer_test::blue(bottom), 200);
}

TEST_F(GlassBallFrames, TheGradientCoversEveryEdgeWhileTheCameraPansAndZooms)
{
    auto ball = std::make_shared<DS_GlassBallLight>();
    ball->camera.enabled.store_without_notify(1);
    ball->camera.zoom.set_value(150);
    play(ball, 0.5);
    for (const double t : {2.0, 7.0, 12.0}) {
        stage.play_to(t);
        const gfx::PixelImage frame = stage.frame();
        for (const std::uint32_t x : {0u, 1u, 254u, 255u})
            for (const std::uint32_t y : {2u, 40u, 64u, 90u, 125u}) {
                const gfx::Color c = frame.at(x, y);
                EXPECT_GT(layer_test::red(c) + layer_test::blue(c), 150)
                    << "the gradient at (" << x << ", " << y << ") at " << t << " s: " << test_support::Hex{c};
            }
    }
}

TEST_F(GlassBallFrames, AHiddenBallShowsThePlainSlide)
{
    DS_GlassBallLight& ball = play(std::make_shared<DS_GlassBallLight>(), 0);
    ball.ball_hidden.set_value(1);  // a setting the document does not store
    EXPECT_FALSE(ball.needs_scene_input());
    stage.play_to(0.2);
    const gfx::Color middle = stage.frame().at(128, 64);
    EXPECT_GT(layer_test::green(middle), 200);
    EXPECT_NEAR(layer_test::red(stage.frame().at(200, 20)), 200, 4) << "the picture, unbent";
}

// The scroll copies replace what is under them, whatever alpha the scene carries: a picture
// drawn half transparent leaves the scene texture's alpha under 1, and a still scroll (the
// copy at the target's origin) must then show the same ball as no scroll at all.
TEST_F(GlassBallFrames, TheScrollCopiesReplaceTheTargetWithoutBlending)
{
    const auto frame_with = [this](std::int32_t scroll_mode) {
        auto ball = std::make_shared<DS_GlassBallLight>();
        ball->scroll_mode.store_without_notify(scroll_mode);
        ball->highlight_a_enabled.store_without_notify(0);
        ball->highlight_b_enabled.store_without_notify(0);
        scene_test::SlideSpec slide;
        slide.picture = scene_test::tga_picture(256, 128, [](std::uint32_t x, std::uint32_t y) { return 0x80000000u | marked_ramp(x, y); });
        slide.fade_in = slide.fade_out = 0;
        slide.display = 1000;
        slide.layer = std::move(ball);
        stage.load(scene_test::make_document({slide}));
        stage.play_to(0);
        return stage.frame();
    };
    const gfx::PixelImage still = frame_with(0), scrolled = frame_with(1);
    EXPECT_PIXEL_NEAR(scrolled, 128, 64, still.at(128, 64), 3) << "the ball's middle";
    EXPECT_PIXEL_NEAR(scrolled, 160, 64, still.at(160, 64), 3);
}

}  // namespace
