// The water-ring layer: grid sizes, the spiral strip, the waves of a drop, and its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "layer_fixture.h"
#include "layers/ds_water_ring_light.h"
#include "core/crt_random.h"

namespace {

using layers::WaterSurface;

// A density or stretch of 0 means the default grid. The rows follow from the columns times the
// aspect: 128 x 0.75 gives 96. Density 100 doubles both sides, while stretch 100 doubles the rows
// alone: 128 x 0.5625 is 72, and the table expects 144. Requests that grow too large come back
// smaller, with clamped set.
TEST(WaterSurface, GridFollowsAspectDensityAndStretchAndStaysAddressable)
{
    struct Case {
        float aspect;
        std::uint32_t density, stretch, columns, rows;
        bool clamped;
    };
    const Case cases[] = {
        {0.75f, 0, 0, 128, 96, false},     // 4:3, defaults: 12288 vertices
        {0.75f, 100, 0, 256, 192, false},  // twice as dense
        {0.5625f, 0, 100, 128, 144, false},
        {0.75f, 1000, 0, 0, 0, true},  // 1408 x 1056 asked
        {50.0f, 0, 0, 0, 0, true},     // a tall strip of a picture
        {0.75f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, true},
    };
    for (const Case& c : cases) {
        const layers::WaterGrid g = WaterSurface::grid_for(c.aspect, c.density, c.stretch);
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " density " << c.density << " stretch " << c.stretch);
        EXPECT_EQ(g.clamped, c.clamped);
        if (!c.clamped) {
            EXPECT_EQ(g.columns, c.columns);
            EXPECT_EQ(g.rows, c.rows);
        }
        // The strip stores vertex numbers in 16 bits, so the vertex count has to stay bounded
        // whatever density, stretch or aspect was asked for.
        EXPECT_LE(g.columns * g.rows, WaterSurface::max_vertices);
        EXPECT_GE(g.columns, WaterSurface::min_side);
        EXPECT_GE(g.rows, WaterSurface::min_side);
        EXPECT_EQ(g.columns % 2, 0u);
        EXPECT_EQ(g.rows % 2, 0u);
    }
}

TEST(WaterSurface, StripSpiralsOverEveryVertexFromTheOuterRing)
{
    for (const auto& [nc, nr] : {std::pair{4u, 4u}, std::pair{6u, 4u}, std::pair{4u, 8u}, std::pair{128u, 96u}}) {
        WaterSurface s;
        s.size(static_cast<float>(nr) / static_cast<float>(nc), {nc, nr, false});
        const auto& strip = s.strip();
        // The strip has two entries per vertex, so vertices repeat: 4 x 4 gives 32 entries for 16
        // vertices. The set below drops the repeats before counting.
        ASSERT_EQ(strip.size(), 2u * nc * nr);
        const std::set<std::uint16_t> seen(strip.begin(), strip.end());
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(nc) * nr) << nc << " x " << nr << ": every vertex is in the strip";
        // Consecutive strip entries are grid neighbours (no long slivers across the water).
        for (std::size_t i = 1; i < strip.size(); ++i) {
            // Vertices are numbered row by row, so the quotient by the column count is the row and
            // the remainder the column: in a 4-column grid vertex 6 is row 1, column 2.
            const int r0 = strip[i - 1] / static_cast<int>(nc), c0 = strip[i - 1] % static_cast<int>(nc);
            const int r1 = strip[i] / static_cast<int>(nc), c1 = strip[i] % static_cast<int>(nc);
            EXPECT_LE(std::abs(r0 - r1) + std::abs(c0 - c1), 3) << "at " << i;
        }
    }
    WaterSurface s;
    s.size(1.0f, {4, 4, false});
    // The first leg zigzags between rows 0 and 1, column by column from the left: 0 is above 4, 1
    // above 5, and so on.
    const std::vector<std::uint16_t> top_leg{0, 4, 1, 5, 2, 6, 3, 7};
    EXPECT_EQ(std::vector<std::uint16_t>(s.strip().begin(), s.strip().begin() + 8), top_leg);
}

// Distance from (cx, cy) of the vertex with the largest |height| in row cy.
int ring_radius(const WaterSurface& s, std::uint32_t cx, std::uint32_t cy)
{
    // A flat row leaves this at 0. The comparison is strict, so between equal peaks on both sides
    // of the centre the left one counts, at the same distance if the ring is symmetric.
    int best = 0;
    float peak = 0;
    for (std::uint32_t c = 0; c < s.columns(); ++c) {
        if (std::fabs(s.height(c, cy)) > peak) {
            peak = std::fabs(s.height(c, cy));
            best = std::abs(static_cast<int>(c) - static_cast<int>(cx));
        }
    }
    return best;
}

