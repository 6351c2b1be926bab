// Flow, rain and fog: how their sprites move, wrap, bounce, fade and turn, and their records.
#include <gtest/gtest.h>

#include <cmath>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "family_fixture.h"
#include "objects/ds_fog_constructor.h"
#include "objects/ds_rain_constructor.h"
#include "support/record_bytes.h"

namespace {

using objects_test::FamilyTest;
using objects_test::prepared;

class StreamFamilies : public FamilyTest {};

// A sprite of size factor `s` at (x, y), made as the set makes it and placed by the family.
SpriteRecord placed(DS_ParticleSystemCtrl& d, float s = 1)
{
    SpriteRecord sprite;
    // Set before the sprite is placed, so that whatever the family works out while placing it uses
    // this factor.
    sprite.size_factor = s;
    d.initialise_sprite(sprite);
    return sprite;
}

TEST_F(StreamFamilies, FlowMovesAlongItsDirectionInProportionToTheSizeFactor)
{
    struct Case {
        std::uint32_t direction;
        float size_factor;
        float dx, dy;  // pixels in 0.1 s of local time
    };
    // Directions are degrees counter-clockwise from the right, and y grows downwards, so 90 moves
    // the sprite by -10. The distance is speed * time * size factor: 100 * 0.1 * 0.5 = 5.
    for (const Case& c : {Case{0, 1, 10, 0}, Case{0, 0.5f, 5, 0}, Case{90, 1, 0, -10}, Case{180, 1, -10, 0}, Case{270, 1, 0, 10}}) {
        DS_FlowConstructor flow;
        flow.speed = 100;
        flow.direction.set_value(c.direction);
        auto d = prepared(flow);
        SpriteRecord sprite = placed(*d, c.size_factor);
        // Replaces the place the family chose, so that the movement can be measured from a known
        // point far from the edges.
        sprite.position = {500, 400, 0};
        d->advance_clock(0.1f);
        d->advance_sprite(sprite);
        EXPECT_NEAR(sprite.position.x - 500, c.dx, 1e-3) << "direction " << c.direction;
        EXPECT_NEAR(sprite.position.y - 400, c.dy, 1e-3) << "direction " << c.direction;
    }
    DS_RainConstructor rain;
    auto drops = prepared(rain);
    SpriteRecord drop = placed(*drops);
    drop.position = {500, 100, 0};
    drops->advance_clock(0.1f);
    drops->advance_sprite(drop);
    // 2000 * 0.1 s gives 200 pixels times the factor, which is read back from the drop itself.
    EXPECT_NEAR(drop.position.y, 100 + 200 * drop.size_factor, 1e-2) << "rain falls at 2000 x s pixels a second";
}

TEST_F(StreamFamilies, AFlowOverTheWholeSceneWrapsAndANarrowerOneBounces)
{
    DS_FlowConstructor flow;
    flow.speed = 100;
    flow.size.set_value(20);  // half extents 10 x 10 (no image: aspect 1)
    flow.direction.set_value(270);
    auto d = prepared(flow);
    SpriteRecord sprite = placed(*d);
    sprite.position = {500, H + 8, 0};  // not yet gone below: its top is inside
    d->advance_clock(0.1f);             // 10 px down: gone
    d->advance_sprite(sprite);
    // After the step the centre is at H + 18 and the sprite's top 8 pixels below the scene.
    // Wrapping takes off H plus the full height of 20, leaving -2, so the sprite comes back in
    // with those same 8 pixels already showing.
    EXPECT_NEAR(sprite.position.y, H + 18 - H - 20, 1e-3) << "just above the top, by the same overshoot";
    // After a wrap x need not be 500 any more; it only has to lie within the scene.
    EXPECT_GE(sprite.position.x, 0);
    EXPECT_LE(sprite.position.x, W);

    // 0.25 to 0.75 across: bounces there, still wraps vertically.
    flow.left = 0.25f;
    flow.right = 0.75f;
    flow.direction.set_value(0);
    auto narrow = prepared(flow);
    SpriteRecord s = placed(*narrow);
    s.position = {0.75f * W - 12, 400, 0};
    narrow->advance_clock(0.1f);
    narrow->advance_sprite(s);
    // The step takes the right side 8 pixels past the limit. The sprite is put back with its half
    // width of 10 and one more pixel inside, so it doesn't touch the edge again at once.
    EXPECT_FLOAT_EQ(s.position.x, 0.75f * W - 10 - 1);
    EXPECT_FLOAT_EQ(s.extra_velocity.x, -200) << "the reflection subtracts twice the velocity";
    // The clock takes the total time, not a step: going from 0.1 to 0.2 moves the sprite by
    // another 0.1 s.
    narrow->advance_clock(0.2f);
    narrow->advance_sprite(s);
    EXPECT_NEAR(s.position.x, 0.75f * W - 11 - 10, 1e-3) << "and moves the sprite back";
}

TEST_F(StreamFamilies, RainDropsFadeOutAndStartAgainElsewhere)
{
    DS_RainConstructor rain;
    rain.fade_speed = 0.5f;
    auto d = prepared(rain);
    SpriteRecord drop = placed(*d);
    // Six steps of 0.05 bring 0.33 down to 0.03 and the seventh would go below zero, so the
    // restart falls clearly on that step despite rounding.
    drop.alpha_factor = 0.33f;
    drop.fade_rate = -0.5f;
    drop.position = {500, 100, 0};
    float t = 0;
    for (int i = 0; i < 6; ++i) {  // 0.6 s: still fading
        d->advance_clock(t += 0.1f);
        d->advance_sprite(drop);
    }
    EXPECT_NEAR(drop.alpha_factor, 0.03f, 1e-4);
    // Where the drop would be after one more step without a restart, for comparison with its new
    // place.
    const float falling_to = drop.position.y + 200 * drop.size_factor;
    d->advance_clock(t += 0.1f);  // faded out
    d->advance_sprite(drop);
    EXPECT_EQ(drop.alpha_factor, 0.0f) << "restarted at the minimum";
    EXPECT_EQ(drop.fade_rate, 0.5f) << "fading in";
    EXPECT_GT(std::fabs(drop.position.y - falling_to), 1e-3f) << "somewhere else";
    // The new colour is already fully transparent, so the jump to another place can't be seen.
    EXPECT_EQ(drop.colour >> 24, 0u);
}

TEST_F(StreamFamilies, FogStaysNearItsRectangleAndTurnsSlowly)
{
    DS_FogConstructor fog;
    fog.left = 0.2f;
    fog.right = 0.6f;
    fog.top = 0.1f;
    fog.bottom = 0.5f;
    fog.fade_speed = 0.3f;
    auto d = prepared(fog);
    std::vector<SpriteRecord> sprites;
    for (int i = 0; i < 20; ++i) sprites.push_back(placed(*d));
    const float drift = 40 * 0.2f;  // at most one frame's drift past an edge
    for (int frame = 1; frame <= 600; ++frame) {
        d->advance_clock(static_cast<float>(frame) * 0.2f);
        for (SpriteRecord& s : sprites) {
            const core::Vector3 before = s.u_axis;
            d->advance_sprite(s);
            EXPECT_GE(s.position.x, 0.2f * W - drift);
            EXPECT_LE(s.position.x, 0.6f * W + drift);
            EXPECT_GE(s.position.y, 0.1f * H - drift);
            EXPECT_LE(s.position.y, 0.5f * H + drift);
            // The angle between the old and new axis, from the cross and dot products. Unlike an
            // arc cosine, this stays accurate for turns as small as these, and it doesn't need
            // axes of unit length.
            const double turned = std::atan2(std::fabs(double(before.x) * s.u_axis.y - double(before.y) * s.u_axis.x),
                                             double(before.x) * s.u_axis.x + double(before.y) * s.u_axis.y);
            EXPECT_LE(turned, 0.004 + 1e-6);
            EXPECT_GE(s.alpha_factor, 0.2f);
            EXPECT_LE(s.alpha_factor, 1.0f);
        }
        // Stops after the first bad frame; otherwise 20 sprites over 600 frames could repeat the
        // same failure thousands of times.
        if (HasFailure()) break;
    }
}

std::unique_ptr<DS_FlowConstructor> read_flow(std::int32_t version, std::int32_t orientation)
{
    document::BufferWriter out;
    DS_FlowConstructor base;  // its sprite part
    document::write_frame(out, u"DS_FlowConstructor", version);
    out.write_uint(45);
    out.write_uint(2);
    out.write_uint(4);
    out.write_float(150);
    if (version >= 2) out.write_int(orientation);
    // The qualified call writes only the sprite level. A plain write would put the flow's own
    // frame, in its current version, into the record a second time.
    base.DS_BaseSpriteProp::write(out);
    return test_support::read_fixed<DS_FlowConstructor>(out.take());
}

TEST_F(StreamFamilies, FlowRecordsOfEveryVersion)
{
    struct Case {
        std::int32_t version, stored, orientation;
    };
    // Version 1 stores no orientation and reads as 0. In version 2 a stored 5 comes back as 1,
    // while version 3 keeps its 3 as it is.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 5, 1}, Case{2, 0, 0}, Case{3, 3, 3}}) {
        const auto flow = read_flow(c.version, c.stored);
        EXPECT_EQ(flow->orientation.value(), c.orientation) << "version " << c.version;
        EXPECT_EQ(flow->direction.value(), 45u);
        EXPECT_FLOAT_EQ(prepared(*flow)->turbulence.output(), 6.0f);
        EXPECT_FLOAT_EQ(prepared(*flow)->turbulence_rate.output(), 1.0f);
        EXPECT_FLOAT_EQ(flow->speed, 150);
    }
}

TEST_F(StreamFamilies, RainAndFogRecordsRoundTrip)
{
    DS_RainConstructor rain;
    rain.direction.set_value(279);
    rain.count.set_value(200);
    const auto drops = objects_test::round_trip(rain, u"DS_RainConstructor");
    EXPECT_EQ(drops->direction.value(), 279u);
    EXPECT_EQ(drops->count.value(), 200u);
    // Orientation here and the fog's transparency below are never set in this test, so these
    // checks pin the families' starting values as well as the round trip.
    EXPECT_EQ(drops->orientation.value(), 1);
    DS_FogConstructor fog;
    fog.drift_x = 12;
    fog.drift_y = 3;
    const auto mist = objects_test::round_trip(fog, u"DS_FogConstructor");
    EXPECT_EQ(mist->drift_x, 12.0f);
    EXPECT_EQ(mist->drift_y, 3.0f);
    EXPECT_EQ(mist->transparency.value(), 50u);
}

}  // namespace
