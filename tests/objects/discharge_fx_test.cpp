// The glowing discharge: its paths, how the shown path morphs, its record with the two effect
// levels, and a headless frame with the program's own segment picture and glow effect.
#include <gtest/gtest.h>

#include <cmath>

#include "family_fixture.h"
#include "frame_fixture.h"
#include "objects/ds_discharge_fx_constructor.h"
#include "objects/ds_glowing_obj.h"
#include "core/crt_random.h"
#include "core/resource_ids.h"

namespace {

using objects_test::FamilyTest;
using objects_test::prepared;

// Checks an arc drawn as a chain of segments, one sprite to each, between a start and an end
// point. The sprites go through initialise_sprite first, then per_frame_hook puts path_a and
// path_b in place, advance_clock moves local time on, and advance_sprite lays each segment between
// the two paths. The paths draw on the shared crt_rand sequence, which FamilyTest seeds before its
// tests, so the number and order of draws matter as much as the shapes. The last test draws the
// arc on a 64 x 48 frame.
class DischargeFX : public FamilyTest {};

TEST_F(DischargeFX, OneSegmentGoesStraightFromStartToEnd)
{
    DS_DischargeFXConstructor d;
    // From start to end is (300, 400), which is 500 long: the middle lies at (250, 300) and the
    // unit axis along the segment is (0.6, 0.8).
    d.start.set_value({100, 100, 0});
    d.end.set_value({400, 500, 0});
    SpriteRecord segment;
    d.initialise_sprite(segment);
    d.per_frame_hook();
    d.advance_clock(0.02f);
    d.advance_sprite(segment);
    EXPECT_NEAR(segment.position.x, 250, 1e-3);
    EXPECT_NEAR(segment.position.y, 300, 1e-3);
    EXPECT_NEAR(segment.half_width, 250, 1e-3) << "half of the 500-pixel segment";
    EXPECT_NEAR(segment.u_axis.x, 0.6f, 1e-5);
    EXPECT_NEAR(segment.u_axis.y, 0.8f, 1e-5);
    EXPECT_FLOAT_EQ(segment.half_height, 25) << "the default thickness 50";
    // A lone segment is the first and the last at once, so it spans the picture from edge to edge.
    EXPECT_EQ(segment.u0, 0.0f);
    EXPECT_EQ(segment.u1, 1.0f);
}

TEST_F(DischargeFX, ThePathEndsAtTheEndAndTheShownPathMorphsHalfWayBetweenPaths)
{
    DS_DischargeFXConstructor d;
    d.count.set_value(6);
    d.start.set_value({0, 0, 0});
    d.end.set_value({600, 0, 0});
    auto copy = prepared(d);
    std::vector<SpriteRecord> segments(6);
    for (SpriteRecord& s : segments) copy->initialise_sprite(s);
    copy->per_frame_hook();  // local time 0: the paths as made, no new path yet
    EXPECT_FALSE(copy->regenerated);
    // A node holds the centre, direction and length of its segment, so half a length onward from
    // the last centre is the end of the path.
    const auto& last = copy->path_b.back();
    EXPECT_NEAR(last.position.x + last.direction.x * last.length / 2, 600, 1e-2);
    EXPECT_NEAR(last.position.y + last.direction.y * last.length / 2, 0, 1e-2);

    // advance_clock takes the show time, not a step: 0.1 here and 0.15 below bring local time to
    // 0.15 s, past the 0.1 s after which per_frame_hook makes a new path.
    copy->advance_clock(0.1f);
    for (SpriteRecord& s : segments) copy->advance_sprite(s);
    // 0.1 s at the default morph speed 5: half way from path A to path B.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& a = copy->path_a[i];
        const auto& b = copy->path_b[i];
        EXPECT_NEAR(segments[i].position.y, (a.position.y + b.position.y) / 2, 1e-3) << i;
        // Just the two ends of the chain reach the picture's outer edges; at the joins the
        // segments stop 0.195 short of either side.
        EXPECT_EQ(segments[i].u0, i == 0 ? 0.0f : 0.195f);
        EXPECT_EQ(segments[i].u1, i == 5 ? 1.0f : 0.805f);
    }
    copy->advance_clock(0.15f);
    copy->per_frame_hook();
    EXPECT_TRUE(copy->regenerated) << "more than 0.1 s since the last path";
}

// Every sprite made remakes both paths; the paths shown and the random sequence afterwards are
// those of the last remaking, however the remakings before it are paid for.
TEST_F(DischargeFX, PathsAreThoseOfTheLastSpriteMadeAndTheSequenceGoesOnAsIfAllWereMade)
{
    for (const std::uint32_t count : {1u, 2u, 37u}) {
        SCOPED_TRACE(count);
        DS_DischargeFXConstructor d;
        d.count.set_value(count);
        d.end.set_value({700, 300, 0});
        std::vector<DS_DischargeFXConstructor::PathNode> a(count), b(count);
        core::crt_srand(77);
        // The expected result, made the long way. Each pass overwrites a and b, so those of the
        // last pass remain; the draws must come in this order: the sprite's own, path A, path B.
        for (std::uint32_t i = 0; i < count; ++i) {
            (void)core::crt_rand();  // what the sprite set draws for each sprite first
            d.generate_path(a);
            d.generate_path(b);
        }
        const std::uint32_t after = core::crt_state();

        core::crt_srand(77);
        std::vector<SpriteRecord> sprites(count);
        for (SpriteRecord& s : sprites) {
            (void)core::crt_rand();
            d.initialise_sprite(s);
        }
        EXPECT_EQ(core::crt_state(), after);
        d.per_frame_hook();
        EXPECT_EQ(core::crt_state(), after) << "the paths are replayed, not drawn again";
        ASSERT_EQ(d.path_a.size(), count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The same random state runs through the same arithmetic, so the floats must be equal
            // without a tolerance.
            EXPECT_EQ(d.path_a[i].position.x, a[i].position.x) << i;
            EXPECT_EQ(d.path_b[i].position.y, b[i].position.y) << i;
            EXPECT_EQ(d.path_b[i].length, b[i].length) << i;
        }
    }
}

