// The flame layer: its record in both versions, the fire band's place, the heat haze over the
// finished layer, and what happens when its effect is missing or the device is reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "layers/ds_flame_light.h"
#include "scene/scene_fixture.h"
#include "resources/current.h"
#include "support/record_bytes.h"
#include "params/param_io.h"
#include "core/resource_ids.h"

namespace {

using test_support::record_of;

// Builds flame layers with chosen settings, sends them through a serialized one-slide document
// into a 64 x 40 stage, and judges the result by mesh corners, layer state or pixel differences.
// The layer that plays is a new object read from the document, so settings go in before the load
// and the played state is fetched from the stage afterwards. The record tests need no stage and
// work on bytes alone. Frames are compared with a small tolerance, mostly against a plain layer
// played to the same time.
constexpr std::uint32_t kWidth = 64, kHeight = 40;

// Vertical stripes four pixels wide: any sideways push of the picture shows.
std::vector<std::byte> striped_picture()
{
    // Columns 0 to 3 are 0xE0 in each channel and columns 4 to 7 are 0x20, so a pixel pushed onto
    // the next stripe can change by up to 192.
    return scene_test::bmp_picture(kWidth, kHeight,
                                   [](std::uint32_t x, std::uint32_t) { return (x / 4) % 2 == 0 ? 0xE0E0E0u : 0x202020u; });
}

std::shared_ptr<DS_FlameLight> flame_layer(bool fire, std::uint32_t strength)
{
    auto layer = std::make_shared<DS_FlameLight>();
    layer->fire_enabled.store_without_notify(fire ? 1 : 0);
    layer->strength.store_without_notify(strength);
    // A brisk haze, so a short run moves it well away from where it started.
    layer->distortion_speed.store_without_notify(1000);
    return layer;
}

// The layer the stage plays (read from the document, not the one it was written from).
DS_FlameLight& played_layer(scene_test::Stage& stage)
{
    // Casting to a reference throws if the record came back as another class, so a test fails here
    // instead of going on with a null layer.
    return dynamic_cast<DS_FlameLight&>(*stage.record().show()->slides().front()->layer);
}

void load(scene_test::Stage& stage, std::shared_ptr<DS_2D_Light> layer)
{
    // With both fades at zero, no transition is mixed into the frames that the tests compare.
    stage.load(
        scene_test::make_document({{.picture = striped_picture(), .fade_in = 0, .display = 60, .fade_out = 0, .layer = std::move(layer)}}));
}

gfx::PixelImage frame_of(std::shared_ptr<DS_2D_Light> layer, double time)
{
    // Each call has a stage of its own, so two frames under comparison share no clock and no layer
    // state.
    scene_test::Stage stage(kWidth, kHeight);
    load(stage, std::move(layer));
    stage.play_to(time);
    return stage.frame();
}

// The largest gap in a single colour channel over the whole image, with alpha left out: 0xE0E0E0
// against 0x202020 gives 224 - 32 = 192. The loops take their bounds from a alone, so b must be at
// least as large.
int largest_difference(const gfx::PixelImage& a, const gfx::PixelImage& b)
{
    int most = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x)
            for (int shift : {0, 8, 16})
                most = std::max(most,
                                std::abs(static_cast<int>((a.at(x, y) >> shift) & 0xFF) - static_cast<int>((b.at(x, y) >> shift) & 0xFF)));
    return most;
}

TEST(FlameLightRecord, ReadsBackWhatItWrote)
{
    DS_FlameLight layer;
    layer.fire_enabled.store_without_notify(0);
    layer.fire_offset.store_without_notify(20);
    layer.strength.store_without_notify(23);
    layer.distortion_speed.store_without_notify(4);
    layer.fire().brightness.store_without_notify(40);
    layer.fire().speed.store_without_notify(70);
    const std::vector<std::byte> bytes = record_of(layer);
    const auto read = test_support::read_polymorphic<DS_2D_Light>(bytes);
    ASSERT_NE(dynamic_cast<DS_FlameLight*>(read.get()), nullptr);
    // Writing the read layer again and comparing bytes checks all the stored fields at once,
    // without naming them.
    EXPECT_EQ(record_of(*read), bytes);
    EXPECT_EQ(dynamic_cast<DS_FlameLight&>(*read).fire().brightness.value(), 40u) << "the stored fire becomes the layer's";
}

TEST(FlameLightRecord, VersionOneCarriesTheFireSpeedAndTwoDroppedLinks)
{
    DS_FlameLight defaults;
    document::BufferWriter out;
    // The old record is laid out by hand. Its values carry no field names, so the order of these
    // writes decides which setting receives each one.
    document::write_frame(out, u"DS_FlameLight", 1);
    out.write_int(1);    // fire enabled
    out.write_int(0);    // distortion enabled
    out.write_uint(5);   // fire offset
    out.write_uint(77);  // the fire's speed
    params::write_wire(out, defaults.bump_image.key());
    params::write_wire(out, defaults.distortion_effect_file.key());
    out.write_uint(4);
    out.write_uint(23);
    out.write_uint(88);
    // The reader has to consume both links even though it drops them. Otherwise the base layer's
    // fields behind them would be read from the wrong place and hills.jpg would not come back.
    params::write_wire(out, params::FileKey{u"old_a.png", 3});
    params::write_wire(out, params::FileKey{u"old_b.png", 4});
    DS_2D_Light base;
    base.background_picture.store_without_notify({u"hills.jpg", 9});
    base.write(out);
    const auto read = test_support::read_polymorphic<DS_2D_Light>(out.take());
    auto& layer = dynamic_cast<DS_FlameLight&>(*read);
    EXPECT_EQ(layer.fire().speed.value(), 77u);
    EXPECT_EQ(layer.fire_offset.value(), 5u);
    EXPECT_EQ(layer.fire().pattern_image.key(), params::FileKey::authoring_resource(core::resource_ids::flame_layer_pattern))
        << "the old links are not the fire's";
    EXPECT_EQ(layer.background_picture.key(), (params::FileKey{u"hills.jpg", 9}));
}

