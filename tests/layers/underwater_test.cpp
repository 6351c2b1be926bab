// The underwater layer: its record (both versions, the brush inside) and its frames.
#include <gtest/gtest.h>

#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "layer_fixture.h"
#include "layers/fake_undervater.h"
#include "support/record_bytes.h"

namespace {

TEST(UnderwaterRecords, TheBrushTravelsInsideTheLayer)
{
    FakeUndervater layer;
    layer.brush().amplitude.set_value(80);
    layer.brush().wavelength.set_value(20);
    layer.brush().speed.set_value(40);
    const auto bytes = layer_test::record_of(layer);
    const auto read = test_support::read_polymorphic<DS_2D_Light>(bytes);
    auto* under = dynamic_cast<FakeUndervater*>(read.get());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(layer_test::record_of(*read), bytes);
    EXPECT_FLOAT_EQ(under->brush().amplitude.output(), 0.01f);
    EXPECT_FLOAT_EQ(under->brush().wavelength.output(), 0.041f);
    EXPECT_EQ(under->brush().speed.value(), 40u);
}

TEST(UnderwaterRecords, AVersionOneRecordHalvesTheStoredSpeed)
{
    document::BufferWriter v1;
    document::write_frame(v1, u"FakeUndervater", 1);
    v1.write_uint(51);
    DS_2D_Light().write(v1);
    const auto read = test_support::read_polymorphic<DS_2D_Light>(v1.take());
    auto* under = dynamic_cast<FakeUndervater*>(read.get());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->brush().speed.value(), 25u);
    EXPECT_FLOAT_EQ(under->brush().amplitude.output(), 0.00625f) << "the rest keeps the brush's defaults";
}

std::uint32_t stripes(std::uint32_t x, std::uint32_t y) { return ((x / 8 + y / 8) % 2 == 0) ? 0xE0E0E0u : 0x202080u; }

int differing_pixels(const gfx::PixelImage& a, const gfx::PixelImage& b, int tolerance)
{
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const gfx::Color p = a.pixels[i], q = b.pixels[i];
        if (std::abs(layer_test::red(p) - layer_test::red(q)) > tolerance ||
            std::abs(layer_test::green(p) - layer_test::green(q)) > tolerance ||
            std::abs(layer_test::blue(p) - layer_test::blue(q)) > tolerance)
            ++n;
    }
    return n;
}

std::uint32_t gradient(std::uint32_t x, std::uint32_t y) { return (x << 16) | ((y * 2) << 8) | 0x40u; }

gfx::PixelImage frame_of(std::shared_ptr<DS_2D_Light> layer, double time, std::uint32_t (*picture)(std::uint32_t, std::uint32_t) = stripes)
{
    scene_test::Stage stage(256, 128);
    stage.load(layer_test::one_slide(std::move(layer), 256, 128, picture));
    stage.play_to(time);
    return stage.frame();
}

TEST(UnderwaterFrames, WithoutDisplacementTheSlideShowsAsItIs)
{
    auto still = std::make_shared<FakeUndervater>();
    still->brush().amplitude.store_without_notify(0);
    // The scene goes through the render-target pair once more than the plain picture does, so
    // it may move by half a texel: a smooth picture shows that as a level or two at most.
    EXPECT_EQ(differing_pixels(frame_of(still, 1.0, gradient), frame_of(std::make_shared<DS_2D_Light>(), 1.0, gradient), 2), 0);
    const gfx::PixelImage plain = frame_of(std::make_shared<DS_2D_Light>(), 1.0);
    // With the default displacement the stripes' edges wobble, and move with time.
    const gfx::PixelImage moving = frame_of(std::make_shared<FakeUndervater>(), 1.0);
    EXPECT_GT(differing_pixels(moving, plain, 24), 500);
    EXPECT_GT(differing_pixels(moving, frame_of(std::make_shared<FakeUndervater>(), 2.0), 24), 500);
    EXPECT_EQ(differing_pixels(moving, frame_of(std::make_shared<FakeUndervater>(), 1.0), 0), 0) << "the same frames twice";
}

// The brush size lays out the fine ripples: five times the size, other ripples.
TEST(UnderwaterFrames, TheRipplesFollowTheBrushSize)
{
    auto big = std::make_shared<FakeUndervater>();
    big->brush().size.store_without_notify(250);
    EXPECT_GT(differing_pixels(frame_of(big, 1.0), frame_of(std::make_shared<FakeUndervater>(), 1.0), 24), 200);
}

}  // namespace
