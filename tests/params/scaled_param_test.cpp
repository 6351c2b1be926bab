// The parameters that compute something: scaled outputs, the speed clock, colour, rectangle
// and quad.
#include <gtest/gtest.h>

#include <cstring>

#include "document/buffer_writer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "params/media_color.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "params/media_speed_param.h"
#include "params/param_binder.h"

namespace {

// Checks parameters whose useful result is derived from the stored value: scaled bytes and floats,
// a clock step, colour channels, and groups of numbers kept as one record. Scaled outputs must be
// current by the time an owner's callback reads them. The rectangle and quad tests share
// write_part and read_back, which pass a group through the field writer and reader, and then check
// both the record's size and that reading notifies nobody.
TEST(ScaledParam, ByteOutputTruncatesAndWrapsWithoutClamping)
{
    struct Case {
        unsigned int value;
        float scale;
        float offset;
        unsigned char expected;
    };
    const Case cases[] = {
        {100, 2.5f, 0.0f, 250},        // 250
        {103, 2.5f, 0.0f, 1},          // 257.5 -> 257 -> low byte 1
        {10, 1.0f, 0.9f, 10},          // 10.9 truncates toward zero
        {0, 1.0f, -1.5f, 0xFF},        // -1.5 -> -1 -> 0xFF
        {0xFFFFFFFFu, 1.0f, 0.0f, 0},  // beyond int32: the conversion's 0x80000000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starts at 0, so in the value-0 case the set below repeats the constructor's value, and
        // 0xFF must already come out of construction.
        UINTSclaleTo<unsigned char> param(0, c.scale, c.offset);
        param.set_value(c.value);
        EXPECT_EQ(param.output(), c.expected);
    }
}

TEST(ScaledParam, FloatOutputTakesTheValueAsUnsigned)
{
    // Read as signed, this value would give -1. As unsigned it is 4294967295, which a float rounds
    // to 4294967296.
    UINTSclaleTo<float> big(0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(big.output(), 4294967296.0f);
    UINTSclaleTo<float> zoom(120, 0.01f);
    EXPECT_FLOAT_EQ(zoom.output(), 1.2f);
    MediaFloat<unsigned int> same(120, 0.01f);
    EXPECT_FLOAT_EQ(same.output(), 1.2f);
}

TEST(ScaledParam, OutputIsFreshBeforeOwnerCallbacksAndAfterScaleChanges)
{
    struct Owner {
        UINTSclaleTo<float>* param = nullptr;
        float seen = -1.0f;
        // Reads the output from inside the notification. An output recomputed after the callbacks
        // would still be the old 0 here instead of 50 * 0.02 = 1.
        void on_change() { seen = param->output(); }
    } owner;
    UINTSclaleTo<float> speed(0, 0.02f);
    owner.param = &speed;
    ParamBinder<decltype(owner)> binder(owner);
    binder.bind(speed, &decltype(owner)::on_change);
    speed.set_value(50);
    EXPECT_FLOAT_EQ(owner.seen, 1.0f);
    // Changing the scale recomputes the output without a new value: 50 * 0.04 = 2.
    speed.set_scale(0.04f);
    EXPECT_FLOAT_EQ(speed.output(), 2.0f);
    UINTSclaleTo<float> copy(speed);
    // The copy carries the changed scale along, 25 * 0.04 = 1, and has an output of its own.
    copy.set_value(25);
    EXPECT_FLOAT_EQ(copy.output(), 1.0f);
    EXPECT_FLOAT_EQ(speed.output(), 2.0f);
}

TEST(MediaSpeedParam, ClockClampsStepsAndRestartsWhenTimeGoesBack)
{
    MediaSpeedParam speed(50, 0.02f);  // output 1.0
    struct Step {
        float time;
        float advance;
    };
    float phase = 0.0f;
    // The elapsed time is limited to 0.2 at this speed: the first jump to 10.0 and the half second
    // after it both give 0.2. From 10.5 to 10.6 the real 0.1 passes through. Going back to 9.0
    // gives a step of 0 but keeps the phase, and 9.05 is then measured from 9.0. The phase ends at
    // 0.55.
    for (const Step s : {Step{10.0f, 0.2f}, Step{10.5f, 0.2f}, Step{10.6f, 0.1f}, Step{9.0f, 0.0f}, Step{9.05f, 0.05f}}) {
        SCOPED_TRACE(s.time);
        speed.advance(s.time);
        phase += s.advance;
        EXPECT_NEAR(speed.step(), s.advance, 1e-5f);
        EXPECT_NEAR(speed.phase(), phase, 1e-5f);
    }
    MediaSpeedParam fast(100, 0.02f);  // output 2.0
    // The clock starts at time 0, so 0.1 has elapsed and the speed of 2 doubles it.
    fast.advance(0.1f);
    EXPECT_FLOAT_EQ(fast.step(), 0.2f);
}

TEST(MediaColor, RedLivesInTheLowByteAndSwapsForTheDevice)
{
    const MediaColor red(0x0000FFu);
    EXPECT_EQ(red.red(), 0xFF);
    EXPECT_EQ(red.d3d_color(), 0xFF0000u);
    // Three different channels show that only the outer bytes trade places: blue 0x40 moves to the
    // bottom, green 0x80 stays in the middle.
    const MediaColor mixed(0x408000u);
    EXPECT_EQ(mixed.red(), 0x00);
    EXPECT_EQ(mixed.green(), 0x80);
    EXPECT_EQ(mixed.blue(), 0x40);
    EXPECT_EQ(mixed.d3d_color(), 0x008040u);
}

// Writes the fields of `part` (a group without a frame).
template <class Part>
void write_part(document::BufferWriter& out, Part& part)
{
    params::FieldWriter writer(out, 0);
    part.fields(writer);
}

// Reads `part` back from what `out` holds; the bytes read.
template <class Part>
std::size_t read_back(const document::BufferWriter& out, Part& part)
{
    ResourceBuffer buffer(out.bytes());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    params::read_fields(in, 0, part);
    // Returned so that callers can compare it with the record's size and see that the reader
    // consumed exactly what was written.
    return buffer.offset();
}

TEST(MediaRectangle, ContainsItsEdgesAndIsSixIntsStoredSilently)
{
    MediaRectangle rect;
    rect.left.set_value(-10);
    rect.right.set_value(10);
    rect.top.set_value(0);
    rect.bottom.set_value(5);
    rect.anchor_x.set_value(400);
    rect.anchor_y.set_value(300);
    // Both corners count as inside. The anchor of 400, 300 does not shift the test, which uses the
    // four edges alone.
    EXPECT_TRUE(rect.contains(-10, 0));
    EXPECT_TRUE(rect.contains(10, 5));
    // The coordinate is compared with its fraction; cut down to 10 it would pass.
    EXPECT_FALSE(rect.contains(10.5, 5));
    EXPECT_FALSE(rect.contains(0, -1));

    document::BufferWriter out;
    write_part(out, rect);
    ASSERT_EQ(out.bytes().size(), 24u);
    MediaRectangle copy;
    struct Owner {
        int changes = 0;
        void on_change() { ++changes; }
    } owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(copy.left, &Owner::on_change);
    EXPECT_EQ(read_back(out, copy), 24u);
    EXPECT_EQ(copy.left.value(), -10);
    EXPECT_EQ(copy.bottom.value(), 5);
    EXPECT_EQ(copy.anchor_y.value(), 300);
    EXPECT_EQ(owner.changes, 0);
}

TEST(MediaQuad, RecordIsTheCornersInOrder)
{
    MediaQuad quad;
    for (int i = 0; i < 4; ++i) {
        const auto f = static_cast<float>(i);
        // Corner i is (i, i + 0.5, -i), so a swapped corner or component would show up after
        // reading.
        quad.corners[static_cast<std::size_t>(i)].set_value({f, f + 0.5f, -f});
    }
    document::BufferWriter out;
    write_part(out, quad);
    ASSERT_EQ(out.bytes().size(), 48u);
    float second_x = 0;
    // Each corner takes three four-byte floats, so byte 12 is the x of corner 1.
    std::memcpy(&second_x, out.bytes().data() + 12, 4);
    EXPECT_EQ(second_x, 1.0f);
    MediaQuad copy;
    EXPECT_EQ(read_back(out, copy), 48u);
    EXPECT_TRUE(params::same_value(copy.corners[3].value(), core::Vector3{3.0f, 3.5f, -3.0f}));

    struct Owner {
        int changes = 0;
        void on_change() { ++changes; }
    } owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(copy.corners[3], &Owner::on_change);
    copy.corners[3].set_value({3.0f, 3.5f, -3.0f});
    EXPECT_EQ(owner.changes, 0) << "equal in every component";
    copy.corners[3].set_value({3.0f, 3.5f, -2.0f});
    EXPECT_EQ(owner.changes, 1);
}

}  // namespace
