// Clocks: the hands show the local wall-clock time in the session's time zone, the placement
// box follows anchor and size, and the record round-trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <string>

#include "objects/family_fixture.h"
#include "objects3d/ds_3d_obj_array.h"
#include "objects3d/ds_clock_constructor.h"
#include "core/resource_ids.h"

namespace {

std::time_t g_now = 0;
std::time_t fixed_clock() { return g_now; }

// Sets TZ for the span of a test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

class Clocks : public objects_test::FamilyTest {
protected:
    static std::unique_ptr<DS_3DObjArray> make(const DS_ClockConstructor& d)
    {
        return std::unique_ptr<DS_3DObjArray>(static_cast<DS_3DObjArray*>(d.create_render_object().release()));
    }
    // Where a hand points on the screen, degrees clockwise from twelve: from the face's centre
    // to the hand's far end (the clock mesh's edge at +z, squeezed along the hand).
    static float pointing(const DS_Frame& face, const DS_Frame& hand)
    {
        const core::Vector3 centre = core::vec3_transform_coord({0, 0, 0}, face.world);
        const core::Vector3 tip = core::vec3_transform_coord({0, 0, 50}, hand.world);
        const float degrees = std::atan2(tip.x - centre.x, centre.y - tip.y) * 180 / std::numbers::pi_v<float>;
        return degrees < -0.01f ? degrees + 360 : degrees;
    }
};

TEST_F(Clocks, HandsShowTheLocalTime)
{
    const TimeZone india("<+0530>-5:30");
    struct Case {
        std::time_t utc;
        float hour, minute;  // degrees
    };
    const Case cases[] = {
        {1773093600, 105, 180},     // 03:30:00 local (22:00 UTC the day before)
        {1773124200, 0, 0},         // 12:00:00 local
        {1773159330, 292.5f, 273},  // 21:45:30 local
    };
    DS_ClockConstructor d;
    d.wall_clock = &fixed_clock;
    auto array = make(d);
    const DS_Frame& face = *array->instances()[0];
    for (const Case& c : cases) {
        g_now = c.utc;
        array->advance(1);
        EXPECT_NEAR(pointing(face, *face.children[0]), c.hour, 0.05f) << c.utc;
        EXPECT_NEAR(pointing(face, *face.children[1]), c.minute, 0.05f) << c.utc;
    }
    // The hour hand is the shorter one.
    const core::Vector3 hour_tip = core::vec3_transform_coord({0, 0, 50}, face.children[0]->world);
    const core::Vector3 minute_tip = core::vec3_transform_coord({0, 0, 50}, face.children[1]->world);
    const core::Vector3 centre = core::vec3_transform_coord({0, 0, 0}, face.world);
    EXPECT_LT(std::hypot(hour_tip.x - centre.x, hour_tip.y - centre.y), std::hypot(minute_tip.x - centre.x, minute_tip.y - centre.y));
}

TEST_F(Clocks, AFailedTimeReadingKeepsTheHandsWhereTheyWere)
{
    DS_ClockConstructor d;
    d.wall_clock = &fixed_clock;
    auto array = make(d);
    const DS_Frame& face = *array->instances()[0];
    const TimeZone utc("UTC0");
    g_now = 1773093600;  // 22:00 UTC
    array->advance(1);
    const float before = pointing(face, *face.children[1]);
    g_now = static_cast<std::time_t>(-1);
    array->advance(2);
    EXPECT_NEAR(pointing(face, *face.children[1]), before, 0.05f);
}

TEST_F(Clocks, ThePlacementBoxFollowsAnchorAndSize)
{
    DS_ClockConstructor d;
    EXPECT_EQ(d.placement.anchor_x.value(), 500) << "the middle of the scene";
    d.placement.anchor_x.set_value(640);
    d.placement.anchor_y.set_value(360);
    auto array = make(d);
    MediaRectangle& box = static_cast<DS_ClockConstructor&>(array->model()).placement;
    EXPECT_EQ(box.left.value(), 440);
    EXPECT_EQ(box.right.value(), 840);
    EXPECT_EQ(box.top.value(), 160);
    EXPECT_EQ(box.bottom.value(), 560);
    array->model().size.set_value(201);
    EXPECT_EQ(box.left.value(), 540) << "half the size, rounded down";
    EXPECT_EQ(box.bottom.value(), 460);
    array->advance(1);
    const DS_Frame& face = *array->instances()[0];
    EXPECT_NEAR(face.world.m[3][0], 640, 1e-3f);
    EXPECT_NEAR(face.world.m[3][1], 360, 1e-3f);
    // A mesh of radius 50 fills the box: 0.01 x size per unit.
    EXPECT_NEAR(std::hypot(face.world.m[0][0], face.world.m[0][1], face.world.m[0][2]), 2.01f, 1e-4f);
    EXPECT_TRUE(array->model().hit_test(600, 400));
    EXPECT_FALSE(array->model().hit_test(400, 400));
}

TEST_F(Clocks, RecordRoundTrips)
{
    DS_ClockConstructor d;
    d.placement.anchor_x.set_value(12);
    d.hands_image.set_value({u"hands.png", 2});
    d.count.set_value(2);
    const auto back = objects_test::round_trip(d, u"DS_ClockConstructor");
    EXPECT_EQ(back->placement.anchor_x.value(), 12);
    EXPECT_EQ(back->hands_image.key(), (params::FileKey{u"hands.png", 2}));
    EXPECT_EQ(back->count.value(), 2u);
    EXPECT_EQ(back->mesh.key(), params::FileKey::authoring_resource(core::resource_ids::clock_mesh));
}

}  // namespace
