// Brush descriptions: records of every kind read back as written, and the values each kind
// derives for its effect.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "brushes/ds_fire_fx.h"
#include "brushes/ds_light_fx.h"
#include "brushes/ds_water_fx.h"
#include "brushes/ds_waves_fx.h"
#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "support/record_bytes.h"
#include "params/param_io.h"
#include "core/resource_ids.h"

namespace {

using test_support::record_of;

TEST(BrushRecords, EveryKindReadsBackWhatItWrote)
{
    auto light = std::make_unique<DS_LightFX>();
    light->intensity.set_value(57);
    light->mode.set_value(2);
    light->speed.set_value(12);
    auto water = std::make_unique<DS_WaterFX>();
    water->refraction.set_value(100);
    water->angle.set_value(95);
    water->colour.set_value(0x80C0FF);
    water->size.set_value(88);
    water->technique_flag.set_value(1);
    auto waves = std::make_unique<DS_WavesFX>();
    waves->angle.set_value(30);
    waves->reverse.set_value(1);
    waves->name = u"Waves brush";
    auto fire = std::make_unique<DS_FireFX>();
    fire->area.corners[3].set_value({640, 480, 0});
    fire->colour_a.set_value(0x40C0FF);
    fire->reserved_b.set_value(-3);
    fire->pattern_scale.set_value(50);
    for (DS_ABObj_Constructor* brush : std::initializer_list<DS_ABObj_Constructor*>{light.get(), water.get(), waves.get(), fire.get()}) {
        const std::vector<std::byte> bytes = record_of(*brush);
        const auto read = test_support::read_polymorphic<DS_ABObj_Constructor>(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), typeid(*brush));
        EXPECT_EQ(record_of(*read), bytes);
        EXPECT_EQ(record_of(*read->clone()), bytes) << "a copy writes the same record";
    }
}

TEST(BrushRecords, AVersionOneBasePartKeepsTheDefaultSize)
{
    DS_LightFX light;
    light.size.set_value(90);
    document::BufferWriter out;
    document::write_frame(out, u"DS_LightFX", 1);
    out.write_uint(40);
    out.write_int(0);
    document::write_frame(out, u"DS_FX_Constructor", 1);
    out.write_uint(40);                                // speed
    out.write_int(0);                                  // technique flag
    document::write_guid(out, light.mask_key);         // mask key
    out.write_string(u"");                             // reserved text
    out.write_bool(true);                              // reserved flag
    params::write_wire(out, light.effect_file.key());  // effect file, then no size
    document::write_frame(out, u"DS_ABObj_Constructor", 1);
    out.write_string(u"");
    const auto read = test_support::read_polymorphic<DS_ABObj_Constructor>(out.take());
    EXPECT_FLOAT_EQ(dynamic_cast<const DS_FX_Constructor&>(*read).size.output(), 1.0f);
}

TEST(BrushValues, LightBlinksByItsMode)
{
    DS_LightFX light;
    struct Case {
        std::int32_t mode;
        float time, expected;
    };
    // Mode 0: 0.4 x (sin(0.2 T) + 1) / 2; mode 1 cuts it at one half (exactly a half is off).
    const float pi = 3.14159265f;
    const Case cases[] = {{0, 0.0f, 0.2f}, {0, 2.5f * pi, 0.4f}, {0, 7.5f * pi, 0.0f},
                          {1, 0.0f, 0.0f}, {1, 2.5f * pi, 0.4f}, {1, 7.5f * pi, 0.0f}};
    for (const Case& c : cases) {
        light.mode.set_value(c.mode);
        EXPECT_NEAR(light.multiplier(c.time), c.expected, 1e-5) << "mode " << c.mode << " at " << c.time;
    }
    light.mode.set_value(2);
    float low = 1, high = 0;
    for (int i = 0; i < 2000; ++i) {
        const float m = light.multiplier(static_cast<float>(i) * 0.05f);
        low = std::min(low, m);
        high = std::max(high, m);
    }
    // Two octaves of noise reach +-1.5, so the flicker dips a little below 0 and above the
    // intensity, as the blink formula gives it.
    EXPECT_GE(low, -0.25f * 0.4f);
    EXPECT_LE(high, 1.25f * 0.4f);
    EXPECT_GT(high - low, 0.1f) << "the flicker moves";
    // The flicker is a function of the time alone: a fresh light, never sampled, agrees.
    DS_LightFX fresh;
    fresh.intensity.set_value(light.intensity.value());
    fresh.mode.set_value(2);
    for (const float t : {0.0f, 3.0f, 99.95f}) EXPECT_EQ(fresh.multiplier(t), light.multiplier(t)) << "at " << t;
}

