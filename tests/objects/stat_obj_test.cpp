// Static images: placement at the anchor, turned by the angle, the box written back, records
// of both versions, and what a headless frame shows (angle, size, blend modes, strip frames,
// the same frames on a second run).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/buffer_writer.h"
#include "document/document_error.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "frame_fixture.h"
#include "objects/ds_stat_obj_constructor.h"
#include "scene/scene_fixture.h"
#include "core/crt_random.h"
#include "stage/scene_reference.h"
#include "support/record_bytes.h"

namespace {

using test_support::Hex;

// "DS_BaseSpriteProp" of `version` (4 or 6) with count 1, size 500, transparency 48.
void write_sprite_part(document::BufferWriter& out, std::int32_t version)
{
    // The frames nest from the most derived level to the base, and each level's fields follow in
    // stored order. The stream carries no field names, so swapping two writes would shift values
    // into the wrong fields.
    document::write_frame(out, u"DS_BaseSpriteProp", version);
    document::write_frame(out, u"DS_ViewObjCtrl", 2);
    // The rectangle spans the 1920 x 1536 scene that the StatObj fixture sets.
    for (std::int32_t v : {0, 1920, 0, 1536, 0, 0}) out.write_int(v);
    for (float v : {0.0f, 1.0f, 0.0f, 1.0f}) out.write_float(v);
    out.write_bool(false);
    out.write_uint(50);
    document::write_frame(out, u"DS_ABObj_Constructor", 1);
    out.write_string(u"Untitled-1.png");
    for (std::uint32_t v : {1u, 500u, 48u}) out.write_uint(v);  // count, size, transparency
    out.write_int(0);                                           // blend mode
    out.write_int(0xFFFFFF);                                    // colour
    for (float v : {0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) out.write_float(v);
    for (int link = 0; link < 2; ++link) {
        out.write_string(u"");
        out.write_int64(0);
    }
    out.write_uint(1);
    out.write_float(0);
    out.write_uint(1);
    out.write_float(0);
    out.write_bool(false);
    out.write_int(0);  // image mode
    // Later versions only add to the end of the record: version 5 two integers, version 6 one
    // more. A version 4 part stops at the image mode.
    if (version >= 5) {
        out.write_int(0);
        out.write_int(0);
    }
    if (version >= 6) out.write_int(0);
}

// Gives the descriptions a scene of known size. It has to be in place before a description is
// constructed, because the anchor takes its starting value from it.
class StatObj : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage::SceneReference ref;
        ref.width = 1920;
        ref.height = 1536;
        stage::set_scene_reference(ref);
    }
    // Puts the default back, as the reference is shared by the whole process.
    void TearDown() override { stage::set_scene_reference({}); }
};

TEST_F(StatObj, TheAnchorStartsInTheMiddleOfTheScene)
{
    // Nothing is called on the object, so the anchor comes from construction alone: 1920 / 2 and
    // 1536 / 2.
    const DS_StatObjConstructor d;
    EXPECT_EQ(d.placement.anchor_x.value(), 960);
    EXPECT_EQ(d.placement.anchor_y.value(), 768);
}

