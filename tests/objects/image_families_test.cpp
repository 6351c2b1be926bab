// Lightning, flowers and discharges: strikes and flashes, the sway, random strip frames, and
// the records that wrap a static image.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "family_fixture.h"
#include "objects/ds_discharge_constructor.h"
#include "objects/ds_flower_constructor.h"
#include "objects/ds_lighting_constructor.h"

namespace {

using objects_test::FamilyTest;
using objects_test::prepared;
using objects_test::round_trip;

// Checks three image families through single sprites and direct calls, without drawing a frame.
// The bolt and the flower are cloned with prepared, given one sprite by initialise_sprite, then
// stepped through advance_clock and advance_sprite in steps of 0.01 s, with the sprite's fields
// read after each step. The discharge is asked directly for its next strip frame. Strikes and
// strip frames are random, so those checks use limits that hold over many steps, not exact
// sequences.
class ImageFamilies : public FamilyTest {};

TEST_F(ImageFamilies, ABoltStrikesInsideItsRectangleAndFadesWithinASixthOfASecond)
{
    for (const std::uint32_t speed : {50u, 100u}) {
        DS_LightingConstructor lightning;
        lightning.speed.set_value(speed);
        lightning.size.set_value(100);
        lightning.top = 0.1f;
        lightning.bottom = 0.4f;
        auto d = prepared(lightning);
        SpriteRecord bolt;
        d->initialise_sprite(bolt);
        EXPECT_EQ(bolt.alpha_factor, 0.0f) << "a new bolt waits in the dark";
        // The scene is 800 high and the bolt 100, so its centre stays half a bolt inside the
        // rectangle: from 80 + 50 = 130 to 320 - 50 = 270.
        EXPECT_GE(bolt.position.y, 0.1f * H + 50);
        EXPECT_LE(bolt.position.y, 0.4f * H - 50);
        // Upright is the axis (0, 1), for which atan2(x, y) gives 0; the result is the tilt away
        // from the vertical.
        EXPECT_LE(std::fabs(std::atan2(bolt.v_axis.x, bolt.v_axis.y)), std::numbers::pi_v<float> / 8 + 1e-5f)
            << "tilted at most 22.5 degrees";
        // Strike: from full brightness it is dark again within 1/6 s of local time, unless a
        // flicker (after 0.15 s) brings it back.
        float t = 0;
        int strikes = 0, frames_lit = 0;
        for (int frame = 0; frame < 3000; ++frame) {
            const float before = bolt.alpha_factor;
            d->advance_clock(t += 0.01f);
            d->advance_sprite(bolt);
            // Counts jumps from full dark to full brightness. A bolt brought back while still
            // fading is not counted.
            if (before == 0 && bolt.alpha_factor == 1) ++strikes;
            if (bolt.alpha_factor > 0) ++frames_lit;
            // The last step of a fade is left out, since it stops at zero and is shorter: at speed
            // 50 the loss is 0.06 a frame, and after 16 frames only 0.04 remains.
            if (before > 0 && bolt.alpha_factor > 0 && bolt.alpha_factor < before) {
                EXPECT_NEAR(before - bolt.alpha_factor, 0.01f * 6 * static_cast<float>(speed) / 50, 1e-4) << "fading";
            }
        }
        // 30 s of show time: a dark bolt strikes on average every two seconds of local time.
        const float local_seconds = 30.0f * static_cast<float>(speed) / 50;
        // Speed 50 gives 30 s of local time and about 15 strikes, with 8 to 23 accepted; speed 100
        // gives 60 s and about 30, with 16 to 47 accepted.
        EXPECT_GT(strikes, static_cast<int>(local_seconds / 2 * 0.5f)) << "speed " << speed;
        EXPECT_LT(strikes, static_cast<int>(local_seconds / 2 * 1.6f)) << "speed " << speed;
        EXPECT_GT(frames_lit, 0);
    }
}

TEST_F(ImageFamilies, AFlowerLeansAtMostItsSwayAboutItsBase)
{
    DS_FlowerConstructor flower;
    flower.size.set_value(200);  // 200 x 200 (no image: aspect 1)
    flower.placement.anchor_x.set_value(300);
    flower.placement.anchor_y.set_value(400);
    auto d = prepared(flower);
    SpriteRecord sprite;
    d->initialise_sprite(sprite);
    float largest = 0;
    for (int frame = 1; frame <= 700; ++frame) {
        d->advance_clock(static_cast<float>(frame) * 0.01f);  // 7 s: more than one cycle
        d->advance_sprite(sprite);
        const float lean = std::atan(sprite.v_axis.x) * 180 / std::numbers::pi_v<float>;
        largest = std::max(largest, std::fabs(lean));
        // The middle of the bottom edge stays put.
        EXPECT_NEAR(sprite.position.x + sprite.half_height * sprite.v_axis.x, 300, 1e-3);
        EXPECT_NEAR(sprite.position.y + sprite.half_height * sprite.v_axis.y, 500, 1e-3);
    }
    // Sway is left at its default; the lean must come up to 1.5 degrees, not merely stay below it.
    EXPECT_NEAR(largest, 1.5f, 0.01f);
}

TEST_F(ImageFamilies, ADischargeNeverShowsTheSameFrameTwiceInARow)
{
    DS_DischargeConstructor discharge;
    discharge.frame_count = 3;
    std::uint32_t frame = 0;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t next = discharge.next_frame(frame);
        EXPECT_NE(next, frame);
        EXPECT_LT(next, 3u);
        frame = next;
    }
    // With no frame or one frame there is nothing different to pick, so next_frame must return 0
    // and not go on searching.
    for (const std::uint32_t frames : {0u, 1u}) {
        discharge.frame_count = frames;
        EXPECT_EQ(discharge.next_frame(0), 0u) << "no other frame to choose";
    }
}

TEST_F(ImageFamilies, RecordsWrapTheStaticImageOrTheSpritePart)
{
    DS_FlowerConstructor flower;
    flower.sway = 4.5f;
    // Not compared by value, but round_trip writes the copy again and compares all bytes, which
    // covers it.
    flower.angle.set_value(30);
    EXPECT_EQ(round_trip(flower, u"DS_FlowerConstructor")->sway, 4.5f);
    DS_DischargeConstructor discharge;
    discharge.frame_count = 5;
    EXPECT_EQ(round_trip(discharge, u"DS_DischargeConstructor")->frame_count, 5u);
    DS_LightingConstructor lightning;
    lightning.colour.set_value(0xFF8080);
    const auto bolt = round_trip(lightning, u"DS_LightingConstructor");
    EXPECT_EQ(bolt->colour.value(), 0xFF8080u);
    // The flag and the blend mode are not set above; these are the values a bolt starts with.
    EXPECT_TRUE(bolt->author_flag);
    EXPECT_EQ(bolt->blend_mode.value(), 1);
}

}  // namespace