TEST(BrushValues, DirectionsFollowTheAngles)
{
    DS_WaterFX water;
    water.angle.set_value(90);
    EXPECT_NEAR(water.direction[0], 0.0f, 1e-6);
    EXPECT_NEAR(water.direction[1], 1.0f, 1e-6);
    DS_WavesFX waves;
    waves.angle.set_value(90);
    EXPECT_NEAR(waves.direction[0], 0.0f, 1e-6);
    EXPECT_NEAR(waves.direction[1], -1.0f, 1e-6);
    EXPECT_NEAR(waves.direction_n[0], 1.0f, 1e-6) << "across the wave";
    waves.reverse.set_value(1);
    EXPECT_NEAR(waves.direction_n[1], 1.0f, 1e-6) << "reversed: along the wave";
    // A copy made from a record that stored its angle directly computes its own vectors.
    DS_WavesFX stored;
    stored.angle.store_without_notify(90);
    const auto copy = stored.clone();
    EXPECT_NEAR(dynamic_cast<const DS_WavesFX&>(*copy).direction[1], -1.0f, 1e-6);
}

}  // namespace

namespace {

TEST(BrushRecords, AVersionOneFireIsItsBasePartAlone)
{
    DS_FireFX fire;
    document::BufferWriter out;
    document::write_frame(out, u"DS_FireFX", 1);
    fire.speed.set_value(70);
    fire.DS_FX_Constructor::write(out);
    const auto read = test_support::read_polymorphic<DS_ABObj_Constructor>(out.take());
    const auto& loaded = dynamic_cast<const DS_FireFX&>(*read);
    EXPECT_EQ(loaded.speed.value(), 70u);
    EXPECT_EQ(loaded.density.value(), 100u);
    EXPECT_EQ(loaded.colour_a.value(), 0x00FFFFu);
    EXPECT_EQ(loaded.pattern_image.key(), params::FileKey::authoring_resource(core::resource_ids::fire_pattern));
}

TEST(BrushValues, TheFireGridBlendsItsAreaAndSpreadsThePatternByItsScale)
{
    DS_FireFX fire;
    fire.area.corners[0].set_value({0, 0, 0});     // u 0, v 0
    fire.area.corners[1].set_value({0, 80, 0});    // u 0, v 1
    fire.area.corners[2].set_value({160, 0, 0});   // u max, v 0
    fire.area.corners[3].set_value({160, 80, 0});  // u max, v 1
    fire.pattern_scale.set_value(50);              // 0.5: u runs to 2
    const auto grid = fire.grid_vertices();
    // Vertex 9r + c: r walks from corner 1 towards corner 3, c from corner 1 towards corner 2.
    EXPECT_FLOAT_EQ(grid[0].u, 0.0f);
    EXPECT_FLOAT_EQ(grid[80].u, 2.0f);
    EXPECT_FLOAT_EQ(grid[80].v, 1.0f);
    EXPECT_FLOAT_EQ(grid[9 * 4 + 2].x, 80.0f);
    EXPECT_FLOAT_EQ(grid[9 * 4 + 2].y, 20.0f);
    EXPECT_FLOAT_EQ(grid[9 * 4 + 2].u, 1.0f);
    EXPECT_FLOAT_EQ(grid[9 * 4 + 2].v, 0.25f);
    fire.pattern_scale.set_value(0);
    EXPECT_TRUE(std::isfinite(fire.grid_vertices()[80].u)) << "a zero scale stays finite";
}

}  // namespace
