// Butterflies: instances come and go with the count, the flight stays near the rectangle and
// turns back at its edges, wings flap with the object's clock, size scales every butterfly,
// and the record reads both versions.
#include <gtest/gtest.h>

#include <cmath>

#include "document/buffer_writer.h"
#include "document/record_writer.h"
#include "objects/family_fixture.h"
#include "objects3d/ac_butterfly.h"
#include "objects3d/ds_3d_obj_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "params/param_io.h"

namespace {

class Butterflies : public objects_test::FamilyTest {
protected:
    // The render object of `d` (no device: the parts stay empty, the flight runs).
    static std::unique_ptr<DS_3DObjArray> make(const DS_ButterflyConstructor& d)
    {
        return std::unique_ptr<DS_3DObjArray>(static_cast<DS_3DObjArray*>(d.create_render_object().release()));
    }
    static AC_Butterfly& flight(const DS_Frame& body) { return static_cast<AC_Butterfly&>(*body.animation); }
};

TEST(ApproachValue, MovesAtItsRateAndStopsAtTheTarget)
{
    ApproachValue v{0, 0, 50};
    v.set_target(10);
    v.step(0.1f);
    EXPECT_FLOAT_EQ(v.current, 5);
    v.step(0.5f);
    EXPECT_FLOAT_EQ(v.current, 10) << "never past the target";
    v.set_target(-20, 100);
    EXPECT_FLOAT_EQ(v.rate, -100) << "the rate points at the target";
    v.step(1);
    EXPECT_FLOAT_EQ(v.current, -20);
    v.set_target(0);
    EXPECT_FLOAT_EQ(v.rate, 100) << "a rate of 0 keeps the old speed";
}

TEST_F(Butterflies, CountAddsAtTheEndAndRemovesTheOldest)
{
    DS_ButterflyConstructor d;
    d.count.set_value(3);
    auto array = make(d);
    ASSERT_EQ(array->instances().size(), 3u);
    const DS_Frame* last = array->instances()[2].get();
    array->model().count.set_value(1);
    ASSERT_EQ(array->instances().size(), 1u);
    EXPECT_EQ(array->instances()[0].get(), last);
    array->model().count.set_value(3);
    ASSERT_EQ(array->instances().size(), 3u);
    EXPECT_EQ(array->instances()[0].get(), last);
    // Bodies are mesh part 0, the two wings of each mesh part 1.
    EXPECT_EQ(array->parts()[0]->instances.size(), 3u);
    EXPECT_EQ(array->parts()[1]->instances.size(), 6u);
    EXPECT_TRUE(array->parts()[1]->two_sided);
    EXPECT_FALSE(array->parts()[0]->two_sided);
    array->model().count.set_value(1u << 30);
    EXPECT_EQ(array->instances().size(), DS_3D_Obj_Ctrl::max_instances) << "a document cannot ask for millions";
}

TEST_F(Butterflies, StayNearTheirRectangleOverALongFlight)
{
    DS_ButterflyConstructor d;
    d.count.set_value(8);
    d.left = 0.2f, d.right = 0.8f, d.top = 0.25f, d.bottom = 0.75f;
    auto array = make(d);
    // Crossing an edge only starts the turn back: a butterfly at full speed overshoots a little.
    constexpr float margin = 160;
    float worst = 0;
    for (int frame = 0; frame < 30 * 120; ++frame) {
        array->advance(static_cast<float>(frame) / 30);
        for (const auto& body : array->instances()) {
            const core::Vector3& p = flight(*body).position;
            worst = std::max({worst, 200 - p.x, p.x - 800, 200 - p.y, p.y - 600});
            // The body is drawn where the flight is.
            EXPECT_NEAR(body->world.m[3][0], p.x, 20.0f);
        }
    }
    EXPECT_LT(worst, margin);
}

TEST_F(Butterflies, TurnBackAtTheEdges)
{
    struct Case {
        core::Vector3 at;
        int requested_mode;
        float climb_target, heading_target, speed_target;
    };
    // Scene 1000 x 800, rectangle 200..800 x 200..600.
    const Case cases[] = {
        {{500, 150, 0}, 1, 100, 999, 50},   // above the top: glide down
        {{500, 650, 0}, 0, -190, 999, 50},  // below the bottom: climb
        {{850, 400, 0}, 0, 50, -180, 300},  // past the right: turn left, hurry
        {{150, 400, 0}, 0, 50, 0, 300},     // past the left: turn right, hurry
    };
    for (const Case& c : cases) {
        DS_ButterflyConstructor d;
        d.left = 0.2f, d.right = 0.8f, d.top = 0.25f, d.bottom = 0.75f;
        auto array = make(d);
        AC_Butterfly& b = flight(*array->instances()[0]);
        b.position = c.at;
        b.heading = {90, 90, 350};
        b.last_decision = 1000;  // no random decision this frame
        array->advance(0.001f);
        EXPECT_EQ(b.requested_mode, c.requested_mode) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(b.climb.target, c.climb_target) << c.at.x << "," << c.at.y;
        if (c.heading_target != 999) {
            EXPECT_FLOAT_EQ(b.heading.target, c.heading_target);
            EXPECT_FLOAT_EQ(std::fabs(b.heading.rate), 350);
        }
        EXPECT_FLOAT_EQ(b.speed.target, c.speed_target);
    }
}

TEST_F(Butterflies, WingsFlapWithTheObjectsClock)
{
    float first_stroke[2];
    for (int i = 0; i < 2; ++i) {
        DS_ButterflyConstructor d;
        d.speed.set_value(i == 0 ? 50 : 100);
        auto array = make(d);
        array->advance(0.05f);
        first_stroke[i] = flight(*array->instances()[0]).wing_angle;
    }
    EXPECT_FLOAT_EQ(first_stroke[0], 0.05f * 7 * 100);
    EXPECT_FLOAT_EQ(first_stroke[1], 2 * first_stroke[0]) << "speed 100 flaps twice as fast";

    // Over a second the wings go up and down between their limits, and the two wings mirror.
    DS_ButterflyConstructor d;
    auto array = make(d);
    const DS_Frame& body = *array->instances()[0];
    float low = 0, high = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        array->advance(static_cast<float>(frame) / 30);
        low = std::min(low, flight(body).wing_angle);
        high = std::max(high, flight(body).wing_angle);
        if (flight(body).wing_angle != 0) {
            EXPECT_NE(body.children[0]->counter_clockwise, body.children[1]->counter_clockwise) << "mirrored wings cull oppositely";
        }
    }
    EXPECT_LT(low, -40);
    EXPECT_GT(high, 40);
}