TEST_F(StatObj, PlacingTurnsTheImageAndWritesBackItsBox)
{
    // The first case by numbers: size 100 and aspect 0.5 make 100 x 50, and the quarter turn makes
    // that 50 wide and 100 high, so the box reaches 25 to each side of x 500 and 50 above and
    // below y 400. In the third, 500 * 0.168 = 84 gives 7 - 42 = -35 and 7 + 42 = 49. A box may
    // thus lie partly outside the scene.
    struct Case {
        std::int32_t x, y;
        std::uint32_t angle, size;
        float aspect;
        core::Vector3 u, v;
        std::int32_t left, right, top, bottom;
    };
    const Case cases[] = {
        // A 100 x 50 image turned a quarter counter-clockwise: its width now runs up the screen.
        {500, 400, 90, 100, 0.5f, {0, -1, 0}, {1, 0, 0}, 475, 525, 350, 450},
        {500, 400, 0, 100, 0.5f, {1, 0, 0}, {0, 1, 0}, 450, 550, 375, 425},
        // The embedded document's static image, at its first placement.
        {7, 714, 90, 500, 0.168f, {0, -1, 0}, {1, 0, 0}, -35, 49, 464, 964},
    };
    for (const Case& c : cases) {
        DS_StatObjConstructor d;
        d.placement.anchor_x.set_value(c.x);
        d.placement.anchor_y.set_value(c.y);
        d.angle.set_value(c.angle);
        d.size.set_value(c.size);
        SpriteRecord sprite;
        // Set by hand, since no picture is loaded here to take the aspect from.
        sprite.aspect = c.aspect;
        // Does two things at once: it fills in the sprite's position and axes, and it writes the
        // box that results back into the description's placement.
        d.initialise_sprite(sprite);
        EXPECT_FLOAT_EQ(sprite.position.x, static_cast<float>(c.x));
        // Compared with a tolerance because the sine and cosine of a converted angle don't come
        // out as exact zeros. Screen y grows downwards, so a u axis of (0, -1) points up.
        EXPECT_NEAR(sprite.u_axis.x, c.u.x, 1e-6);
        EXPECT_NEAR(sprite.u_axis.y, c.u.y, 1e-6);
        EXPECT_NEAR(sprite.v_axis.x, c.v.x, 1e-6);
        EXPECT_NEAR(sprite.v_axis.y, c.v.y, 1e-6);
        EXPECT_EQ((std::array{d.placement.left.value(), d.placement.right.value(), d.placement.top.value(), d.placement.bottom.value()}),
                  (std::array{c.left, c.right, c.top, c.bottom}))
            << "angle " << c.angle;
        // The outline and the hit test follow the box.
        EXPECT_EQ(d.screen_quad()[1].x, static_cast<float>(c.left));
        EXPECT_EQ(d.screen_quad()[1].y, static_cast<float>(c.top));
        EXPECT_TRUE(d.hit_test(static_cast<float>(c.x), static_cast<float>(c.y)));
        // One pixel beyond the right side is already a miss, so the hit test uses the written box
        // and not the unturned image. In the first case x 526 would still lie within the unturned
        // width.
        EXPECT_FALSE(d.hit_test(static_cast<float>(c.right + 1), static_cast<float>(c.y)));
    }
}

TEST_F(StatObj, RecordsOfBothVersionsRead)
{
    // Version 2, as the embedded document holds it.
    document::BufferWriter v2;
    document::write_frame(v2, u"DS_StatObjConstructor", 2);
    // Stored order: left, right, top, bottom, then the anchor's x and y. The angle and the sprite
    // part follow.
    for (std::int32_t v : {-35, 49, 464, 964, 7, 714}) v2.write_int(v);
    v2.write_uint(90);
    write_sprite_part(v2, 6);
    const auto read = test_support::read_fixed<DS_StatObjConstructor>(v2.bytes());
    EXPECT_EQ(read->placement.anchor_x.value(), 7);
    EXPECT_EQ(read->placement.left.value(), -35);
    EXPECT_EQ(read->angle.value(), 90u);
    EXPECT_EQ(read->size.value(), 500u);
    EXPECT_EQ(read->transparency.output(), 132);
    EXPECT_EQ(read->name, u"Untitled-1.png");
    document::BufferWriter again;
    read->write(again);
    // Comparing all bytes also covers the fields not checked one by one above. It works because
    // the writer produces the same versions as were built here, 2 for the image and 6 for its
    // sprite part.
    EXPECT_EQ(again.bytes(), v2.bytes()) << "the current version writes back what it read";

    // Version 1 carried the flips itself, before a sprite part that had none.
    document::BufferWriter v1;
    document::write_frame(v1, u"DS_StatObjConstructor", 1);
    for (std::int32_t v : {0, 0, 0, 0, 10, 20}) v1.write_int(v);
    v1.write_uint(45);
    // The two flips sit between the angle and the sprite part. That part is written as version 4
    // and has no place for them, so the ones read back below can come only from here.
    v1.write_int(1);
    v1.write_int(1);
    write_sprite_part(v1, 4);
    const auto old = test_support::read_fixed<DS_StatObjConstructor>(v1.bytes());
    EXPECT_EQ(old->flip_vertical.value(), 1);
    EXPECT_EQ(old->flip_horizontal.value(), 1);
    EXPECT_EQ(old->angle.value(), 45u);
    EXPECT_EQ(old->placement.anchor_y.value(), 20);
}

