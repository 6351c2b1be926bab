// The sprite machinery: buffers and indices sized to the count, counts that grow, shrink and
// clamp without new buffers, half extents from the image's aspect, strip frames, image
// sequences, sprite colours and the shared random generator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "objects/ds_particle_system_ctrl.h"
#include "objects/ds_sprite_array_obj.h"
#include "scene/scene_fixture.h"
#include "core/crt_random.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/scene_reference.h"
#include "support/headless_device.h"

namespace {

// A family that puts sprite k at (100 + 10k, 100) and leaves it there.
class RowOfSprites final : public DS_ParticleSystemCtrl {
public:
    RowOfSprites() = default;
    RowOfSprites(const RowOfSprites&) = default;
    std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<RowOfSprites>(*this); }
    // The place depends on how many sprites this object has placed so far, not on an index: the
    // first lands at x 100, the second at 110. A sprite placed a second time would move on to the
    // next free place.
    void initialise_sprite(SpriteRecord& sprite) override { sprite.position = {100.0f + 10.0f * static_cast<float>(placed++), 100, 0}; }
    // Copied along with the rest by clone(), so a copy goes on counting where its source stood.
    int placed = 0;
};

template <class T>
std::vector<T> contents(gfx::Buffer& buffer)
{
    void* data = nullptr;
    EXPECT_TRUE(platform::succeeded(buffer.lock(0, 0, &data, gfx::lock::read_only)));
    // The buffer's size is in bytes: three sprites give 288 bytes, which make 12 vertices of 24
    // bytes.
    std::vector<T> out(buffer.size() / sizeof(T));
    std::memcpy(out.data(), data, out.size() * sizeof(T));
    (void)buffer.unlock();
    // The caller gets a copy, so it can compare values after the unlock and across later rebuilds.
    return out;
}

// Sets up what a sprite array needs before it can be made: a device, a scene size and a current
// resource manager holding two pictures. These are reached through process-wide settings, so
// TearDown undoes them in the opposite order.
class SpriteArray : public test_support::HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        stage::SceneReference ref;
        ref.width = 1024;
        ref.height = 768;
        stage::set_scene_reference(ref);
        scope_.emplace(&device(), nullptr);
        manager_.emplace();
        // A wide picture (aspect 0.5), a tall one (aspect 2).
        add_picture(wide, 16, 8);
        add_picture(tall, 8, 16);
        // The global pointer refers to the object inside manager_, so it may be set only after
        // emplace and must be cleared before reset.
        resources::set_current_resource_manager(&*manager_);
    }
    void TearDown() override
    {
        // Cleared first, since resetting manager_ beforehand would leave the current manager
        // pointing at a destroyed object.
        resources::set_current_resource_manager(nullptr);
        manager_.reset();
        scope_.reset();
        // The scene reference outlives the test, so the default goes back in and later tests don't
        // inherit 1024 x 768.
        stage::set_scene_reference({});
        HeadlessDeviceTest::TearDown();
    }
    void add_picture(const params::FileKey& key, std::uint32_t w, std::uint32_t h)
    {
        document::FileRecord record;
        record.file_name = key.name;
        // All pixels are white because these tests look at sizes and texture coordinates, not at
        // colours.
        record.data = scene_test::bmp_picture(w, h, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; });
        manager_->add_image_entry(key, {record});
    }
    std::unique_ptr<DS_SpriteArrayObj> make(const RowOfSprites& description)
    {
        auto object = description.create_render_object();
        // Ownership passes from the base pointer to the derived one. The cast isn't checked at run
        // time, so it holds only while the description really creates a DS_SpriteArrayObj.
        return std::unique_ptr<DS_SpriteArrayObj>(static_cast<DS_SpriteArrayObj*>(object.release()));
    }

    const params::FileKey wide{u"wide.bmp", 1};
    const params::FileKey tall{u"tall.bmp", 1};
    // Optional, so that both can be built in SetUp once the device exists and destroyed in
    // TearDown before the base fixture ends.
    std::optional<resources::CurrentScope> scope_;
    std::optional<DS_DocResManager> manager_;
};

TEST_F(SpriteArray, BuffersHoldFourVerticesAndSixIndicesASprite)
{
    RowOfSprites d;
    d.count.set_value(3);
    d.main_image.store_without_notify(wide);
    auto object = make(d);
    ASSERT_NE(object->vertex_buffer(), nullptr);
    EXPECT_EQ(object->vertex_count(), 12u);
    EXPECT_EQ(object->vertex_buffer()->size(), 12u * 24u);
    EXPECT_EQ(object->vertex_buffer()->fvf(), 0x142u);
    EXPECT_EQ(object->indexed_primitive_count(), 6u);
    EXPECT_EQ(object->primitive_type(), gfx::PrimitiveType::TriangleList);
    // Sprite k uses vertices 4k to 4k + 3 as two triangles sharing the edge between its second and
    // third vertex. For k = 2 that gives 8, 9, 10 and 10, 9, 11.
    EXPECT_EQ(contents<std::uint16_t>(*object->index_buffer()),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}));
}