TEST_F(Butterflies, SizeScalesEveryButterfly)
{
    DS_ButterflyConstructor d;
    d.count.set_value(2);
    auto array = make(d);
    const auto scale_of = [](const DS_Frame& f) { return std::hypot(f.world.m[0][0], f.world.m[0][1], f.world.m[0][2]); };
    array->advance(0.1f);
    for (const auto& body : array->instances()) EXPECT_NEAR(scale_of(*body), 0.5f, 1e-4f) << "size 100 keeps the model's half scale";
    array->model().size.set_value(200);
    array->advance(0.2f);
    for (const auto& body : array->instances()) EXPECT_NEAR(scale_of(*body), 1.0f, 1e-4f);
}

TEST_F(Butterflies, RecordsOfBothVersionsRead)
{
    DS_ButterflyConstructor d;
    d.count.set_value(4);
    d.wing_size = 1.5f;
    d.spare1.set_value(7);
    d.image.set_value({u"wing.png", 3});
    const auto back = objects_test::round_trip(d, u"DS_ButterflyConstructor");
    EXPECT_EQ(back->count.value(), 4u);
    EXPECT_FLOAT_EQ(back->wing_size, 1.5f);
    EXPECT_EQ(back->spare1.value(), 7u);
    EXPECT_EQ(back->image.key(), (params::FileKey{u"wing.png", 3}));

    // Version 1 has no wing size: the default stays.
    document::BufferWriter out;
    document::write_frame(out, u"DS_ButterflyConstructor", 1);
    params::write_wire(out, d.body_image.key());
    params::write_wire(out, d.body_mesh.key());
    out.write_uint(50);
    out.write_uint(50);
    d.DS_3D_Obj_Ctrl::write(out);
    ResourceBuffer buffer(out.bytes());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    const auto old = in.read_fixed<DS_ButterflyConstructor>();
    EXPECT_EQ(in.offset(), out.bytes().size());
    EXPECT_FLOAT_EQ(old->wing_size, 1.0f);
    EXPECT_EQ(old->count.value(), 4u);
}

}  // namespace