// The ring is measured after 1, 6 and 11 steps along the drop's own row, and its radius has to
// grow both times. Heights are read as (column, row).
TEST(WaterSurface, ADropRaisesARingThatSpreadsAndTheBorderStaysStill)
{
    WaterSurface s;
    s.size(1.0f, {96, 96, false});
    s.drop_at(48, 48);
    s.step();
    EXPECT_LT(s.height(48, 48), 0.0f) << "the drop pushes the water down";
    const int early = ring_radius(s, 48, 48);
    for (int i = 0; i < 5; ++i) s.step();
    const int later = ring_radius(s, 48, 48);
    for (int i = 0; i < 5; ++i) s.step();
    const int latest = ring_radius(s, 48, 48);
    EXPECT_LT(early, later);
    EXPECT_LT(later, latest);
    // After eleven steps the top row, the left column and the bottom row must hold exactly zero,
    // not just a small height.
    for (std::uint32_t i = 0; i < 96; ++i) {
        EXPECT_EQ(s.height(i, 0), 0.0f);
        EXPECT_EQ(s.height(0, i), 0.0f);
        EXPECT_EQ(s.height(i, 95), 0.0f);
    }
    // Drops on the border or outside are ignored rather than written out of bounds.
    s.drop_at(0, 5);
    s.drop_at(95, 95);
    s.drop_at(500, 500);
}

TEST(WaterSurface, FlatWaterMapsThePictureNearlyOneToOne)
{
    WaterSurface s;
    s.size(0.75f, {128, 96, false});
    s.fill_mesh();
    const auto& mesh = s.mesh();
    const layers::WaterVertex& corner = mesh.front();
    // The mesh is stored row by row: row 48 of 96 and column 64 of 128, the middle of the water,
    // is index 6208.
    const layers::WaterVertex& centre = mesh[48 * 128 + 64];
    EXPECT_NEAR(corner.u, 0.0f, 0.02f);
    EXPECT_NEAR(corner.v, 0.0f, 0.02f);
    EXPECT_NEAR(centre.u, 0.5f, 0.01f);
    EXPECT_NEAR(centre.v, 0.5f, 0.01f);
    EXPECT_NEAR(centre.ny, 1.0f, 1e-6f);
}

TEST(WaterRingRecords, BothVersionsRead)
{
    DS_WaterRingLight layer;
    layer.grid_density.set_value(40);
    layer.damping.set_value(70);
    layer.drop_rate.set_value(60);
    layer.through_scene.set_value(1);
    const auto bytes = layer_test::record_of(layer);
    {
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        const auto read = in.read_polymorphic<DS_2D_Light>();
        ASSERT_NE(dynamic_cast<DS_WaterRingLight*>(read.get()), nullptr);
        EXPECT_EQ(layer_test::record_of(*read), bytes);
        EXPECT_FLOAT_EQ(dynamic_cast<DS_WaterRingLight&>(*read).drop_rate.output(), 1.0f);
    }
    document::BufferWriter v1;
    document::write_frame(v1, u"DS_WaterRingLight", 1);
    // Version 1 holds a single integer before the base layer's record; it comes back as
    // through_scene.
    v1.write_int(1);
    DS_2D_Light().write(v1);
    const auto old = v1.take();
    ResourceBuffer buffer(old);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    const auto read = in.read_polymorphic<DS_2D_Light>();
    auto* water = dynamic_cast<DS_WaterRingLight*>(read.get());
    ASSERT_NE(water, nullptr);
    // Stopping exactly at the end shows that the version 1 path read neither too little nor too
    // much, so a record after it would still line up.
    EXPECT_EQ(in.offset(), old.size());
    EXPECT_EQ(water->through_scene.value(), 1);
    EXPECT_EQ(water->drop_strength.value(), 50u);
}

TEST(WaterRingLayer, DampingFollowsItsSetting)
{
    DS_WaterRingLight layer;
    // The setting runs along two slopes that meet at 50, where the damping is 0.99. Below it the
    // line starts at 0.9, so 49 gives 0.9 + 49 x 0.0018 = 0.9882; above it 100 reaches 0.999, a
    // much gentler rise.
    for (const auto& [value, damping] : {std::pair{49u, 0.9882f}, std::pair{50u, 0.99f}, std::pair{100u, 0.999f}, std::pair{0u, 0.9f}}) {
        layer.damping.set_value(value);
        EXPECT_NEAR(layer.surface().damping, damping, 1e-6f) << value;
    }
}

