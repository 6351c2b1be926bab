// The base layer's picture positions: fit with bars, stretch and fill, probed on real frames.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

using test_support::Hex;

constexpr gfx::Color black = 0xFF000000, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF, yellow = 0xFFFFFF00;

// 1024 x 768: quadrants red, green / blue, white, with a yellow stripe down the first 16 columns.
std::vector<std::byte> quadrant_picture()
{
    return scene_test::bmp_picture(1024, 768, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x < 16) return 0xFFFF00;
        if (y < 384) return x < 512 ? 0xFF0000 : 0x00FF00;
        return x < 512 ? 0x0000FF : 0xFFFFFF;
    });
}

struct Probe {
    std::uint32_t x, y;
    gfx::Color expected;
};

struct PositionCase {
    const char* name;
    std::int32_t mode;
    std::vector<Probe> probes;
};

class PicturePosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PicturePosition, PlacesA1024x768PictureIn1280x1024)
{
    scene_test::Stage stage(1280, 1024);
    stage.load(scene_test::make_document({{quadrant_picture()}}), GetParam().mode);
    stage.play_to(2.0);
    const gfx::PixelImage image = stage.frame();
    for (const Probe& p : GetParam().probes) EXPECT_PIXEL_NEAR(image, p.x, p.y, p.expected, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PicturePosition,
    ::testing::Values(
        // Fit: the picture is 1280 x 960 at top 32, with 32-pixel black bars above and below;
        // the rows on either side of each bar edge are probed.
        PositionCase{"fit",
                     1,
                     {{640, 1, black},
                      {640, 31, black},
                      {320, 32, red},
                      {960, 34, green},
                      {320, 991, blue},
                      {960, 989, white},
                      {640, 992, black},
                      {640, 1022, black},
                      {5, 500, yellow}}},
        // Stretch: x by 1.25, y by 1024 / 960: the whole target, the yellow stripe 20 pixels wide.
        PositionCase{
            "stretch", 0, {{320, 2, red}, {960, 2, green}, {320, 1021, blue}, {960, 1021, white}, {10, 500, yellow}, {30, 200, red}}},
        // Fill: both by 1024 / 960, so the sides are cut and the yellow stripe is gone.
        PositionCase{"fill", 2, {{2, 2, red}, {1277, 2, green}, {2, 1021, blue}, {1277, 1021, white}, {10, 500, red}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PicturePosition, SameAspectLooksTheSameInEveryMode)
{
    const auto picture = scene_test::bmp_picture(64, 48, [](std::uint32_t x, std::uint32_t) { return x < 32 ? 0xFF0000u : 0x0000FFu; });
    std::vector<gfx::PixelImage> frames;
    for (std::int32_t mode : {0, 1, 2}) {
        scene_test::Stage stage(128, 96);
        stage.load(scene_test::make_document({{picture}}), mode);
        stage.play_to(1.0);
        frames.push_back(stage.frame());
    }
    for (std::uint32_t x : {0u, 60u, 68u, 127u})
        for (std::uint32_t y : {1u, 48u, 94u}) {
            EXPECT_PIXEL_NEAR(frames[0], x, y, frames[1].at(x, y), 2);
            EXPECT_PIXEL_NEAR(frames[2], x, y, frames[1].at(x, y), 2);
        }
    EXPECT_PIXEL_NEAR(frames[1], 0, 1, red, 8);
    EXPECT_PIXEL_NEAR(frames[1], 127, 94, blue, 8);
}

// Two monitors of different shapes draw one after the other, each with its own copy of the
// document: the process-wide view must be each layer's own when it draws, not the one the other
// monitor's layer left behind.
TEST(PicturePosition, MonitorsOfDifferentShapesEachKeepTheirOwnView)
{
    const auto square = scene_test::bmp_picture(64, 64, [](std::uint32_t, std::uint32_t) { return 0xFF0000u; });
    const auto document = scene_test::make_document({{.picture = square, .fade_in = 0}});
    scene_test::Stage wide(200, 100), tall(100, 200);
    wide.load(document, 1);
    tall.load(document, 1);
    for (double t : {0.5, 1.0, 1.5}) {
        wide.play_to(t);
        tall.play_to(t);
    }
    wide.play_to(2.0);
    // Fit: the wide monitor has bars left and right, the tall one above and below.
    const gfx::PixelImage w = wide.frame();
    EXPECT_PIXEL_NEAR(w, 20, 50, black, 8);
    EXPECT_PIXEL_NEAR(w, 100, 5, red, 8);
    EXPECT_PIXEL_NEAR(w, 100, 95, red, 8);
    EXPECT_PIXEL_NEAR(w, 180, 50, black, 8);
    tall.play_to(2.0);
    const gfx::PixelImage t = tall.frame();
    EXPECT_PIXEL_NEAR(t, 50, 20, black, 8);
    EXPECT_PIXEL_NEAR(t, 5, 100, red, 8);
    EXPECT_PIXEL_NEAR(t, 95, 100, red, 8);
    EXPECT_PIXEL_NEAR(t, 50, 180, black, 8);
}

}  // namespace
