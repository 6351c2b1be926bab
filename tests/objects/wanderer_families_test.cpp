// Fish, birds, ghosts, god rays, sparkles and grass: facing and turning, staying in the
// rectangle, pace, fading, the rays' lean and height, sparkle size, blades on the bottom edge
// swaying in a wave, and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "family_fixture.h"
#include "objects/ds_bird_constructor.h"
#include "objects/ds_ghost_constructor.h"
#include "objects/ds_god_ray_constructor.h"
#include "objects/ds_grass_constructor.h"
#include "objects/ds_sparkle_constructor.h"

namespace {

using objects_test::FamilyTest;
using objects_test::prepared;
using objects_test::round_trip;

constexpr float kPi = std::numbers::pi_v<float>;

// The tests drive the controllers directly, without drawing: configure a constructor object, get
// its controller from prepared(), initialise sprites, then move the clock and step each sprite by
// hand.
class WandererFamilies : public FamilyTest {};

// The size factor goes in before initialise_sprite runs, so initialisation already sees it.
SpriteRecord placed(DS_ParticleSystemCtrl& d, float size_factor = 1)
{
    SpriteRecord sprite;
    sprite.size_factor = size_factor;
    d.initialise_sprite(sprite);
    return sprite;
}

// A negative half_width means drawn mirrored, so facing is right when its sign bit matches that of
// the horizontal velocity. Sign bits also tell -0 from +0, so a speed of -0 counts as leftward.
bool faces_its_way(const SpriteRecord& s) { return std::signbit(s.half_width) == std::signbit(s.velocity.x); }

TEST_F(WandererFamilies, FishAndBirdsFaceTheirWayAndStayInTheirRectangleOverALongRun)
{
    DS_FishConstructor fish;
    DS_BirdConstructor birds;
    // The cast gives both list elements one pointer type; with two different types the loop's
    // range could not be deduced.
    for (DS_FishConstructor* d0 : {&fish, static_cast<DS_FishConstructor*>(&birds)}) {
        d0->size.set_value(40);
        d0->size_factor_min = 0.5f;
        // Edges are fractions of the scene, which the bounds below multiply by W and H: for a
        // width of 1000, 0.2 and 0.8 mean x 200 to 800.
        d0->left = 0.2f;
        d0->right = 0.8f;
        d0->top = 0.1f;
        d0->bottom = 0.6f;
        auto d = prepared(*d0);
        std::vector<SpriteRecord> school;
        // Factors run from 0.5, the minimum set above, to 0.5 + 0.02 * 24 = 0.98, so small and
        // large sprites are held to bounds of their own size.
        for (int i = 0; i < 25; ++i) school.push_back(placed(*d, 0.5f + 0.02f * static_cast<float>(i)));
        // At 80 pixels a second one step covers 80 * 0.05 = 4 pixels, the distance a sprite may
        // overshoot before its turn is noticed.
        const float step = 0.05f, slack = 80 * step;  // a frame's swim past an edge
        int turns = 0;
        for (int frame = 1; frame <= 6000; ++frame) {  // five minutes of show time
            // The clock takes the absolute time, computed from the frame number so that rounding
            // does not add up over 6000 steps. It moves once per frame, before the whole school is
            // stepped.
            d->advance_clock(static_cast<float>(frame) * step);
            for (SpriteRecord& s : school) {
                const bool left_facing = std::signbit(s.half_width);
                d->advance_sprite(s);
                // Adds 1 whenever the step flipped the sign of half_width, which is how a turn
                // shows.
                turns += left_facing != std::signbit(s.half_width);
                ASSERT_TRUE(faces_its_way(s)) << "frame " << frame;
                SCOPED_TRACE(d0 == &fish ? "fish" : "birds");
                // The width needs its absolute value because its sign carries the facing; the
                // height is used as it is.
                const float hw = std::fabs(s.half_width), hh = s.half_height;
                ASSERT_GE(s.position.x, 0.2f * W - hw - slack);
                ASSERT_LE(s.position.x, 0.8f * W + hw + slack);
                ASSERT_GE(s.position.y, 0.1f * H - hh - slack);
                ASSERT_LE(s.position.y, 0.6f * H + hh + slack);
            }
        }
        EXPECT_GT(turns, 25) << "they swim across and turn";
    }
}

TEST_F(WandererFamilies, AFishTurnsOnlyOnceItHasLeftAtASide)
{
    DS_FishConstructor fish;
    fish.size.set_value(20);
    auto d = prepared(fish);
    SpriteRecord s = placed(*d);
    // These values replace the ones from initialisation so the path is known: 30 pixels a second
    // to the left is 3 pixels per 0.1 s step.
    s.velocity = {-30, 0, 0};
    s.half_width = -10;  // facing left: drawn mirrored
    s.position = {12, 400, 0};
    d->advance_clock(0.1f);  // x 9: still reaching in
    d->advance_sprite(s);
    EXPECT_EQ(s.velocity.x, -30);
    EXPECT_LT(s.half_width, 0);
    d->advance_clock(0.2f);  // x 6 ... and on until it is wholly past the edge
    d->advance_sprite(s);
    // x is 12 - 3i after step i, so it first drops below -10 at step 8, where it is -12. The cap
    // on i makes a fish that does not turn fail the checks below instead of looping for ever.
    for (int i = 3; i < 10 && s.velocity.x < 0; ++i) {
        d->advance_clock(0.1f * static_cast<float>(i));
        d->advance_sprite(s);
    }
    EXPECT_EQ(s.velocity.x, 30) << "turned right";
    EXPECT_EQ(s.half_width, 10) << "drawn unmirrored";
    EXPECT_LT(s.position.x, -10 + 0.1f);
}

TEST_F(WandererFamilies, BirdsKeepABriskPaceAndGlideDown)
{
    DS_BirdConstructor birds;  // swim 80 x 50
    auto d = prepared(birds);
    SpriteRecord s = placed(*d);
    s.position = {500, 400, 0};
    s.velocity = {-20, 10, 0};
    d->advance_clock(0);  // no time passes, no chance of a new pace
    d->advance_sprite(s);
    // A vertical speed under 0.7 * 50 = 35 is mapped from 0..35 onto 35..50 with its sign kept: 10
    // becomes 35 + 10 * 3 / 7, about 39.29.
    EXPECT_NEAR(s.velocity.y, 35 + 10 * 0.3f / 0.7f, 1e-4);
    // The slow horizontal speed is checked by range only: between 0.7 * 80 = 56 and 80, still to
    // the left.
    EXPECT_LE(s.velocity.x, -0.7f * 80);
    EXPECT_GE(s.velocity.x, -80);
    s.velocity = {70, -45, 0};  // brisk already: kept
    d->advance_sprite(s);
    EXPECT_EQ(s.velocity.x, 70);
    EXPECT_EQ(s.velocity.y, -45);
    // A slow bird at the bottom edge turns up rather than sinking on below it.
    s.position = {500, H + 1, 0};
    s.velocity = {70, 10, 0};
    d->advance_sprite(s);
    // The same 39.29 as above, but negative, since y grows downwards and the bird has to climb.
    EXPECT_NEAR(s.velocity.y, -(35 + 10 * 0.3f / 0.7f), 1e-4);
}

TEST_F(WandererFamilies, AGhostThatFadesOutReappearsElsewhereAndFadesIn)
{
    const DS_GhostConstructor defaults;
    EXPECT_EQ(defaults.swim_x, 50);
    EXPECT_EQ(defaults.swim_y, 50);
    EXPECT_FLOAT_EQ(defaults.fade_speed, 0.66f);
    EXPECT_EQ(defaults.transparency.value(), 50u);

    DS_GhostConstructor ghosts;
    ghosts.size.set_value(30);
    ghosts.alpha_factor_min = 0.1f;
    auto d = prepared(ghosts);
    SpriteRecord s = placed(*d);
    EXPECT_TRUE(faces_its_way(s));
    s.position = {500, 400, 0};
    s.velocity = {20, 0, 0};
    s.alpha_factor = 0.15f;
    s.fade_rate = -0.66f;
    d->advance_clock(0.1f);  // 0.15 - 0.066 = 0.084: below the minimum
    d->advance_sprite(s);
    // The factor is set to the minimum itself rather than left at 0.084, and the fade rate changes
    // sign.
    EXPECT_FLOAT_EQ(s.alpha_factor, 0.1f);
    EXPECT_FLOAT_EQ(s.fade_rate, 0.66f) << "fading in";
    // Swimming alone would have brought it to 500 + 20 * 0.1 = 502, so a larger distance from
    // there shows a jump.
    EXPECT_GT(std::fabs(s.position.x - 502) + std::fabs(s.position.y - 400), 1) << "somewhere else";
    EXPECT_TRUE(faces_its_way(s));
    // The top byte of the colour is the opacity: transparency 50 gives 127, and 127 * 0.1 = 12.7
    // is cut to 12.
    EXPECT_EQ(s.colour >> 24, static_cast<std::uint32_t>(127 * 0.1f));
}

TEST_F(WandererFamilies, GodRaysSpanTheSceneHeightAndLeanByTheirSlant)
{
    struct Case {
        std::uint32_t slant;
        float run;  // horizontal run per pixel down
    };
    const float ten = std::tan(10 * kPi / 180);
    // 90 is upright, and the run is the tangent of the slant's distance from 90: 80 gives -tan 10,
    // 100 gives tan 10, and 45 gives -1.
    for (const Case& c : {Case{90, 0}, Case{80, -ten}, Case{100, ten}, Case{45, -1}}) {
        DS_GodRayConstructor rays;
        rays.size.set_value(60);
        rays.slant.set_value(c.slant);
        auto d = prepared(rays);
        SpriteRecord s = placed(*d);
        EXPECT_NEAR(s.v_axis.x, c.run, 1e-5) << "slant " << c.slant;
        // The axis is not scaled to length 1. Its y stays 1, so a half height of H / 2 reaches
        // from top to bottom whatever the lean.
        EXPECT_EQ(s.v_axis.y, 1);
        EXPECT_EQ(s.half_height, H / 2);
        EXPECT_EQ(s.position.y, H / 2) << "top at 0, foot at H";
        EXPECT_EQ(s.half_width, 30);
    }
    // At 0, 180 and 360 a ray would lie flat and its tangent would have no bound, yet the lean has
    // to stay finite. The last value does not fit a signed 32-bit integer.
    for (const std::uint32_t flat : {0u, 180u, 360u, 4000000000u}) {
        DS_GodRayConstructor rays;
        rays.slant.set_value(flat);
        EXPECT_TRUE(std::isfinite(rays.lean())) << "slant " << flat;
    }
}

TEST_F(WandererFamilies, GodRaysDriftSlowlyAndBreathe)
{
    DS_GodRayConstructor rays;
    rays.fade_speed = 0.3f;
    rays.alpha_factor_min = 0.05f;
    auto d = prepared(rays);
    SpriteRecord s = placed(*d);
    for (int frame = 1; frame <= 2000; ++frame) {
        const float x = s.position.x;
        d->advance_clock(static_cast<float>(frame) * 0.05f);
        d->advance_sprite(s);
        ASSERT_LE(std::fabs(s.velocity.x), 10);
        ASSERT_GE(s.alpha_factor, 0.05f);
        ASSERT_LE(s.alpha_factor, 1.0f);
        // A ray exactly at its minimum may just have been moved elsewhere, so its jump is not
        // measured. Otherwise one step may cover at most 10 * 0.05 = 0.5 pixels, plus a little for
        // rounding.
        if (s.alpha_factor != 0.05f) {
            ASSERT_LE(std::fabs(s.position.x - x), 10 * 0.05f + 1e-3) << "frame " << frame;
        }
    }
}

TEST_F(WandererFamilies, ASparkleGrowsWithItsBrightness)
{
    struct Case {
        float alpha, half_width, half_height;
    };
    // Width and height agree at both ends but not between: at 0.5 the width is halfway, 7.5, while
    // the height is only 6.875. The middle case tells the two curves apart.
    for (const Case& c : {Case{1, 10, 10}, Case{0, 5, 5}, Case{0.5f, 7.5f, 6.875f}}) {
        DS_SparkleConstructor sparkles;
        sparkles.size.set_value(20);
        auto d = prepared(sparkles);
        SpriteRecord s = placed(*d);
        s.alpha_factor = c.alpha;
        // With no fading, the alpha set above is still the one in force when the step works out
        // the size.
        s.fade_rate = 0;
        d->advance_clock(0.1f);
        d->advance_sprite(s);
        EXPECT_FLOAT_EQ(s.half_width, c.half_width) << "alpha " << c.alpha;
        EXPECT_FLOAT_EQ(s.half_height, c.half_height) << "alpha " << c.alpha;
    }
    EXPECT_TRUE(DS_SparkleConstructor{}.author_flag);
}

TEST_F(WandererFamilies, GrassStandsOnTheBottomEdgeAndSwaysInAWave)
{
    DS_GrassConstructor grass;
    grass.sway = 10;
    grass.bottom = 0.9f;
    auto d = prepared(grass);
    std::vector<SpriteRecord> blades(40);
    int mirrored = 0;
    for (SpriteRecord& b : blades) {
        b.half_width = 4;
        b.half_height = 50;
        d->initialise_sprite(b);
        mirrored += b.u_axis.x < 0;
    }
    // Blades are mirrored at random through u_axis, not through a negative half_width. About 20 of
    // 40 are expected, and the wide limits leave room for chance.
    EXPECT_GT(mirrored, 5);
    EXPECT_LT(mirrored, 35);
    float largest = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        d->advance_clock(static_cast<float>(frame) * 0.02f);
        for (SpriteRecord& b : blades) {
            d->advance_sprite(b);
            // The foot: the middle of the bottom edge.
            ASSERT_NEAR(b.position.x + b.half_height * b.v_axis.x, b.velocity.z, 1e-3);
            // The position is the blade's centre, so it must shift as the blade leans for the foot
            // to stay put. For grass, velocity.z holds the foot's fixed x instead of a speed.
            ASSERT_NEAR(b.position.y + b.half_height * b.v_axis.y, 0.9f * H, 1e-3);
            largest = std::max(largest, std::fabs(std::atan(b.v_axis.x)) * 180 / kPi);
        }
    }
    // The 400 frames span 8 seconds, long enough for some blade to come within 0.05 degrees of the
    // full sway.
    EXPECT_NEAR(largest, 10, 0.05f);

