// Pattern, background-copy and motion brushes: the values they feed their effects, their
// records, and their pixels on a headless frame (inside the mask only, the pattern's period,
// the copy's shift, a motion brush at rest).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "brush_fixture.h"
#include "brushes/ds_background_copy.h"
#include "brushes/ds_light_fx.h"
#include "brushes/ds_move_fx.h"
#include "brushes/ds_pattern_brush.h"
#include "brushes/ds_water_fx.h"
#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "support/record_bytes.h"

namespace {

using test_support::record_of;

using namespace brush_test;

// The round trip is judged by bytes: a brush is written, read back through the base type and
// written again, so a field that is lost or changed on the way shows without an assertion of its
// own. The second half then opens the frames by hand, to pin the nesting that a round trip alone
// would not show.
TEST(PatternMotionBrushes, RecordsReadBackAsWrittenWithTheirInnerFrames)
{
    auto pattern = std::make_unique<DS_PatternBrush>();
    pattern->pattern_image.store_without_notify({u"tile.png", 7});
    pattern->angle.set_value(30);
    pattern->zoom.set_value(250);
    pattern->offset_x.set_value(12);
    pattern->flip_vertical.set_value(1);
    auto second_name = std::make_unique<DS_PatternBrushC>();
    second_name->offset_y.set_value(5);
    auto copy = std::make_unique<DS_BackgroundCopy>();
    copy->shift.anchor_x.set_value(-40);
    copy->shift.anchor_y.set_value(9);
    copy->wrap_x.set_value(1);
    copy->technique_flag.set_value(1);
    auto move = std::make_unique<DS_MoveFX>();
    move->mode.set_value(1);
    move->angle.set_value(200);
    move->amplitude.set_value(75);
    for (DS_ABObj_Constructor* brush :
         std::initializer_list<DS_ABObj_Constructor*>{pattern.get(), second_name.get(), copy.get(), move.get()}) {
        const std::vector<std::byte> bytes = record_of(*brush);
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        const auto read = in.read_polymorphic<DS_ABObj_Constructor>();
        // The reader has to stop exactly at the end of the record; bytes left over would mean that
        // something was written but not read.
        EXPECT_EQ(in.offset(), bytes.size());
        EXPECT_EQ(typeid(*read), typeid(*brush));
        EXPECT_EQ(record_of(*read), bytes);
        EXPECT_EQ(record_of(*read->clone()), bytes) << "a copy writes the same record";
    }
    // The second name's frame holds nothing but a whole pattern record; a motion brush's mode
    // is followed by a whole direction record.
    struct Inner {
        // Borrowed: the unique_ptrs above own the brushes and outlive the loop.
        const DS_IOF_Item* brush;
        const char16_t* outer;
        const char16_t* inner;
    };
    for (const Inner& c :
         {Inner{second_name.get(), u"DS_PatternBrushC", u"DS_PatternBrush"}, Inner{move.get(), u"DS_MoveFX", u"DS_DirectionBased"}}) {
        const std::vector<std::byte> bytes = record_of(*c.brush);
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        // Reads advance the stream, so they must follow the order of the record: outer frame, then
        // the mode for a motion brush, then the inner frame.
        EXPECT_EQ(in.read_frame().class_name, c.outer);
        // The string_view makes this a comparison of text; two bare char16_t pointers would be
        // compared by address.
        if (c.inner == std::u16string_view(u"DS_DirectionBased")) {
            EXPECT_EQ(in.read_int(), 1) << "the mode";
        }
        EXPECT_EQ(in.read_frame().class_name, c.inner);
    }
}

// Without zoom, flip or angle the diagonal holds the repeats of the picture across the target:
// 1024 / 256 = 4 and 768 / 128 = 6. Zoom 200 halves them to 2 and 3, a flip negates its own axis,
// and 90 degrees moves both off the diagonal as 4 and -6.
TEST(PatternMotionBrushes, PatternTransformFollowsRepeatsFlipsAndAngle)
{
    DS_PatternBrush pattern;
    // The picture's size is set directly, so the transform can be worked out without loading a
    // picture.
    pattern.image_width = 256;
    pattern.image_height = 128;
    struct Case {
        std::int32_t flip_h, flip_v;
        std::uint32_t angle, zoom;
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {0, 0, 0, 100, {4, 0, 0, 6}},
        {1, 0, 0, 100, {-4, 0, 0, 6}},
        {0, 1, 0, 200, {2, 0, 0, -3}},
        {0, 0, 90, 100, {0, 4, -6, 0}},
    };
    for (const Case& c : cases) {
        // One brush serves all the cases, so all four inputs are set each time; otherwise a flip
        // or zoom would carry over into the next case.
        pattern.flip_horizontal.set_value(c.flip_h);
        pattern.flip_vertical.set_value(c.flip_v);
        pattern.angle.set_value(c.angle);
        pattern.zoom.set_value(c.zoom);
        const auto m = pattern.coordinate_transform(1024, 768);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-5) << "angle " << c.angle << ", element " << i;
    }
    // coordinate_transform() leaves the repeats in these fields. The last case turns the pattern
    // by 90 degrees, yet they are still 4 and 6: the angle goes into the matrix alone.
    EXPECT_FLOAT_EQ(pattern.horizontal_repeat, 4) << "kept for the last draw";
    EXPECT_FLOAT_EQ(pattern.vertical_repeat, 6);
}

