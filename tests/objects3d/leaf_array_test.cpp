// Tumbling arrays: the drift direction, copies that cover the scene and come back on the far
// edge, pauses that move nothing far, copies in step with the count, the record.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/family_fixture.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "objects3d/ds_sream_anim.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "support/headless_device.h"

namespace {

// The tests build a render object from a constructor object, move it with advance(), which takes
// absolute seconds, and read each copy's position from the animation on its frame.
class LeafArrays : public objects_test::FamilyTest {
protected:
    // Ownership passes from the returned pointer through release() into the new one. The downcast
    // is unchecked, so it holds only while create_render_object() makes this very type.
    static std::unique_ptr<DS_3D_in_2D_array> make(const DS_3D_in_2D_array_Constructor& d)
    {
        return std::unique_ptr<DS_3D_in_2D_array>(static_cast<DS_3D_in_2D_array*>(d.create_render_object().release()));
    }
    // Returns the position by value, so samples kept from one frame stay unchanged when the copies
    // move on.
    static core::Vector2 where(const DS_Frame& copy) { return static_cast<const DS_SreamAnim&>(*copy.animation).position(); }
};

TEST(LeafDrift, DirectionGivesTheDriftAndTheSideways)
{
    struct Case {
        std::int32_t degrees;
        core::Vector2 drift, sideways;
    };
    // Angles run counter-clockwise while y grows downwards, so 90 drifts up, (0, -1), and 270
    // down. Sideways is the drift a quarter turn further: for 0 it equals the drift for 90.
    const Case cases[] = {{0, {1, 0}, {0, -1}}, {90, {0, -1}, {-1, 0}}, {270, {0, 1}, {1, 0}}, {180, {-1, 0}, {0, 1}}};
    for (const Case& c : cases) {
        DS_3D_in_2D_array_Constructor d;
        d.set_direction(c.degrees);
        EXPECT_NEAR(d.drift().x, c.drift.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(d.drift().y, c.drift.y, 1e-5f) << c.degrees;
        EXPECT_NEAR(d.sideways().x, c.sideways.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(d.sideways().y, c.sideways.y, 1e-5f) << c.degrees;
    }
}

TEST_F(LeafArrays, CopiesFallStraightDownAndComeBackAboveTheTop)
{
    DS_3D_in_2D_array_Constructor d;
    d.count.set_value(50);
    d.size.set_value(40);
    d.set_direction(270);
    auto array = make(d);
    ASSERT_EQ(array->part().instances.size(), 50u);
    std::vector<core::Vector2> last;
    for (const DS_Frame* copy : array->part().instances) last.push_back(where(*copy));
    int wrapped = 0;
    for (int frame = 1; frame < 30 * 20; ++frame) {
        array->advance(static_cast<float>(frame) / 30);
        for (std::size_t i = 0; i < last.size(); ++i) {
            const core::Vector2 now = where(*array->part().instances[i]);
            // The drift is straight down, so a smaller y than in the last frame can only mean that
            // the copy was put back at the top.
            if (now.y < last[i].y) {
                // Gone past the bottom edge: back in above the top at a random x.
                EXPECT_GT(last[i].y, H + 20);
                // Half of size 40 is 20, so a copy re-enters just above the scene, wholly out of
                // sight, as it had to be 20 below the bottom before leaving.
                EXPECT_FLOAT_EQ(now.y, -20);
                EXPECT_GE(now.x, 0);
                EXPECT_LE(now.x, W);
                ++wrapped;
            } else {
                EXPECT_FLOAT_EQ(now.x, last[i].x) << "no wobble, no sideways drift";
            }
            last[i] = now;
        }
    }
    // Makes sure the branch for returning copies really ran during the 20 seconds.
    EXPECT_GT(wrapped, 10);
}

TEST_F(LeafArrays, CopiesCoverTheSceneAndDriftInTheirDirection)
{
    DS_3D_in_2D_array_Constructor d;
    d.count.set_value(400);
    d.size.set_value(30);
    d.wobble.set_value(50);
    d.wobble_rate.set_value(30);
    d.set_direction(0);  // to the right
    auto array = make(d);
    // Fixes the starting time at 0, so the next call moves the copies by exactly 0.1 s.
    array->advance(0);
    std::vector<core::Vector2> start;
    for (const DS_Frame* copy : array->part().instances) start.push_back(where(*copy));
    array->advance(0.1f);
    int quarters[4] = {};
    float moved_right = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const core::Vector2 now = where(*array->part().instances[i]);
        moved_right += now.x - start[i].x;
        // The right half adds 1 and the lower half adds 2, so the index 0 to 3 names the quarter;
        // the lower right is 3. An even spread of 400 copies puts about 100 in each.
        quarters[(now.x > W / 2 ? 1 : 0) + (now.y > H / 2 ? 2 : 0)] += 1;
    }
    for (const int q : quarters) EXPECT_GT(q, 60) << "spread over the whole scene";
    // The slowest drift is 0.07 * 50 * 50 = 175 pixels a second, or 17.5 in 0.1 s; the mean must
    // exceed nine tenths of that, 15.75.
    EXPECT_GT(moved_right / static_cast<float>(start.size()), 0.1f * 0.07f * 50 * 50 * 0.9f);
}

TEST_F(LeafArrays, APauseMovesACopyAtMostAFifthOfASecond)
{
    DS_3D_in_2D_array_Constructor d;
    d.count.set_value(5);
    auto array = make(d);
    array->advance(1);
    std::vector<core::Vector2> before;
    for (const DS_Frame* copy : array->part().instances) before.push_back(where(*copy));
    // The clock jumps by 8 seconds, but the copies may move only as if 0.2 s had passed.
    array->advance(9);
    // At the fastest drift, 0.13 * 50 * 50 = 325 pixels a second, 0.2 s gives 65 pixels; the full
    // 8 seconds would give 2600.
    const float most = 0.2f * 0.13f * 50 * 50;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const core::Vector2 now = where(*array->part().instances[i]);
        if (now.x < before[i].x) continue;  // came back on the left edge
        EXPECT_LE(now.x - before[i].x, most + 1e-3f);
    }
}

TEST_F(LeafArrays, CountAddsAndRemovesTheOldestAndZeroShowsNothing)
{
    DS_3D_in_2D_array_Constructor d;
    EXPECT_EQ(make(d)->part().instances.size(), 0u) << "count 0 by default";
    d.count.set_value(3);
    auto array = make(d);
    // This plain pointer stays valid only because lowering the count removes copies from the front
    // and leaves the last one alive.
    const DS_Frame* newest = array->part().instances[2];
    // The count is changed on the render object's model, and the copies follow at once, without an
    // advance() between.
    array->model().count.set_value(1);
    ASSERT_EQ(array->part().instances.size(), 1u);
    EXPECT_EQ(array->part().instances[0], newest);
    // 2147483648 copies are cut to max_copies instead of being created.
    array->model().count.set_value(1u << 31);
    EXPECT_EQ(array->part().instances.size(), DS_3D_in_2D_array_Constructor::max_copies);
}

TEST_F(LeafArrays, AModelThatCannotBeReadDrawsNothingAndStillMoves)
{
    DS_3D_in_2D_array_Constructor d;
    d.count.set_value(2);
    // Three bytes are only the beginning of a mesh file's header, so loading fails and the part
    // keeps a null mesh.
    d.mesh.data = {std::byte{'x'}, std::byte{'o'}, std::byte{'f'}};
    auto array = make(d);
    EXPECT_EQ(array->part().mesh, nullptr);
    // Nothing is checked after this call: the test passes if moving copies without a mesh does not
    // crash.
    array->advance(0.5f);
}

TEST_F(LeafArrays, ThePictureMayNameAModuleResourceInsteadOfCarryingItsBytes)
{
    const auto device = test_support::make_headless_device(16, 16);
    // The device is made current before the manager exists, and the second scope then adds the
    // manager. Locals are destroyed in reverse order, so both objects outlive the scope that
    // refers to them.
    const resources::CurrentScope scope(device.get(), nullptr);
    DS_DocResManager manager;
    const resources::CurrentScope with_manager(device.get(), &manager);
    DS_3D_in_2D_array_Constructor d;
    d.image.module = u"common_res.dll";
    d.image.resource_id = 71;  // the program's clock face
    EXPECT_NE(make(d)->part().texture, nullptr);
    d.image = {};
    EXPECT_EQ(make(d)->part().texture, nullptr) << "no bytes, no name, no module: no picture";
}

TEST_F(LeafArrays, RecordRoundTrips)
{
    DS_3D_in_2D_array_Constructor d;
    d.name = u"Leaves";
    d.count.set_value(12);
    d.size.set_value(90);
    d.tumble.set_value(70);
    d.set_direction(270);
    d.mesh.data = {std::byte{1}, std::byte{2}};
    d.mesh.file_name = u"leaf.x";
    d.image.data = {std::byte{3}};
    const auto back = objects_test::round_trip(d, u"DS_3D_in_2D_array_Constructor");
    EXPECT_EQ(back->name, u"Leaves");
    EXPECT_EQ(back->count.value(), 12u);
    EXPECT_EQ(back->tumble.value(), 70u);
    EXPECT_EQ(back->direction(), 270);
    // Shows that the drift vector matches the loaded direction: 270 points straight down, so y is
    // 1.
    EXPECT_NEAR(back->drift().y, 1, 1e-5f);
    EXPECT_EQ(back->mesh, d.mesh);
    EXPECT_EQ(back->image, d.image);
}

}  // namespace
