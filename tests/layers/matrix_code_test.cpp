// The falling-code layer: its simulation's rules, its grid from the picture, and its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "layer_fixture.h"
#include "layers/ds_matrix_code_light.h"
#include "core/crt_random.h"
#include "core/resource_ids.h"

namespace {

using layers::MatrixRain;
using layers::MatrixRainSettings;

// Tests the rain first as a bare grid of cells, then as a layer drawn over a picture. The grid
// tests call write_glyph, step and sweep directly and read the cells back; the layer tests load a
// document into the stage and look at the grid, the quad batch or the pixels. Tests that judge
// pixels seed the random generator before loading, so that a run can be repeated.
TEST(MatrixRain, SpawnOddsFollowTheDensityBands)
{
    // Several pairs sit on both sides of a band's edge, such as 9 and 10 or 64 and 65, so a limit
    // that is off by one shows. The odds fall as the density rises.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{1, 85}, {9, 85}, {10, 60}, {19, 45}, {20, 25}, {44, 10}, {54, 7},
                                                             {55, 5}, {64, 5}, {65, 3},  {89, 2},  {90, 1},  {100, 1}};
    for (const auto& [density, odds] : cases) EXPECT_EQ(layers::spawn_odds(density), odds) << "density " << density;
}

TEST(MatrixRain, GlowCountIsOneMoreThanTheGlowingCells)
{
    const auto glowing = [](std::uint32_t glow_count) {
        MatrixRainSettings s;
        s.glow_count = glow_count;
        const MatrixRain rain(8, 8, s);
        int n = 0;
        for (std::uint32_t r = 0; r < 8; ++r)
            for (std::uint32_t c = 0; c < 8; ++c) n += (rain.cell(c, r) & MatrixRain::glowing_bit) != 0 ? 1 : 0;
        return n;
    };
    // Zero needs its own case: one less than an unsigned 0 would wrap round to a huge number of
    // picks.
    EXPECT_EQ(glowing(0), 0);
    EXPECT_EQ(glowing(1), 0);
    const int some = glowing(5);
    EXPECT_GE(some, 1);  // four picks, some may land on the same cell
    EXPECT_LE(some, 4);
}

TEST(MatrixRain, ADropFromTheTopScrollsItsColumnOneCellPerGlyph)
{
    MatrixRainSettings s;
    s.glow_count = 0;
    s.glyph_count = 9;
    MatrixRain rain(2, 6, s);
    // Row -1 stands for the space above the grid: writing there pushes the column down and puts
    // the glyph in row 0. After 5, 6 and 7 the column therefore reads 7, 6, 5 from the top.
    for (const std::uint32_t glyph : {5u, 6u, 7u}) rain.write_glyph(0, -1, glyph);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 0)), 7u);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 1)), 6u);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 2)), 5u);
    EXPECT_EQ(MatrixRain::fade_of(rain.cell(0, 0)), 0) << "a scrolled-in glyph is steady";
    // The eraser behind the drop: everything moves down, the top goes empty.
    rain.write_glyph(0, -1, 0);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 0)), 0u);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 3)), 5u);
    // Next scroll: the drop's top glyph has nothing above it any more and starts to fade
    // where it is, rather than moving on.
    rain.write_glyph(0, -1, 0);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 1)), 7u);
    EXPECT_EQ(MatrixRain::fade_of(rain.cell(0, 1)), -1);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(1, 0)), 0u) << "other columns stay";
    // A fading glyph shows dim once more, then is gone.
    int dim = 0;
    // sweep changes the grid as well as reporting it. It hands out the fading glyph at column 0,
    // row 1 once with class 0, the dim one, and then empties the cell, so sweeping twice does not
    // give the same result twice.
    rain.sweep(100, [&](std::uint32_t c, std::uint32_t r, std::uint32_t, int cls) { dim += (c == 0 && r == 1 && cls == 0) ? 1 : 0; });
    EXPECT_EQ(dim, 1);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 1)), 0u);
}

TEST(MatrixRain, WritesInPlaceAreBrightAndRowsBelowTheGridAreIgnored)
{
    MatrixRainSettings s;
    s.glow_count = 0;
    s.glyph_count = 4;
    MatrixRain rain(1, 3, s);
    rain.write_glyph(0, 1, 3);
    // Row 3 is one past the end of a three-row grid, so the write has to be dropped rather than
    // land outside the cells.
    rain.write_glyph(0, 3, 2);  // below the last row
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 1)), 3u);
    // The fade value tells a glyph's state: 1 or more is freshly written and bright, 0 is steady,
    // and a negative value is fading out.
    EXPECT_GE(MatrixRain::fade_of(rain.cell(0, 1)), 1);
    EXPECT_EQ(MatrixRain::glyph_of(rain.cell(0, 2)), 0u);
    // With room for 0 quads the callback must not run, yet the one filled cell is still counted.
    // The result can thus exceed the number of quads emitted.
    const std::uint32_t count = rain.sweep(0, [](auto...) { ADD_FAILURE() << "no room: nothing is emitted"; });
    EXPECT_EQ(count, 1u) << "cells are counted even when the batch is full";
}