// Frame 0 is still up at 0.5 s and gives way at 0.6 s. The next change comes at 1.2 s and not at
// 1.1 s, so a frame's duration counts from the advance that brought it up, not from the moment the
// previous one ran out.
TEST(PatternMotionBrushes, PatternFramesChangeOnTheFirstAdvanceAfterTheirDuration)
{
    DS_PatternBrush pattern;  // speed 1.0: brush time is show time
    // Three durations stand in for a picture of three frames, so no picture has to be loaded.
    pattern.frame_durations = {0.5f, 0.5f, 0.5f};
    std::vector<std::uint32_t> seen;
    for (int i = 1; i <= 16; ++i) {
        pattern.advance(0.1f * static_cast<float>(i));
        seen.push_back(pattern.frame_index);
    }
    // Each frame shows for six advances of 0.1 s: just over 0.5 s.
    const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    EXPECT_EQ(seen, expected);
}

TEST(PatternMotionBrushes, CopyOffsetAndMotionDirection)
{
    DS_BackgroundCopy copy;
    copy.shift.anchor_x.set_value(64);
    // The shift is in pixels and the offset in fractions of the target: 64 / 1280 = 0.05.
    EXPECT_EQ(copy.offset(1280, 720), (std::array<float, 2>{0.05f, 0}));
    copy.wrap_x.set_value(1);
    copy.wrap_y.set_value(1);
    // Wrapping adds one whole picture on its axis, even where the shift is zero: 0.05 becomes 1.05
    // and 0 becomes 1.
    EXPECT_EQ(copy.offset(1280, 720), (std::array<float, 2>{1.05f, 1}));

    DS_MoveFX move;  // mode 0, angle 0, amplitude 0.01
    // clone() hands back a base pointer. Releasing it into a new unique_ptr keeps a single owner,
    // and the static_cast holds because a clone has the type of its original.
    auto running = std::unique_ptr<DS_MoveFX>(static_cast<DS_MoveFX*>(move.clone().release()));
    for (int i = 1; i <= 25; ++i) {
        running->advance(0.1f * static_cast<float>(i));
        // The sine is taken at the brush's own time, read after the advance, so the check does not
        // depend on how speed turns show time into brush time.
        const float t = running->brush_time();
        ASSERT_NEAR(running->shift[0], 0.01f * std::sin(t), 1e-6);
        ASSERT_NEAR(running->shift[1], 0, 1e-6);
    }
    // Setting the angle renews the direction at once, with no advance in between. Rows count
    // downwards, so up is -1.
    move.angle.set_value(90);  // counter-clockwise on the screen: up
    EXPECT_NEAR(move.direction[0], 0, 1e-6);
    EXPECT_NEAR(move.direction[1], -1, 1e-6);
}

// ---- headless frames --------------------------------------------------------------------

const params::FileKey kTileKey{u"tile.bmp", 1};