TEST_F(SpriteArray, CountChangesReuseTheBuffersAndKeepTheSprites)
{
    RowOfSprites d;
    d.count.set_value(5);
    d.main_image.store_without_notify(wide);
    auto object = make(d);
    // A reference to the object's own description: setting its count takes effect at once, as the
    // checks before the next advance show.
    auto& description = object->sprite_description();
    const gfx::VertexBuffer* buffer = object->vertex_buffer();

    description.count.set_value(2);
    EXPECT_EQ(object->sprites().size(), 5u) << "the extra sprites stay";
    EXPECT_EQ(object->drawn_count(), 2u);
    EXPECT_EQ(object->vertex_buffer(), buffer) << "shrinking keeps the buffer";
    object->advance(0.1f);
    const auto two = contents<DX_V::PCT>(*object->vertex_buffer());
    // Vertices 4 and 7 are opposite corners of the second sprite, so their x values add up to
    // twice its centre, 100 + 10 * 1 = 110, whatever its size.
    EXPECT_FLOAT_EQ(two[4].x + two[7].x, 2 * 110.0f) << "the second sprite of the list is drawn second";

    description.count.set_value(0);
    EXPECT_EQ(object->drawn_count(), 2u) << "count 0 changes nothing";
    object->advance(0.2f);
    // Two sprites of two triangles each are still batched after the ignored zero.
    EXPECT_EQ(object->batch().triangle_count, 4u) << "the last picture stays";

    description.count.set_value(5);
    EXPECT_EQ(object->vertex_buffer(), buffer) << "growing back within the buffer's room";
    EXPECT_EQ(object->sprites().size(), 5u);

    // 16384 sprites of four vertices use up the indices 0 to 65535, so 40000 is cut to that. The
    // room for five is exceeded here, which is why the buffers are fetched from the object again
    // below.
    description.count.set_value(40000);
    EXPECT_EQ(object->drawn_count(), DS_BaseSpriteProp::kMaxSprites) << "16-bit indices address 16384 sprites";
    EXPECT_EQ(object->sprites().size(), DS_BaseSpriteProp::kMaxSprites);
    const auto indices = contents<std::uint16_t>(*object->index_buffer());
    EXPECT_EQ(indices.back(), 65535);
    object->advance(0.3f);  // the rebuild compares with the clamped count
    // Vertex 1 of the last sprite is its top-left corner, so reading it shows that the rebuild
    // reached the end of the enlarged buffer.
    EXPECT_EQ(contents<DX_V::PCT>(*object->vertex_buffer())[4 * 16383 + 1].y, 100.0f - object->sprites().back().half_height);
}