TEST(MatrixRain, TinyGridsStepWithoutDividingByZero)
{
    MatrixRainSettings s;
    s.changes = 1;
    s.density = 100;
    s.drop_mode = 1;
    // A grid asked for with no cells gets one; stepping and sweeping it never leaves it.
    for (const auto& [columns, rows] : {std::pair{0u, 0u}, std::pair{1u, 1u}, std::pair{1u, 0u}}) {
        MatrixRain rain(columns, rows, s);
        ASSERT_EQ(rain.columns(), 1u);
        ASSERT_EQ(rain.rows(), 1u);
        std::uint32_t most = 0;
        // Many steps are run because a single one exercises little of the simulation on a one-cell
        // grid. The largest count is kept, since the cell may be empty after the last step.
        for (int i = 0; i < 200; ++i) {
            rain.step(false);
            most = std::max(most, rain.sweep(4, [](auto&&...) {}));
        }
        EXPECT_LE(most, 1u) << columns << " x " << rows;
    }
}

class MatrixCodeLayer : public ::testing::Test {
protected:
    scene_test::Stage stage{256, 128};
};

TEST_F(MatrixCodeLayer, GridFollowsThePictureAndGlyphSize)
{
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    stage.load(layer_test::one_slide(layer, 1024, 768, [](auto, auto) { return 0x404040u; }));
    auto& loaded = layer_test::loaded_layer<DS_MatrixCodeLight>(stage);
    // Cells of 16 pixels give 1024 / 16 = 64 columns and 768 / 16 = 48 rows, each plus one. The
    // batch has room for one quad per cell: 65 x 49 = 3185.
    EXPECT_EQ(loaded.rain().columns(), 65u);
    EXPECT_EQ(loaded.rain().rows(), 49u);
    EXPECT_EQ(loaded.batch().capacity(), 3185u);
    EXPECT_EQ(loaded.glyph_count(), 42u) << "the program's strip: 40 glyph widths high, plus 2";
    // A glyph size of 1 on this picture would need 788225 glyphs: the cells grow instead.
    loaded.glyph_size.set_value(1);
    // Larger cells bring the count under the limit while the grid still spans the picture. Without
    // the limit, size 1 would ask for 1025 x 769 cells.
    EXPECT_LE(loaded.rain().columns() * loaded.rain().rows(), DS_MatrixCodeLight::max_cells);
    EXPECT_GT(loaded.rain().settings().cell_size, 1u);
    loaded.glyph_size.set_value(0);
    EXPECT_GT(loaded.rain().settings().cell_size, 1u) << "0 counts as 1, then is clamped the same way";
    loaded.density.set_value(500);
    EXPECT_EQ(loaded.rain().settings().density, 100u);
    stage.play_to(0.5);  // and it still draws
}

TEST_F(MatrixCodeLayer, RecordsReadBackAndAVersionOneRecordKeepsTheDefaultStrip)
{
    DS_MatrixCodeLight layer;
    layer.glyph_size.set_value(12);
    layer.density.set_value(64);
    layer.background_mode.set_value(1);
    layer.colour_1.set_value(0x30FF30);
    layer.brightness.set_value(25);
    layer.glyph_image.store_without_notify({u"glyphs.png", 3});
    const auto bytes = layer_test::record_of(layer);
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    const auto read = in.read_polymorphic<DS_2D_Light>();
    ASSERT_NE(dynamic_cast<DS_MatrixCodeLight*>(read.get()), nullptr);
    EXPECT_EQ(layer_test::record_of(*read), bytes);
    EXPECT_FLOAT_EQ(dynamic_cast<DS_MatrixCodeLight&>(*read).brightness.output(), 0.75f);

    // Version 1: the same fields without the strip link.
    document::BufferWriter v1;
    document::write_frame(v1, u"DS_MatrixCodeLight", 1);
    // The values go in field order with nothing to name them: the first is the glyph size, 8, and
    // the sixth is the drop mode, 1, both checked below.
    for (std::uint32_t v : {8u, 30u, 5u, 0u, 0u, 1u, 0x00FF00u, 0xFFFFFFu, 0u}) v1.write_uint(v);
    DS_2D_Light().write(v1);
    const auto old = v1.take();
    ResourceBuffer old_buffer(old);
    DS_IOF_R<ResourceBuffer> old_stream(old_buffer);
    document::RecordReader old_in(old_stream);
    const auto old_read = old_in.read_polymorphic<DS_2D_Light>();
    auto* matrix = dynamic_cast<DS_MatrixCodeLight*>(old_read.get());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(old_in.offset(), old.size());
    EXPECT_EQ(matrix->glyph_size.value(), 8u);
    EXPECT_EQ(matrix->drop_mode.value(), 1);
    // The old record has no link for the strip, so the layer must keep the one it was constructed
    // with.
    EXPECT_EQ(matrix->glyph_image.key(), params::FileKey::authoring_resource(core::resource_ids::code_glyphs));
}