// An 8 x 8 tile, white on its left half and black on its right.
scene_test::NamedPicture half_white_tile()
{
    return {kTileKey, scene_test::bmp_picture(8, 8, [](std::uint32_t x, std::uint32_t) { return x < 4 ? 0xFFFFFFu : 0x000000u; }), {}, {}};
}

// A picture whose red rises by 4 a column and blue by 6 a row: a shift shows as a difference.
std::vector<std::byte> ramp_picture()
{
    // The ramps stay within a byte (63 * 4 = 252, 39 * 6 = 234), so neither channel spills into
    // its neighbour.
    return scene_test::bmp_picture(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) { return (x * 4) << 16 | 0x40u << 8 | (y * 6); });
}

std::uint32_t red(gfx::Color c) { return (c >> 16) & 0xFF; }

TEST(PatternMotionBrushes, APatternPaintsOnlyInsideItsMaskAndRepeatsWithItsPeriod)
{
    for (const std::int32_t technique : {0, 1}) {
        auto pattern = std::make_shared<DS_PatternBrush>();
        pattern->pattern_image.store_without_notify(kTileKey);
        pattern->technique_flag.set_value(technique);
        const gfx::PixelImage frame = frame_at(brush_document(grey_picture(), pattern, {}, true, {half_white_tile()}), 0.5);
        // Steps of three still reach all eight rows of the tile, since 3 and 8 share no factor: 0,
        // 3, 6, 1, 4, 7, 2, 5.
        for (std::uint32_t y = 0; y < kHeight; y += 3) {
            for (std::uint32_t x = 0; x < kWidth / 2; ++x) EXPECT_PIXEL_NEAR(frame, x, y, 0xFF404040u, 2) << "outside the mask";
            for (std::uint32_t x = kWidth / 2 + 1; x < kWidth; ++x) {
                if (x % 4 == 0) continue;  // between two texels of the tile, filtered
                // At the default zoom a texel covers one pixel: column 33 is 1 in the tile and
                // white, column 37 is 5 and black.
                EXPECT_PIXEL_NEAR(frame, x, y, x % 8 < 4 ? 0xFFFFFFFFu : 0xFF000000u, 8) << "technique " << technique;
            }
            // Stops after the first bad row, so that one fault does not report hundreds of pixels.
            if (::testing::Test::HasFailure()) return;
        }
    }
    // Twice the zoom: twice the period.
    auto zoomed = std::make_shared<DS_PatternBrush>();
    zoomed->pattern_image.store_without_notify(kTileKey);
    zoomed->zoom.set_value(200);
    const gfx::PixelImage frame = frame_at(brush_document(grey_picture(), zoomed, {}, true, {half_white_tile()}), 0.5);
    for (std::uint32_t x = kWidth / 2; x < kWidth; ++x) {
        // A texel now covers two pixels, so colours change every 8 columns and the period is 16:
        // column 33 is white, 41 black. The skip also drops column 32, the mask's own edge.
        if (x % 8 == 0 || x % 8 == 7) continue;  // a filtered edge between two texels
        EXPECT_PIXEL_NEAR(frame, x, 20, x % 16 < 8 ? 0xFFFFFFFFu : 0xFF000000u, 8) << x;
    }
}

TEST(PatternMotionBrushes, APatternWithoutItsPictureDrawsNothing)
{
    auto pattern = std::make_shared<DS_PatternBrush>();
    // No picture is added to the document under this key, while the mask is there as usual, so the
    // picture is all the brush lacks.
    pattern->pattern_image.store_without_notify({u"nowhere.bmp", 2});
    const gfx::PixelImage frame = frame_at(brush_document(grey_picture(), pattern), 0.5);
    // Columns 40 and 60 lie inside the mask, where a pattern would show; column 5 lies outside it.
    for (const std::uint32_t x : {5u, 40u, 60u}) EXPECT_PIXEL_NEAR(frame, x, 20, 0xFF404040u, 2);
}

