// The shared description levels of scene objects: records by version, rectangles, clocks.
#include <gtest/gtest.h>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "objects/plain_sprite.h"
#include "stage/scene_reference.h"
#include "support/record_bytes.h"

namespace {

using objects_test::PlainSprite;

// Checks the description levels beneath the sprite families through PlainSprite: how show time
// becomes local time, how the normalised and pixel rectangles follow each other, and how records
// of versions 1 to 6 are read. The scene size set here is global state that turns fractions into
// pixels, so the fixture sets 1024 x 768 before each test and clears it afterwards. Old records
// are put together field by field in sprite_record and read through read_back, which serves the
// current format as well.
void set_scene_size(std::int32_t w, std::int32_t h)
{
    stage::SceneReference ref;
    ref.width = w;
    ref.height = h;
    stage::set_scene_reference(ref);
}

class ObjectLevels : public ::testing::Test {
protected:
    void SetUp() override { set_scene_size(1024, 768); }
    void TearDown() override { set_scene_size(0, 0); }
};

std::unique_ptr<PlainSprite> read_back(const std::vector<std::byte>& bytes)
{
    // The bytes begin with the DS_BaseSpriteProp frame, so reading starts at that level; the
    // version comes from the frame, not from the caller.
    return test_support::read_all(bytes, [](document::RecordReader& in) {
        auto sprite = std::make_unique<PlainSprite>();
        in.read_base<DS_BaseSpriteProp>(*sprite);
        return sprite;
    });
}

TEST_F(ObjectLevels, ClockStepsAreClampedAndScaledBySpeed)
{
    struct Case {
        std::uint32_t speed;
        float first, second, gained;
    };
    // The gain is the step, limited to 0.2 s, times speed / 50. From 1.0 to 4.0 counts as 0.2 s,
    // and so does the jump back from 5.0 to 2.0: local time does not run backwards.
    const Case cases[] = {
        {50, 1.0f, 1.1f, 0.1f}, {100, 1.0f, 1.1f, 0.2f}, {0, 1.0f, 1.1f, 0.0f}, {50, 1.0f, 4.0f, 0.2f}, {50, 5.0f, 2.0f, 0.2f}};
    for (const Case& c : cases) {
        PlainSprite s;
        s.speed.set_value(c.speed);
        s.advance_clock(c.first);
        // Taken after the first advance, which adds local time of its own because it counts from
        // time 0.
        const float before = s.local_time;
        s.advance_clock(c.second);
        EXPECT_NEAR(s.local_time - before, c.gained, 1e-5) << "speed " << c.speed << " from " << c.first << " to " << c.second;
    }
    PlainSprite fresh;
    fresh.advance_clock(7.0f);
    EXPECT_NEAR(fresh.local_time, 0.2f, 1e-6) << "the first advance starts from time 0";
}

TEST_F(ObjectLevels, PixelRectangleFollowsTheNormalisedOne)
{
    PlainSprite s;
    s.left = 0.25f;
    s.right = 0.75f;
    s.update_pixel_rectangle();
    EXPECT_EQ(s.rectangle.left.value(), 256);
    EXPECT_EQ(s.rectangle.right.value(), 768);
    EXPECT_EQ(s.rectangle.bottom.value(), 768);
    set_scene_size(1023, 768);
    s.update_pixel_rectangle();
    // 0.25 * 1023 = 255.75 is cut to 255, not rounded, and the fraction is then set to match the
    // whole pixel.
    EXPECT_EQ(s.rectangle.left.value(), 255);
    EXPECT_FLOAT_EQ(s.left, static_cast<float>(255.0 / 1023.0));
    // Setting a pixel value updates the normalised form.
    s.rectangle.top.set_value(384);
    EXPECT_FLOAT_EQ(s.top, 0.5f);
    // A copy re-derives both forms from its normalised rectangle and restarts its clock.
    s.advance_clock(0.1f);
    PlainSprite copy(s);
    // The copy works this out again from 255 / 1023. As fractions are cut off, a product slightly
    // below 255 would give 254.
    EXPECT_EQ(copy.rectangle.left.value(), 255);
    EXPECT_EQ(copy.local_time, 0.0f);
    // The controller must write to the copy's own field; one still bound to the source would
    // change s.right, which the last check rules out.
    copy.rectangle.right.set_value(1023);
    EXPECT_FLOAT_EQ(copy.right, 1.0f);
    EXPECT_NE(s.right, 1.0f) << "the copy's controllers are its own";
}

TEST_F(ObjectLevels, CurrentRecordRoundTrips)
{
    PlainSprite s;
    s.name = u"Untitled-1.png";
    s.count.set_value(7);
    s.size.set_value(500);
    s.transparency.set_value(48);
    s.colour.set_value(0x123456);
    s.main_image.store_without_notify({u"rain.png", 3});
    s.image_mode = 1;
    s.flip_horizontal.set_value(1);
    s.static_geometry.set_value(1);
    document::BufferWriter out;
    s.write(out);
    const auto back = read_back(out.bytes());
    EXPECT_EQ(back->name, u"Untitled-1.png");
    EXPECT_EQ(back->count.value(), 7u);
    // (100 - 48) % of 255 is 132.6, cut to 132.
    EXPECT_EQ(back->transparency.output(), 132) << "48 % transparent is alpha 132";
    EXPECT_EQ(back->colour.value(), 0x123456u);
    EXPECT_EQ(back->main_image.key(), (params::FileKey{u"rain.png", 3}));
    EXPECT_EQ(back->image_mode, 1);
    EXPECT_EQ(back->flip_horizontal.value(), 1);
    EXPECT_EQ(back->static_geometry.value(), 1);
    document::BufferWriter again;
    back->write(again);
    // Also covers fields not compared singly above, such as the size of 500.
    EXPECT_EQ(again.bytes(), out.bytes());
}

// The record of an older version, written field by field.
std::vector<std::byte> sprite_record(std::int32_t sprite_version, std::int32_t view_version)
{
    document::BufferWriter out;
    // The frames of the derived and the base level both come before the base level's fields; the
    // sprite's own fields follow after the name.
    document::write_frame(out, u"DS_BaseSpriteProp", sprite_version);
    document::write_frame(out, u"DS_ViewObjCtrl", view_version);
    for (std::int32_t v : {0, 1920, 0, 1536, 0, 0}) out.write_int(v);
    for (float v : {0.0f, 1.0f, 0.0f, 1.0f}) out.write_float(v);
    out.write_bool(false);
    // Speed is stored at this level from view version 2 on and among the sprite's fields up to
    // sprite version 2. The two places hold 60 and 80, so the value read back tells which one was
    // used.
    if (view_version >= 2) out.write_uint(60);
    document::write_frame(out, u"DS_ABObj_Constructor", 1);
    out.write_string(u"old");
    out.write_uint(3);                            // count
    if (sprite_version <= 2) out.write_uint(80);  // speed
    out.write_uint(64);                           // size
    out.write_uint(0);                            // transparency
    out.write_int(1);                             // blend mode
    out.write_int(0xFFFFFF);                      // colour
    for (float v : {0.5f, 0.0f, 1.0f, 1.0f, 2.0f}) out.write_float(v);
    // Version 1 has an empty list and an empty file record where later versions hold two pairs of
    // name and number, so its main image has no name.
    if (sprite_version == 1) {
        document::write_count(out, 0);
        out.write_file_record({});
    } else {
        out.write_string(u"a.png");
        out.write_int64(1);
        out.write_string(u"");
        out.write_int64(0);
    }
    out.write_uint(1);
    out.write_float(0);
    out.write_uint(4);   // frame count
    out.write_float(8);  // frame rate
    out.write_bool(true);
    if (sprite_version == 1) {
        // Version 1 ends with a list of delays, here a single one, and has none of the fields
        // below.
        document::write_list(out, std::vector<float>{0.1f}, [&](float v) { out.write_float(v); });
        return out.take();
    }
    // Later versions add fields at the end, so an older record just stops sooner. The values are 1
    // where the default is 0, which shows whether a field was read: image mode from version 4,
    // vertical flip from 5, static geometry from 6.
    if (sprite_version >= 4) out.write_int(1);
    if (sprite_version >= 5) {
        out.write_int(1);
        out.write_int(0);
    }
    if (sprite_version >= 6) out.write_int(1);
    return out.take();
}

TEST_F(ObjectLevels, OlderRecordsReadTheirFieldsAndKeepDefaults)
{
    for (std::int32_t version = 1; version <= 6; ++version) {
        // Sprite versions 1 and 2 go with view version 1 and the later ones with 2, so each record
        // holds the speed exactly once.
        const auto s = read_back(sprite_record(version, version <= 2 ? 1 : 2));
        EXPECT_EQ(s->count.value(), 3u) << version;
        EXPECT_EQ(s->speed.value(), version <= 2 ? 80u : 60u) << version;
        EXPECT_EQ(s->frame_count, 4u) << version;
        EXPECT_TRUE(s->animated) << version;
        EXPECT_EQ(s->image_mode, version >= 4 ? 1 : 0) << version;
        EXPECT_EQ(s->flip_vertical.value(), version >= 5 ? 1 : 0) << version;
        EXPECT_EQ(s->static_geometry.value(), version >= 6 ? 1 : 0) << version;
        EXPECT_EQ(s->legacy_delays.size(), version == 1 ? 1u : 0u) << version;
        EXPECT_EQ(s->main_image.key().name, version == 1 ? u"" : u"a.png") << version;
    }
}

}  // namespace