// Picture dark on the left, white on the right; glyphs white, brightness from the picture.
std::shared_ptr<DS_MatrixCodeLight> rain_over_picture()
{
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    layer->background_mode.store_without_notify(1);
    layer->glyph_size.store_without_notify(8);
    // Density 100 has spawn odds of 1, the last band of the table tested above, so the picture
    // fills with drops quickly.
    layer->density.store_without_notify(100);
    layer->drop_mode.store_without_notify(1);
    layer->colour_1.store_without_notify(0xFFFFFF);
    layer->colour_2.store_without_notify(0xFFFFFF);
    return layer;
}

TEST_F(MatrixCodeLayer, GlyphsTakeTheirBrightnessFromThePicture)
{
    // A fixed seed, set before the load, keeps the two means the same from run to run, so the
    // thresholds below cannot fail by chance.
    core::crt_srand(7);
    stage.load(layer_test::one_slide(rain_over_picture(), 256, 128, [](std::uint32_t x, auto) { return x < 128 ? 0x101010u : 0xFFFFFFu; }));
    stage.play_to(3.0);
    const gfx::PixelImage frame = stage.frame();
    const double dark = layer_test::mean_luma(frame, 0, 0, 128, 128), bright = layer_test::mean_luma(frame, 128, 0, 256, 128);
    EXPECT_GT(bright, 20.0) << "the rain shows over the bright half";
    EXPECT_LT(dark, bright * 0.5) << "and is darker over the dark half (only fresh glyphs shine there)";
}

TEST_F(MatrixCodeLayer, TheSameDocumentPlaysTheSameFrames)
{
    // The document is built once, so both plays read the same bytes.
    const auto doc = layer_test::one_slide(rain_over_picture(), 256, 128,
                                           [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y) * 0x010101u & 0xFFFFFFu; });
    const auto play = [&doc] {
        scene_test::Stage s(256, 128);
        // The seed is set again for each play. Otherwise the second would carry on from where the
        // first left the generator, and its drops would fall differently.
        core::crt_srand(3);
        s.load(doc);
        s.play_to(1.5);
        return s.frame().pixels;
    };
    const auto first = play();
    EXPECT_EQ(first, play());
}

TEST_F(MatrixCodeLayer, GlyphsKeepToTheirGridWhileTheCameraPansAndZooms)
{
    auto layer = rain_over_picture();
    layer->camera.enabled.store_without_notify(1);
    layer->camera.zoom.set_value(200);
    stage.load(layer_test::one_slide(layer, 256, 128, [](auto, auto) { return 0xFFFFFFu; }));
    stage.play_to(4.0);
    const auto& batch = layer_test::loaded_layer<DS_MatrixCodeLight>(stage).batch();
    // The loop below would pass without checking anything if the batch were empty, so a fair
    // number of quads is required first.
    ASSERT_GT(batch.size(), 10u);
    for (std::uint32_t i = 0; i < batch.size(); ++i) {
        const auto& v = batch.quad(i);
        // The picture fills the target one to one: cells of 8 pixels from the top-left corner.
        EXPECT_NEAR(std::fmod(v[0].x + 0.5f, 8.0f), 0.0f, 1e-3) << i;
        // A quad's corner sits half a pixel before its cell's edge: the cell at 24 starts at 23.5,
        // and adding 0.5 leaves no remainder after division by 8.
        EXPECT_NEAR(std::fmod(v[0].y + 0.5f, 8.0f), 0.0f, 1e-3) << i;
        EXPECT_NEAR(v[1].x - v[0].x, 8.0f, 1e-3) << i;
    }
}

}  // namespace