    // Two blades of one phase half a scene apart lean opposite ways.
    SpriteRecord a = blades[0], b = blades[0];
    a.velocity = {0, 0.3f, 200};
    b.velocity = {0, 0.3f, 200 + W / 2};
    a.position.x = 200;
    b.position.x = 200 + W / 2;
    // The clock is not moved between the two steps, so the leans differ only through the foot's x:
    // half a scene shifts the wave to its opposite value.
    d->advance_sprite(a);
    d->advance_sprite(b);
    EXPECT_NEAR(a.v_axis.x, -b.v_axis.x, 1e-4);
    // Two upright blades would also pass the check for opposite leans, so a real lean is required.
    EXPECT_GT(std::fabs(a.v_axis.x), 0.01f);
}

TEST_F(WandererFamilies, RecordsRoundTripAndBirdsAndGhostsHoldAFishRecord)
{
    DS_FishConstructor fish;
    fish.swim_x = 12;
    fish.swim_y = 3;
    fish.count.set_value(7);
    EXPECT_EQ(round_trip(fish, u"DS_FishConstructor")->swim_x, 12);
    DS_BirdConstructor birds;
    birds.swim_y = 9;
    EXPECT_EQ(round_trip(birds, u"DS_BirdConstructor")->swim_y, 9);
    DS_GhostConstructor ghosts;
    ghosts.swim_x = 5;
    const auto g = round_trip(ghosts, u"DS_GhostConstructor");
    EXPECT_EQ(g->swim_x, 5);
    EXPECT_FLOAT_EQ(g->fade_speed, 0.66f);
    DS_GodRayConstructor rays;
    rays.slant.set_value(101);
    EXPECT_EQ(round_trip(rays, u"DS_GodRayConstructor")->slant.value(), 101u);
    DS_SparkleConstructor sparkles;
    sparkles.size.set_value(33);
    EXPECT_EQ(round_trip(sparkles, u"DS_SparkleConstructor")->size.value(), 33u);
    DS_GrassConstructor grass;
    grass.sway = 7;
    EXPECT_EQ(round_trip(grass, u"DS_GrassConstructor")->sway, 7);

    // A bird's own frame holds nothing: a complete fish record follows it.
    document::BufferWriter out;
    birds.write(out);
    ResourceBuffer buffer(out.bytes());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    // Reading follows the order of writing: the bird's frame, the fish's frame, then swim_x as the
    // first value of the fish's fields.
    EXPECT_EQ(in.read_frame().class_name, u"DS_BirdConstructor");
    EXPECT_EQ(in.read_frame().class_name, u"DS_FishConstructor");
    EXPECT_EQ(in.read_float(), birds.swim_x);
}

}  // namespace