// The clock stands still between the two hook calls, so the lower count alone must bring new
// paths. Dropping five of the eight nodes would not do: the path would stop short of x = 800.
TEST_F(DischargeFX, ALoweredCountShortensThePathSoItStillEndsAtTheEnd)
{
    DS_DischargeFXConstructor d;
    d.count.set_value(8);
    d.end.set_value({800, 0, 0});
    std::vector<SpriteRecord> sprites(8);
    for (SpriteRecord& s : sprites) d.initialise_sprite(s);
    d.per_frame_hook();
    d.count.set_value(3);
    d.per_frame_hook();
    ASSERT_EQ(d.path_b.size(), 3u);
    const auto& last = d.path_b.back();
    EXPECT_NEAR(last.position.x + last.direction.x * last.length / 2, 800, 1e-2);
}

TEST(CrtRandom, SkippingEqualsDrawing)
{
    // Zero draws must leave the sequence where it is. 65537 is 2^16 + 1, so a count cut to 16 bits
    // would skip one number and be noticed.
    for (const std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull}) {
        core::crt_srand(12345);
        for (std::uint64_t i = 0; i < draws; ++i) (void)core::crt_rand();
        const int drawn = core::crt_rand();
        core::crt_srand(12345);
        core::crt_skip(draws);
        EXPECT_EQ(core::crt_rand(), drawn) << draws;
    }
}

TEST_F(DischargeFX, RecordHoldsTheGlowAndEffectLevels)
{
    DS_DischargeFXConstructor d;
    d.start.set_value({1, 2, 3});
    d.jitter.set_value(20);
    d.glow_colour.set_value(0x123456);
    d.glow_strength.set_value(50);
    const auto back = objects_test::round_trip(d, u"DS_DischargeFXConstructor");
    EXPECT_FLOAT_EQ(back->start.value().z, 3);
    EXPECT_FLOAT_EQ(back->jitter.output(), 0.2f);
    EXPECT_EQ(back->glow_colour.value(), 0x123456u);
    EXPECT_FLOAT_EQ(back->glow_strength.output(), 0.5f) << "strength 50 is 0.5";
    EXPECT_EQ(back->effect_file.key(), params::FileKey::authoring_resource(core::resource_ids::discharge_glow_effect));
    // Size and colour are not set above, so these two are the defaults after a trip through the
    // record.
    EXPECT_EQ(back->size.value(), 50u);
    EXPECT_EQ(back->colour.value(), 0xFFFFCCu);
}

class DischargeFXFrames : public objects_test::FrameTest {};

TEST_F(DischargeFXFrames, TheArcGlowsAlongItsPathAndTheSceneStaysElsewhere)
{
    auto d = std::make_shared<DS_DischargeFXConstructor>();
    d->start.set_value({6, 24, 0});
    d->end.set_value({58, 24, 0});
    // Without jitter the path is the level line y = 24. Its four segments are 13 pixels long each,
    // and a thickness of 12 covers about rows 18 to 30.
    d->jitter.set_value(0);
    d->count.set_value(4);
    d->size.set_value(12);
    d->colour.set_value(0xFFFFFF);
    d->glow_colour.set_value(0x00FFFF);                                                                            // yellow, 0x00BBGGRR
    d->second_image.store_without_notify(params::FileKey::authoring_resource(core::resource_ids::discharge_arc));  // the glow's shape
    // From the first flicker on, each segment shows one of the picture's two arcs (before it,
    // both at once, neither on the centre line).
    for (const double t : {0.1, 0.7}) {
        // render builds a new stage on every call, so the second time does not continue from the
        // first.
        const gfx::PixelImage frame = render({d}, {}, t);
        const gfx::Color on = objects_test::rgb(frame.at(32, 24));
        EXPECT_GT(on >> 16 & 0xFF, 0x80u) << "bright on the arc: " << test_support::Hex{on} << " at " << t << " s";
        EXPECT_GT(on >> 8 & 0xFF, 0x80u);
        bool yellow = false;
        for (std::uint32_t y = 14; y < 34; ++y) {
            const gfx::Color c = frame.at(32, y);
            // Yellow means that red and green both exceed blue by more than 24; the grey scene and
            // a white arc have equal channels and do not count.
            yellow = yellow || ((c >> 16 & 0xFF) > (c & 0xFF) + 24 && (c >> 8 & 0xFF) > (c & 0xFF) + 24);
        }
        EXPECT_TRUE(yellow) << "the glow, in its colour, about the arc";
        EXPECT_PIXEL_NEAR(frame, 32, 4, 0xFF404040u, 3) << "the scene, put back";
        EXPECT_PIXEL_NEAR(frame, 2, 44, 0xFF404040u, 3);
    }
}

}  // namespace