// Red runs from 0 to 255 over the 320 columns and green over the 180 rows, so a small shift of the
// picture changes each channel by little.
std::uint32_t smooth_picture(std::uint32_t x, std::uint32_t y) { return ((x * 255 / 319) << 16) | ((y * 255 / 179) << 8) | 0x60u; }

class WaterRingFrames : public ::testing::Test {
protected:
    // A still pool: no drops by time, and the drop that sizing lets fall taken back.
    DS_WaterRingLight& still_pool(scene_test::Stage& stage)
    {
        auto layer = std::make_shared<DS_WaterRingLight>();
        layer->drop_rate.store_without_notify(0);
        stage.load(layer_test::one_slide(layer, 320, 180, smooth_picture), 1);
        stage.play_to(0);
        auto& water = layer_test::loaded_layer<DS_WaterRingLight>(stage);
        // Sizing the surface again with the same grid levels the water. It comes after the first
        // frame because the loaded layer's own columns and rows are needed here.
        water.surface().size(180.0f / 320.0f, {water.surface().columns(), water.surface().rows(), false});
        return water;
    }

    gfx::PixelImage plain_frame()
    {
        scene_test::Stage plain(320, 180);
        plain.load(layer_test::one_slide(std::make_shared<DS_2D_Light>(), 320, 180, smooth_picture), 1);
        plain.play_to(0.5);
        return plain.frame();
    }

    // Worst difference of a single channel over the rectangle, whose x1 and y1 are exclusive; an
    // empty rectangle gives 0.
    static int max_difference(const gfx::PixelImage& a, const gfx::PixelImage& b, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                              std::uint32_t y1)
    {
        int worst = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                worst = std::max({worst, std::abs(layer_test::red(a.at(x, y)) - layer_test::red(b.at(x, y))),
                                  std::abs(layer_test::green(a.at(x, y)) - layer_test::green(b.at(x, y))),
                                  std::abs(layer_test::blue(a.at(x, y)) - layer_test::blue(b.at(x, y)))});
        return worst;
    }
};

TEST_F(WaterRingFrames, StillWaterShowsThePlainPicture)
{
    scene_test::Stage stage(320, 180);
    still_pool(stage);
    stage.play_to(0.5);
    // Away from the light's broad highlight (it lands towards the top-left corner), the
    // picture shows as it is, but for the slight zoom of looking through the water.
    EXPECT_LE(max_difference(stage.frame(), plain_frame(), 160, 90, 316, 176), 6);
}

TEST_F(WaterRingFrames, ADropRaisesARingThatGrows)
{
    scene_test::Stage stage(320, 180);
    DS_WaterRingLight& water = still_pool(stage);
    water.surface().drop_at(water.surface().columns() / 2, water.surface().rows() / 2);
    const gfx::PixelImage plain = plain_frame();
    // How far from the centre the frame differs from the plain picture, along the middle row.
    const auto reach = [&plain](const gfx::PixelImage& frame) {
        int far = 0;
        // Starting at the centre column, each probe is one pixel wide and covers rows 89 and 90,
        // the two middle ones of 180. The last column that differs by more than 6 wins, so gaps
        // inside the ring don't matter.
        for (std::uint32_t x = 160; x < 316; ++x)
            if (max_difference(frame, plain, x, 89, x + 1, 91) > 6) far = static_cast<int>(x) - 160;
        return far;
    };
    stage.play_to(0.1);
    const int early = reach(stage.frame());
    stage.play_to(0.5);
    const int later = reach(stage.frame());
    EXPECT_GT(early, 0) << "the drop shows";
    EXPECT_LT(early, 60);
    EXPECT_GT(later, early) << "and its ring spreads";
    EXPECT_LE(max_difference(stage.frame(), plain, 4, 140, 40, 176), 6) << "the far corner is still";
}

TEST_F(WaterRingFrames, TheSameDocumentPlaysTheSameFrames)
{
    auto layer = std::make_shared<DS_WaterRingLight>();
    layer->drop_rate.store_without_notify(600);
    const auto doc = layer_test::one_slide(layer, 320, 180, smooth_picture);
    const auto play = [&doc] {
        scene_test::Stage s(320, 180);
        // The generator's state is shared by the whole program, so each run seeds it anew, before
        // loading, or the second would go on from where the first stopped.
        core::crt_srand(11);
        s.load(doc);
        s.play_to(1.0);
        return s.frame().pixels;
    };
    const auto first = play();
    EXPECT_EQ(first, play());
}

}  // namespace