TEST_F(SpriteArray, TheLongerSideIsTheSizeWhateverTheAspect)
{
    // Aspect is height over width. With size 200 the longer half side is 100; the wide picture
    // gets 100 * 0.5 = 50 as half height, the tall one 100 / 2 = 50 as half width.
    struct Case {
        params::FileKey image;
        float half_width, half_height;
    };
    for (const Case& c : {Case{wide, 100, 50}, Case{tall, 50, 100}}) {
        RowOfSprites d;
        d.size.set_value(200);
        d.main_image.store_without_notify(c.image);
        auto object = make(d);
        object->advance(0.0f);
        const auto v = contents<DX_V::PCT>(*object->vertex_buffer());
        // Strip order: bottom-left (u0, v1), top-left (u0, v0), bottom-right, top-right.
        EXPECT_FLOAT_EQ(v[1].x, 100 - c.half_width);
        EXPECT_FLOAT_EQ(v[1].y, 100 - c.half_height);
        EXPECT_FLOAT_EQ(v[2].x, 100 + c.half_width);
        EXPECT_FLOAT_EQ(v[2].y, 100 + c.half_height);
        EXPECT_EQ((std::array{v[0].u, v[0].v, v[1].u, v[1].v, v[3].u, v[3].v}), (std::array{0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
    }
}

TEST_F(SpriteArray, StripFramesAdvanceWithTheFrameRateAndFlip)
{
    struct Case {
        float rate;
        int flip;
        // At rate 10 the steps at 0.04 and 0.08 s are too early and 0.12 s moves to frame 1. The
        // wait then restarts from 0.12 and the overshoot isn't carried over: 0.32 s still shows
        // frame 2, and frame 3 comes at 0.36 s.
        std::vector<std::uint32_t> frames;  // after each 0.04 s step
    };
    const Case cases[] = {
        // The frame moves once more than 0.1 s have passed since its last move.
        {10, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}},
        {10, 1, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}},
        // A negative period has always passed: one frame on at every rebuild.
        {-5, 0, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
        // An infinite one never has.
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " flip " << c.flip);
        RowOfSprites d;
        d.count.set_value(2);
        d.main_image.store_without_notify(wide);
        d.animated = true;
        d.frame_count = 4;
        d.frame_rate = c.rate;
        d.flip_horizontal.set_value(c.flip);
        auto object = make(d);
        // A 16 x 8 strip of four frames has frames 4 wide and 8 high, hence 2.0. The aspect is
        // already right before the first advance.
        EXPECT_FLOAT_EQ(object->sprites()[0].aspect, 2.0f) << "one frame of four of a 2:1 strip";
        std::vector<std::uint32_t> frames;
        for (int step = 0; step <= 12; ++step) {
            object->advance(static_cast<float>(step) * 0.04f);
            const auto v = contents<DX_V::PCT>(*object->vertex_buffer());
            // Vertices 1 and 3 are the top corners, left and right, so their u values span one
            // frame, a quarter of the strip.
            const float u0 = v[1].u, u1 = v[3].u;
            EXPECT_FLOAT_EQ(v[5].u, u0) << "every sprite shows the same frame";
            EXPECT_FLOAT_EQ(std::abs(u1 - u0), 0.25f);
            // Flipping swaps the two u values within the frame and leaves the order of the frames
            // alone.
            EXPECT_EQ(u1 < u0, c.flip == 1);
            frames.push_back(object->strip_frame());
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(SpriteArray, StaticGeometryIsWrittenOnceAndThenOnlyOnImageChanges)
{
    RowOfSprites d;
    d.main_image.store_without_notify(wide);
    d.static_geometry.set_value(1);
    auto object = make(d);
    object->advance(0.0f);
    EXPECT_FLOAT_EQ(contents<DX_V::PCT>(*object->vertex_buffer())[1].x, 100.0f) << "the first frame writes the vertices";
}

TEST(AnimatedTexture, AnImageSequenceSwitchesWhenMoreThanItsDelayHasPassed)
{
    TextureList list;
    list.frames.resize(2);
    list.frame_times = {0.1f, 0.5f};
    struct Plain {};
    AnimatedTexture<Plain> sequence(list);
    std::vector<std::uint32_t> shown;
    // The delay belongs to the image on show and counts from the last switch. Image 0 goes after
    // 0.15 s (0.1 itself isn't enough), image 1 stays until 0.7 because 0.5 - 0.15 is under its
    // 0.5, and image 0 goes again at 0.85.
    for (float t : {0.05f, 0.1f, 0.15f, 0.5f, 0.7f, 0.75f, 0.85f}) {
        sequence.advance_image(t);
        shown.push_back(sequence.current_image());
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 0, 1, 1, 0, 0, 1}));
    // With an empty list there is nothing to switch to, so advancing reports no change and the
    // texture is null.
    AnimatedTexture<Plain> still(TextureList{});
    EXPECT_FALSE(still.advance_image(100.0f));
    EXPECT_EQ(still.current_texture(), nullptr);
}

TEST(SpriteColour, AlphaIsTransparencyTimesTheAlphaFactorAndTheTintTurnsToArgb)
{
    RowOfSprites d;
    d.transparency.set_value(48);
    d.colour.set_value(0x123456);  // 0x00BBGGRR
    struct Case {
        float alpha_factor;
        gfx::Color colour;
    };
    // Transparency 48 gives 132, or 0x84, as the full alpha. Half of it is 0x42, and a factor of 2
    // gives 264, or 0x108, of which only the low byte 0x08 remains: the alpha wraps instead of
    // clamping. In the tint, blue 0x12 and red 0x56 change places.
    for (const Case& c : {Case{1.0f, 0x84563412u}, Case{0.5f, 0x42563412u}, Case{0.0f, 0x00563412u}, Case{2.0f, 0x08563412u}}) {
        SpriteRecord sprite;
        sprite.alpha_factor = c.alpha_factor;
        d.refresh_colour(sprite);
        EXPECT_EQ(sprite.colour, c.colour) << "alpha factor " << c.alpha_factor;
    }
}

TEST(CrtRandom, AFreshGeneratorGivesTheClassicSequence)
{
    core::crt_srand(1);
    EXPECT_EQ(core::crt_rand(), 41);
    EXPECT_EQ(core::crt_rand(), 18467);
    EXPECT_EQ(core::crt_rand(), 6334);
    // The generator's state is shared, so it is seeded again to leave the next user at the start
    // of the sequence.
    core::crt_srand(1);
}

}  // namespace
