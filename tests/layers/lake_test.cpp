// The lake layer: its geometry from the settings, the turning ripples, the record, the mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "layer_fixture.h"
#include "layers/fake_lake_2d.h"

namespace {

// Checks the lake's meshes, reflection size, ripple matrix, records and mirrored pixels. The stage
// tests load a layer through a document and then work on the copy that the stage plays; calling
// set_value on that copy reshapes its meshes and texture at once, with no frame in between. The
// ripple and record tests use a lake without any stage.
class LakeLayer : public ::testing::Test {
protected:
    scene_test::Stage stage{256, 192};

    // The layer passed in is only the source of the document; the reference returned is to the one
    // read back from it. The default picture is flat grey because the geometry tests depend on its
    // size alone.
    FakeLake2D& load(
        std::shared_ptr<FakeLake2D> layer, std::uint32_t w, std::uint32_t h,
        std::uint32_t (*picture)(std::uint32_t, std::uint32_t) = [](std::uint32_t, std::uint32_t) { return 0x808080u; })
    {
        stage.load(layer_test::one_slide(std::move(layer), w, h, picture));
        stage.play_to(0);
        return layer_test::loaded_layer<FakeLake2D>(stage);
    }
};

TEST_F(LakeLayer, DefaultsOnA1024By768Picture)
{
    FakeLake2D& lake = load(std::make_shared<FakeLake2D>(), 1024, 768);
    const auto& mesh = lake.lake_mesh();  // top-left, bottom-left, bottom-right, ..., top-right
    // 480 of 768 rows is 0.625, which leaves a lake 288 rows high. The mirrored band is the 288
    // rows above the horizon, so it starts at row 192, and 192 / 768 = 0.25.
    EXPECT_FLOAT_EQ(mesh[0].y, 480.0f) << "the horizon";
    EXPECT_FLOAT_EQ(mesh[1].y, 768.0f);
    EXPECT_FLOAT_EQ(mesh[0].v, 0.625f) << "the horizon shows the picture just above it";
    EXPECT_FLOAT_EQ(mesh[1].v, 0.25f) << "the bottom edge shows the top of the mirrored band";
    EXPECT_FLOAT_EQ(mesh[5].ripple_u, 1.0f);
    EXPECT_EQ(lake.tint_quad()[0].colour >> 24, 63u) << "tint at the bottom edge";
    EXPECT_EQ(lake.tint_quad()[1].colour >> 24, 26u) << "and at the horizon";
    EXPECT_EQ(lake.tint_quad()[0].colour & 0xFFFFFFu, 0x008040u) << "red 0, green 128, blue 64";
    // The shore strip starts 7 pixels above the horizon with alpha 0, so its upper edge does not
    // show as a line.
    EXPECT_FLOAT_EQ(lake.shore_quad()[0].y, 473.0f);
    EXPECT_FLOAT_EQ(lake.shore_quad()[1].y, 480.0f);
    EXPECT_EQ(lake.shore_quad()[0].colour >> 24, 0u);
    ASSERT_NE(lake.reflection_texture(), nullptr);
    EXPECT_EQ(lake.reflection_texture()->width(), 256u);
    EXPECT_NE(lake.ripple_map(), nullptr) << "made from the program's noise when the document has none";
}

TEST_F(LakeLayer, SettingsReshapeTheLake)
{
    FakeLake2D& lake = load(std::make_shared<FakeLake2D>(), 1024, 768);
    lake.lake_height.set_value(0);
    EXPECT_FLOAT_EQ(lake.lake_mesh()[0].y, 384.0f) << "half the picture";
    EXPECT_FLOAT_EQ(lake.lake_mesh()[1].v, 0.0f) << "its bottom edge shows the top row";
    // Detail 0 gives 128 and detail 3 gives 128 x 8 = 1024. Doubling 31 times would not fit in 32
    // bits, so the last case checks that the side stops at its limit.
    for (const auto& [detail, side] : {std::pair{0, 128u}, std::pair{3, 1024u}, std::pair{31, FakeLake2D::max_reflection_side}}) {
        lake.reflection_detail.set_value(detail);
        ASSERT_NE(lake.reflection_texture(), nullptr);
        EXPECT_EQ(lake.reflection_texture()->width(), side) << "detail " << detail;
    }
    lake.lake_height.set_value(100);  // no lake at all: the picture alone, no division by zero
    stage.play_to(0.2);
}

TEST_F(LakeLayer, RipplesTurnWithTheLakeClock)
{
    FakeLake2D lake;
    lake.update(0);
    EXPECT_FLOAT_EQ(lake.bump_matrix()[0], 0.04f);
    EXPECT_FLOAT_EQ(lake.bump_matrix()[1], 0.0f);
    // phi = T x 4.5: a quarter turn at T = pi / 9 (speed 1: that many seconds, in steps of
    // at most 0.2 s).
    const float quarter = std::numbers::pi_v<float> / 9.0f;
    // The lake clock advances by at most 0.2 s per update, so the quarter turn at about 0.349 s
    // takes two calls. A single jump would stop at 0.2 x 4.5 = 0.9 radians.
    lake.update(0.2f);
    lake.update(quarter);
    EXPECT_NEAR(lake.bump_matrix()[0], 0.0f, 1e-5f);
    EXPECT_NEAR(lake.bump_matrix()[1], -0.04f, 1e-5f);
    EXPECT_NEAR(lake.bump_matrix()[2], 0.04f, 1e-5f);
}

TEST(LakeRecords, BothVersionsRead)
{
    FakeLake2D lake;
    lake.lake_height.set_value(40);
    lake.lake_colour.set_value(0x112233);
    lake.reserved_text = u"kept";
    const auto bytes = layer_test::record_of(lake);
    {
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        const auto read = in.read_polymorphic<DS_2D_Light>();
        auto* back = dynamic_cast<FakeLake2D*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(layer_test::record_of(*read), bytes);
        EXPECT_EQ(back->ripple_key, lake.ripple_key);
    }
    document::BufferWriter v1;
    // Version 1 holds only the ripple key, a string and a flag ahead of the base layer. The lake
    // settings are absent and must keep their defaults.
    document::write_frame(v1, u"FakeLake2D", 1);
    document::write_guid(v1, lake.ripple_key);
    v1.write_string(u"");
    v1.write_bool(false);
    DS_2D_Light().write(v1);
    const auto old = v1.take();
    ResourceBuffer buffer(old);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    const auto read = in.read_polymorphic<DS_2D_Light>();
    auto* back = dynamic_cast<FakeLake2D*>(read.get());
    ASSERT_NE(back, nullptr);
    // Ending exactly at the record's size shows that the old layout was neither cut short nor read
    // past its end.
    EXPECT_EQ(in.offset(), old.size());
    EXPECT_FLOAT_EQ(back->lake_height.output(), 0.375f);
    EXPECT_FALSE(back->reserved_flag);
}

// Red is the row and green is 255 minus the row, so a pixel tells which picture row it came from.
// This needs a picture of at most 256 rows.
std::uint32_t rows_by_height(std::uint32_t x, std::uint32_t y) { return (y << 16) | ((255 - y) << 8) | (x / 2); }

TEST_F(LakeLayer, TheLakeMirrorsTheBandAboveTheHorizon)
{
    auto layer = std::make_shared<FakeLake2D>();
    layer->lake_height.store_without_notify(0);  // the lower half
    // The tint would shift the colours below the horizon and spoil the comparison with the rows
    // above.
    layer->tint_strength.store_without_notify(0);
    load(layer, 256, 192, rows_by_height);
    stage.play_to(0.5);
    const gfx::PixelImage frame = stage.frame();
    // Row 96 + k shows picture row 96 - k; the ripples move it by a few rows at most.
    for (const std::uint32_t k : {10u, 40u, 80u}) {
        const gfx::Color above = frame.at(128, 96 - k), below = frame.at(128, 96 + k);
        // One colour level stands for one row here, so the tolerance of 12 allows the ripples 12
        // rows.
        EXPECT_NEAR(layer_test::red(below), layer_test::red(above), 12) << "k " << k;
        EXPECT_NEAR(layer_test::green(below), layer_test::green(above), 12) << "k " << k;
    }
    EXPECT_NEAR(layer_test::green(frame.at(128, 20)), 255 - 20, 2) << "the sky is the picture";
    EXPECT_NEAR(layer_test::red(frame.at(128, 20)), 20, 2);
}

}  // namespace