TEST_F(StatObj, ATruncatedRecordFailsCleanly)
{
    document::BufferWriter v2;
    document::write_frame(v2, u"DS_StatObjConstructor", 2);
    for (std::int32_t v : {-35, 49, 464, 964, 7, 714}) v2.write_int(v);
    v2.write_uint(90);
    write_sprite_part(v2, 6);
    std::vector<std::byte> bytes = v2.bytes();
    // The cuts fall near the start, further in, halfway, and three bytes before the end, which
    // splits the last four-byte integer.
    for (std::size_t keep : {std::size_t{10}, std::size_t{60}, bytes.size() / 2, bytes.size() - 3}) {
        // A vector of just the kept bytes, so a read past the cut can't quietly find the rest of
        // the record.
        std::vector<std::byte> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        ResourceBuffer buffer(cut);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        // Reading may succeed or throw a DocumentError; another kind of exception would escape and
        // fail the test.
        try {
            (void)in.read_fixed<DS_StatObjConstructor>();
        } catch (const document::DocumentError&) {
        }
        // Whatever the outcome, the reader must not have moved beyond the bytes it was given.
        EXPECT_LE(in.offset(), cut.size());
    }
}

// ---- headless frames --------------------------------------------------------------------

using objects_test::rgb;
using objects_test::solid;

class StatObjFrames : public objects_test::FrameTest {
protected:
    // A still image at the fixed anchor (32, 24), the point from which the probes in the tests
    // below are measured.
    static std::shared_ptr<DS_StatObjConstructor> image(const params::FileKey& key, std::uint32_t size, std::uint32_t angle = 0)
    {
        auto d = std::make_shared<DS_StatObjConstructor>();
        d->main_image.store_without_notify(key);
        d->size.set_value(size);
        d->angle.set_value(angle);
        d->placement.anchor_x.set_value(32);
        d->placement.anchor_y.set_value(24);
        return d;
    }

    // Has to be declared before the picture below, whose initialiser copies it; members are
    // initialised in order of declaration.
    const params::FileKey half_key{u"half.bmp", 1};
    // 16 x 8: red on the left half, blue on the right.
    const scene_test::NamedPicture half{
        half_key, scene_test::bmp_picture(16, 8, [](std::uint32_t x, std::uint32_t) { return x < 8 ? 0xFF0000u : 0x0000FFu; }), {}, {}};
};

TEST_F(StatObjFrames, TheImageSitsAtItsAnchorTurnedAndSized)
{
    constexpr gfx::Color red = 0xFFFF0000, blue = 0xFF0000FF, grey = 0xFF404040;
    struct Probe {
        std::uint32_t x, y;
        gfx::Color colour;
    };
    struct Case {
        std::uint32_t angle;
        std::vector<Probe> probes;
    };
    // Size 32: 32 x 16 pixels around (32, 24).
    const Case cases[] = {
        {0, {{20, 24, red}, {44, 24, blue}, {12, 24, grey}, {52, 24, grey}, {32, 12, grey}, {32, 36, grey}}},
        // A quarter turn counter-clockwise: the left half ends at the bottom.
        {90, {{32, 36, red}, {32, 12, blue}, {20, 24, grey}, {44, 24, grey}, {32, 4, grey}, {32, 44, grey}}},
        {180, {{44, 24, red}, {20, 24, blue}, {32, 12, grey}}},
    };
    for (const Case& c : cases) {
        const auto frame = render({image(half_key, 32, c.angle)}, {half}, 0.0);
        for (const Probe& p : c.probes) EXPECT_PIXEL_NEAR(frame, p.x, p.y, p.colour, 6) << "angle " << c.angle;
    }
}

