// The embedded default scene: it loads quickly and shows its pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "resources/current.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene_fixture.h"

namespace {

TEST(EmbeddedScene, EverySlideShowsAFullHdPictureAndThePlainOnesMoveUnderACamera)
{
    scene_test::Stage stage(64, 36);
    stage.load({scene::embedded_document().begin(), scene::embedded_document().end()});
    const auto& slides = stage.record().show()->slides();
    ASSERT_GE(slides.size(), 5u);
    for (const auto& slide : slides) {
        EXPECT_EQ(slide->fade_in.value(), 1u);
        EXPECT_GE(slide->display_time.value(), 10u);
        EXPECT_EQ(slide->fade_out.value(), 1u);
        ASSERT_TRUE(slide->layer);
        // The plain picture slides pan and carry objects; the special layers move by themselves.
        const bool plain = typeid(*slide->layer) == typeid(DS_2D_Light);
        if (plain) EXPECT_NE(slide->layer->camera.enabled.value(), 0);
        const auto& picture = slide->layer->full_screen_quad().picture;
        EXPECT_TRUE(picture.texture);
        EXPECT_GE(picture.width, 1920u);
        EXPECT_GE(picture.height, 1080u);
        if (plain) EXPECT_FALSE(slide->objects.empty()) << "a plain picture slide has something moving over it";
    }
}

}  // namespace

namespace {

// The embedded scene with only its slide at `index`, so that a test can play it on its own,
// with its camera still, so that the picture stands where the test looks.
std::vector<std::byte> embedded_slide(std::size_t index, bool with_objects = true)
{
    const resources::CurrentScope none(nullptr, nullptr);
    scene::SceneDocument whole = scene::load_scene_document(scene::embedded_document());
    auto& slides = whole.show->slides();
    const auto kept = slides.at(index);
    kept->layer->camera.enabled.store_without_notify(0);
    if (!with_objects) kept->descriptions.clear();
    slides.assign(1, kept);
    return scene::save_scene_document(*whole.show, *whole.resources);
}

// Mean brightness (0 .. 255) of the frame's pixels in the given picture-relative rectangle.
double mean_brightness(const gfx::PixelImage& frame, double u0, double v0, double u1, double v1)
{
    double sum = 0;
    int n = 0;
    for (auto y = static_cast<std::uint32_t>(v0 * frame.height); y < static_cast<std::uint32_t>(v1 * frame.height); ++y)
        for (auto x = static_cast<std::uint32_t>(u0 * frame.width); x < static_cast<std::uint32_t>(u1 * frame.width); ++x, ++n) {
            const gfx::Color c = frame.at(x, y);
            sum += (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3.0;
        }
    return n == 0 ? 0 : sum / n;
}

// The misty lake's sun sets behind the far ridge: its glow lights the sky, not the ridge in
// front of it, which must not show a bright shaft below the sun.
TEST(EmbeddedScene, TheSettingSunLeavesTheRidgeBelowItUnlit)
{
    scene_test::Stage stage(320, 180);
    stage.load(embedded_slide(2));
    stage.play_to(4.0);
    const gfx::PixelImage frame = stage.frame();
    const double below_sun = mean_brightness(frame, 0.30, 0.48, 0.38, 0.50);
    const double elsewhere = mean_brightness(frame, 0.60, 0.48, 0.68, 0.50);
    EXPECT_LT(below_sun - elsewhere, 5.0) << below_sun << " under the sun against " << elsewhere;
}

}  // namespace

namespace {

// The nebula's discharge glows about its arc: in every column the glow (how much bluer the
// frame is than the slide without the discharge) spreads as much above the arc's bright core
// as below it, not as a band beside it.
TEST(EmbeddedScene, TheDischargeGlowsAboutItsArc)
{
    constexpr std::uint32_t w = 960, h = 540;
    const auto frame_of = [](bool with_objects) {
        scene_test::Stage stage(w, h);
        stage.load(embedded_slide(1, with_objects));
        stage.play_to(4.0);
        return stage.frame();
    };
    const gfx::PixelImage with = frame_of(true), without = frame_of(false);
    const auto gain = [&](std::uint32_t x, std::uint32_t y) {
        return std::max(0.0, static_cast<double>(with.at(x, y) & 0xFF) - static_cast<double>(without.at(x, y) & 0xFF));
    };
    double lopsided = 0;
    int columns = 0;
    for (std::uint32_t x = w * 4 / 10; x < w * 6 / 10; x += 8) {
        std::uint32_t core = 0;
        for (std::uint32_t y = 0; y < h; ++y)
            if (gain(x, y) > gain(x, core)) core = y;
        if (gain(x, core) < 64 || core < 30 || core + 30 >= h) continue;  // no arc in this column
        double above = 0, below = 0;
        for (std::uint32_t d = 4; d <= 30; ++d) above += gain(x, core - d), below += gain(x, core + d);
        lopsided += std::abs(above - below) / std::max(1.0, above + below);
        ++columns;
    }
    ASSERT_GT(columns, 10) << "the arc crosses the middle of the screen";
    EXPECT_LT(lopsided / columns, 0.5) << "how much more of the glow lies on one side of the arc, on average";
}

}  // namespace

namespace {

// The hills' flowers grow from below the picture's bottom edge: with the camera still, each
// stem reaches the last row, so no pan of the camera can show a stem's end.
TEST(EmbeddedScene, TheFlowersStandOnTheBottomEdge)
{
    constexpr std::uint32_t w = 960, h = 540;
    scene_test::Stage stage(w, h);
    stage.load(embedded_slide(0));
    stage.play_to(4.0);
    const gfx::PixelImage frame = stage.frame();
    const auto green = [&frame](std::uint32_t x, std::uint32_t y) {
        const gfx::Color c = frame.at(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return g > r + 30 && g > b + 10;
    };
    int stems = 0;
    for (std::uint32_t x = 1; x < w; ++x) stems += green(x, h - 1) && !green(x - 1, h - 1) ? 1 : 0;
    EXPECT_EQ(stems, 3) << "stems crossing the bottom row";
}

}  // namespace