TEST(PatternMotionBrushes, ABackgroundCopyShowsThePictureMovedByItsShift)
{
    auto copy = std::make_shared<DS_BackgroundCopy>();
    copy->technique_flag.set_value(1);
    copy->shift.anchor_x.set_value(5);
    copy->shift.anchor_y.set_value(2);
    auto unshifted = std::make_shared<DS_BackgroundCopy>(*copy);
    unshifted->shift.anchor_x.set_value(0);
    unshifted->shift.anchor_y.set_value(0);
    // The reference is drawn through the same brush with no shift, so the two frames differ by the
    // shift alone.
    const gfx::PixelImage plain = frame_at(brush_document(ramp_picture(), unshifted), 0.5);
    const gfx::PixelImage frame = frame_at(brush_document(ramp_picture(), copy), 0.5);
    // Starting at row 4 keeps y - 2 from going below zero, which would wrap round in unsigned
    // arithmetic.
    for (std::uint32_t y = 4; y < kHeight; y += 5) {
        for (std::uint32_t x = 0; x < kWidth / 2 - 1; ++x) ASSERT_EQ(frame.at(x, y), plain.at(x, y)) << "outside the mask";
        for (std::uint32_t x = kWidth / 2 + 1; x < kWidth; ++x) {
            // Within half a step of the ramps: the scene is sampled between pixel centres.
            EXPECT_PIXEL_NEAR(frame, x, y, plain.at(x - 5, y - 2), 3) << "inside, at " << x << ", " << y;
        }
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(PatternMotionBrushes, AMotionBrushMovesTheMaskedSceneAndStandsStillAtSpeedZero)
{
    auto moving = std::make_shared<DS_MoveFX>();
    moving->technique_flag.set_value(1);
    moving->amplitude.set_value(400);  // 0.08 of the picture: 5 pixels across 64
    const auto document = brush_document(ramp_picture(), moving);
    const gfx::PixelImage a = frame_at(document, 0.3), b = frame_at(document, 1.4);
    int changed = 0;
    for (std::uint32_t x = 0; x < kWidth / 2 - 1; ++x) EXPECT_EQ(a.at(x, 20), b.at(x, 20)) << "outside the mask";
    // Eight columns into the mask is further than the swing of about five, so the mask's edge has
    // no part in the count. Red differs from column to column, so a sideways move changes it.
    for (std::uint32_t x = kWidth / 2 + 8; x < kWidth; ++x) changed += red(a.at(x, 20)) != red(b.at(x, 20)) ? 1 : 0;
    EXPECT_GT(changed, 10) << "the masked part swings";

    for (const std::int32_t mode : {0, 1}) {
        auto still = std::make_shared<DS_MoveFX>();
        still->technique_flag.set_value(1);
        still->amplitude.set_value(400);
        still->mode.set_value(mode);
        still->speed.set_value(0);
        const auto at_rest = brush_document(ramp_picture(), still);
        // The two frames come from separate stages, so the resting place must also be the same
        // from one run to the next.
        EXPECT_EQ(frame_at(at_rest, 0.3).pixels, frame_at(at_rest, 1.4).pixels) << "mode " << mode;
    }
}

}  // namespace

namespace {

using namespace brush_test;

// The vertical shift keeps its default, so callers compare pixels along a row.
std::shared_ptr<DS_BackgroundCopy> copy_shifted_by(std::int32_t x, bool wraps)
{
    auto copy = std::make_shared<DS_BackgroundCopy>();
    copy->technique_flag.set_value(1);
    copy->shift.anchor_x.set_value(x);
    copy->wrap_x.set_value(wraps ? 1 : 0);
    return copy;
}

// Shifted 40 of 64 columns right, the masked columns 32 to 39 come from before the picture's
// left edge: round from its right edge when the copy wraps, from nowhere (the scene stays)
// when it does not.
TEST(PatternMotionBrushes, ABackgroundCopyWrapsRoundTheEdgesOnlyWhenToldTo)
{
    const gfx::PixelImage plain = frame_at(brush_document(ramp_picture(), copy_shifted_by(0, false)), 0.5);
    const gfx::PixelImage wrapped = frame_at(brush_document(ramp_picture(), copy_shifted_by(40, true)), 0.5);
    const gfx::PixelImage straight = frame_at(brush_document(ramp_picture(), copy_shifted_by(40, false)), 0.5);
    // Columns 33 to 38 keep clear of both the mask's edge and column 40, where the picture's left
    // edge lands. Wrapped, column 33 shows column 33 + 64 - 40 = 57.
    for (std::uint32_t x = kWidth / 2 + 1; x < kWidth / 2 + 7; ++x) {
        EXPECT_PIXEL_NEAR(wrapped, x, 20, plain.at(x + kWidth - 40, 20), 3) << "wrapped, at " << x;
        EXPECT_PIXEL_NEAR(straight, x, 20, plain.at(x, 20), 3) << "not wrapped, at " << x;
    }
    // From here the source lies within the picture (column 41 shows column 1), so wrapping must
    // make no difference.
    for (std::uint32_t x = 41; x < kWidth; ++x) {
        EXPECT_PIXEL_NEAR(wrapped, x, 20, plain.at(x - 40, 20), 3) << "wrapped, at " << x;
        EXPECT_PIXEL_NEAR(straight, x, 20, plain.at(x - 40, 20), 3) << "not wrapped, at " << x;
    }
}

// The brush size reaches every brush effect of ours: the light's halo, the water's ripples and
// the softness of a masked brush's edge all change with it (the ripples under water: see the
// layer's tests).
TEST(PatternMotionBrushes, EveryEffectOfOursFollowsTheBrushSize)
{
    struct Case {
        const char* name;
        // A factory rather than a brush: each size gets a new one, so nothing kept from the first
        // frame can reach the second.
        std::function<std::shared_ptr<DS_FX_Constructor>()> make;
        double time;
    };
    const Case cases[] = {
        {"light",
         [] {
             // The light is caught near the peak of its blink; while it is dark, its size could
             // not show.
             auto light = std::make_shared<DS_LightFX>();
             light->intensity.set_value(100);
             return light;
         },
         0.196},
        {"pattern",
         [] {
             auto pattern = std::make_shared<DS_PatternBrush>();
             pattern->pattern_image.store_without_notify(kTileKey);
             return pattern;
         },
         0.5},
        {"background copy", [] { return copy_shifted_by(20, false); }, 0.5},
        {"motion",
         [] {
             auto moving = std::make_shared<DS_MoveFX>();
             moving->technique_flag.set_value(1);
             moving->amplitude.set_value(2000);  // 0.4 of the picture
             return moving;
         },
         0.3},
        {"water",
         [] {
             auto water = std::make_shared<DS_WaterFX>();
             water->technique_flag.set_value(1);
             water->refraction.set_value(400);
             return water;
         },
         0.5},
    };
    for (const Case& c : cases) {
        const auto frame_at_size = [&c](std::uint32_t size) {
            std::shared_ptr<DS_FX_Constructor> brush = c.make();
            brush->size.set_value(size);
            // The tile goes into each document, though the pattern is the one brush here that
            // names it.
            return frame_at(brush_document(ramp_picture(), brush, {}, true, {half_white_tile()}), c.time);
        };
        const gfx::PixelImage normal = frame_at_size(50), big = frame_at_size(250);
        int changed = 0;
        for (std::size_t i = 0; i < normal.pixels.size(); ++i)
            changed += test_support::color_near(normal.pixels[i], big.pixels[i], 6) ? 0 : 1;
        EXPECT_GT(changed, 30) << c.name << ": a brush five times as big looks the same";
    }
}

// "P2" carries q, which grows with the refraction; the shimmer of "Main" reads nothing else
// that the refraction sets, so a denser water must glint differently.
TEST(PatternMotionBrushes, WaterGlintsDependOnItsRefraction)
{
    // The picture is one flat grey, so bending it would change nothing: a difference between the
    // two frames has to come from the glints. Both are drawn at the same time, which leaves the
    // refraction as the one thing that varies.
    const auto shimmer = [](std::uint32_t refraction) {
        auto water = std::make_shared<DS_WaterFX>();
        water->refraction.set_value(refraction);
        water->light_height.set_value(10);
        return frame_at(brush_document(grey_picture(), water), 0.5);
    };
    const gfx::PixelImage thin = shimmer(20), dense = shimmer(5000);
    int changed = 0;
    for (std::size_t i = 0; i < thin.pixels.size(); ++i) changed += test_support::color_near(thin.pixels[i], dense.pixels[i], 4) ? 0 : 1;
    EXPECT_GT(changed, 20);
}

}  // namespace