// Offset 20 puts the bottom at 1.1 x 40 = 44 and the top 26 higher, at 18. The band slides without
// changing its height, and its last 4 rows fall below the picture.
TEST(FlameLight, TheFireBandCoversTheLowerPartMovedDownByItsOffset)
{
    struct Case {
        std::uint32_t offset;
        float top, bottom;
    };
    // The picture is 64 x 40: the band is 26 high, its bottom at (1 + 0.005 x offset) x 40.
    for (const Case c : {Case{0, 14.0f, 40.0f}, Case{20, 18.0f, 44.0f}}) {
        auto layer = flame_layer(true, 25);
        layer->fire_offset.store_without_notify(c.offset);
        scene_test::Stage stage(kWidth, kHeight);
        load(stage, layer);
        // The mesh is read straight after loading, with no play_to, so the band must already be in
        // place by then.
        const auto& v = played_layer(stage).fire_mesh().vertices;
        EXPECT_NEAR(v[0].y, c.top, 1e-4f);
        EXPECT_NEAR(v[1].y, c.top, 1e-4f);
        EXPECT_NEAR(v[2].y, c.bottom, 1e-4f);
        EXPECT_NEAR(v[3].x, 64.0f, 1e-4f);
        EXPECT_FLOAT_EQ(v[3].v, 0.95f);
    }
}

TEST(FlameLight, TheHazeMovesThePictureOnlyWhenItHasStrength)
{
    // The fire is off in both flame layers here, which leaves the haze as the only thing that can
    // move a pixel.
    const gfx::PixelImage plain = frame_of(std::make_shared<DS_2D_Light>(), 2.0);
    EXPECT_LE(largest_difference(frame_of(flame_layer(false, 0), 2.0), plain), 3) << "zero strength is the plain picture";
    EXPECT_GT(largest_difference(frame_of(flame_layer(false, 500), 2.0), plain), 60) << "the stripes bend";
}

TEST(FlameLight, WithoutItsDistortionEffectTheLayerDrawsStraightToTheTarget)
{
    // Strength 500 bends the stripes by more than 60 levels when the effect is there, so a frame
    // within 3 of the plain one shows that no haze was applied.
    auto layer = flame_layer(false, 500);
    layer->distortion_effect_file.store_without_notify({u"missing.fx", 1});
    scene_test::Stage stage(kWidth, kHeight);
    load(stage, layer);
    stage.play_to(2.0);
    EXPECT_EQ(played_layer(stage).distortion_enabled.value(), 0);
    EXPECT_LE(largest_difference(stage.frame(), frame_of(std::make_shared<DS_2D_Light>(), 2.0)), 3);
}

TEST(FlameLight, TheFireBurnsInItsBandAndAdvancesEvenWhenSwitchedOff)
{
    const gfx::PixelImage plain = frame_of(std::make_shared<DS_2D_Light>(), 2.0);
    // Strength 0 keeps the haze from moving the stripes, so any difference from the plain frame
    // comes from the fire.
    auto burning = flame_layer(true, 0);
    const gfx::PixelImage fire = frame_of(burning, 2.0);
    // Flames add light: above the band the picture is untouched, low in the band it is brighter.
    for (std::uint32_t x = 0; x < kWidth; ++x) EXPECT_EQ(fire.at(x, 5), plain.at(x, 5));
    int brighter = 0;
    // Row 36 lies inside the band, which runs from 14 to 40. Half of the 64 columns are light
    // stripes, where red can rise by only 31 before reaching 255; more than 32 brighter columns
    // therefore means that some light stripes gained over 20 as well.
    for (std::uint32_t x = 0; x < kWidth; ++x) brighter += ((fire.at(x, 36) >> 16) & 0xFF) > ((plain.at(x, 36) >> 16) & 0xFF) + 20 ? 1 : 0;
    EXPECT_GT(brighter, static_cast<int>(kWidth) / 2);

    scene_test::Stage stage(kWidth, kHeight);
    load(stage, flame_layer(false, 0));
    stage.play_to(2.0);
    EXPECT_LE(largest_difference(stage.frame(), plain), 3);
    EXPECT_GT(played_layer(stage).fire().brush_time(), 1.5f) << "the fire's clock runs while it is not drawn";
}

TEST(FlameLight, AResetDeviceDrawsTheSameFrame)
{
    scene_test::Stage stage(kWidth, kHeight);
    load(stage, flame_layer(true, 500));
    stage.play_to(1.0);
    const gfx::PixelImage before = stage.frame();
    // The order matters: the device objects are given up before the reset and rebuilt only after
    // it has succeeded.
    stage.record().release_device_objects();
    stage.device().simulate_loss();
    ASSERT_EQ(stage.device().reset(stage.device().present_parameters()), platform::results::ok);
    stage.record().restore_device_objects();
    // The same time again: the clocks do not move, so the frame must match.
    stage.play_to(1.0);
    EXPECT_LE(largest_difference(stage.frame(), before), 2);
}

}  // namespace