TEST_F(StatObjFrames, EachBlendModeAgainstAKnownBackground)
{
    const params::FileKey green_key{u"green.bmp", 1}, blue_key{u"blue.bmp", 1};
    const std::vector<scene_test::NamedPicture> pictures{{green_key, solid(8, 8, 0x00FF00), {}, {}},
                                                         {blue_key, solid(8, 8, 0x0000FF), {}, {}}};
    // Green blended once: 255 * 127 / 255 + 64 * 128 / 255 is about 159, or 0x9F, and the other
    // channels fall from 64 to 32, or 0x20. Adding keeps the background whole: 64 + 127 = 191, or
    // 0xBF. Blending blue over the first result halves it again to 0x10 and 0x50 and brings blue
    // to 16 + 127 = 143, or 0x8F.
    struct Case {
        std::int32_t blend_mode;
        bool second_image;
        std::uint32_t tint;  // 0x00BBGGRR
        gfx::Color expected;
    };
    // Transparency 50: alpha 127 over grey 0x40.
    const Case cases[] = {
        {0, false, 0xFFFFFF, 0xFF209F20},  // blended
        {1, false, 0xFFFFFF, 0xFF40BF40},  // added
        {2, false, 0xFFFFFF, 0xFF40BF40},  // any non-zero mode adds
        {0, false, 0x0000FF, 0xFF202020},  // a red tint leaves nothing of the green image
        {1, true, 0xFFFFFF, 0xFF209F9F},   // blended, then the second image added
        {2, true, 0xFFFFFF, 0xFF10508F},   // both passes blended
        {0, true, 0xFFFFFF, 0xFF10508F},
    };
    for (const Case& c : cases) {
        auto d = image(green_key, 32);
        d->transparency.set_value(50);
        d->blend_mode.set_value(c.blend_mode);
        d->colour.set_value(c.tint);
        // A second image changes what the mode means: mode 1 then blends the first pass and adds
        // the second, while mode 2 gives the same result as mode 0.
        if (c.second_image) d->second_image.store_without_notify(blue_key);
        const auto frame = render({d}, pictures, 0.0);
        EXPECT_PRED3(test_support::color_near, rgb(frame.at(32, 24)), c.expected, 3)
            << "blend mode " << c.blend_mode << (c.second_image ? " with" : " without") << " a second image: " << Hex{frame.at(32, 24)}
            << ", expected " << Hex{c.expected};
        // The image covers 16 to 48 across and 8 to 40 down, so the background at (4, 4) must be
        // untouched in every mode.
        EXPECT_PIXEL_NEAR(frame, 4, 4, 0xFF404040u, 2) << "outside the image";
    }
}

TEST_F(StatObjFrames, AStripAnimationShowsTheRightFrameAtAGivenTime)
{
    const params::FileKey strip_key{u"strip.bmp", 1};
    // Four 8 x 8 frames side by side: red, green, blue, white.
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const scene_test::NamedPicture strip{
        strip_key, scene_test::bmp_picture(32, 8, [&](std::uint32_t x, std::uint32_t) { return colours[x / 8]; }), {}, {}};
    // Drawn every 1/30 s, the strip moves at 4/30 = 0.133 s and at 8/30 = 0.267 s, since a gap of
    // exactly 0.1 s isn't enough. The chosen times lie between those moves: 0.05 shows red, 0.18
    // green and 0.3 blue.
    struct Case {
        double time;
        gfx::Color colour;
    };
    // Ten frames a second, played at 30 frames a second: the frame moves on at the first
    // drawn frame more than 0.1 s after its last move.
    for (const Case& c : {Case{0.05, 0xFFFF0000}, Case{0.18, 0xFF00FF00}, Case{0.3, 0xFF0000FF}}) {
        auto d = image(strip_key, 32);
        d->animated = true;
        d->frame_count = 4;
        d->frame_rate = 10;
        const auto frame = render({d}, {strip}, c.time);
        EXPECT_PIXEL_NEAR(frame, 32, 24, c.colour, 8) << "at " << c.time << " s";
        EXPECT_PIXEL_NEAR(frame, 20, 24, c.colour, 8) << "a square frame: 32 x 32 pixels";
    }
}

}  // namespace
