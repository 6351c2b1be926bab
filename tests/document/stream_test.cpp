// The document stream: every primitive written by BufferWriter reads back through DS_IOF_R
// with the exact wire sizes of the format, and a short or lying buffer never reads outside
// itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_reader.h"
#include "document/record_writer.h"

namespace {

using document::BufferWriter;

// Takes ints so that characters and hex values can be mixed in one list; only the low 8 bits of
// each are kept.
std::vector<std::byte> bytes_of(std::initializer_list<int> values)
{
    std::vector<std::byte> out;
    for (const int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

// A reader over a copy of `bytes`.
struct Reading {
    // Members are initialised in the order they are declared, and each is built from the one
    // before it. Moving `buffer` above `bytes` would set it up on a vector that does not exist
    // yet.
    explicit Reading(std::vector<std::byte> data) : bytes(std::move(data)), buffer(bytes), stream(buffer) {}
    std::vector<std::byte> bytes;
    ResourceBuffer buffer;
    DS_IOF_R<ResourceBuffer> stream;
};

TEST(DocumentStream, EveryPrimitiveRoundTripsWithItsWireSize)
{
    struct Case {
        const char* name;
        std::size_t wire_size;
        // Both callbacks see only DS_IOF_Virtual, the base that BufferWriter and DS_IOF_R share,
        // so the calls go through the common interface.
        std::function<void(DS_IOF_Virtual&)> write;
        std::function<void(DS_IOF_Virtual&)> read_and_check;
    };
    const document::FileRecord file{7, u"common_res.dll", bytes_of({1, 2, 3}), u"a.png"};
    const document::NamedBlob blob{bytes_of({9, 8}), u"mask"};
    const Case cases[] = {
        {"int64", 8, [](auto& o) { o.write_int64(-5000000000LL); },
         [](auto& i) {
             // The targets start out different from the expected value, so a read that does
             // nothing fails. This number needs more than 32 bits, which also shows up a lost
             // upper half.
             std::int64_t v = 0;
             i.read_int64(v);
             EXPECT_EQ(v, -5000000000LL);
         }},
        {"float", 4, [](auto& o) { o.write_float(-1.5f); },
         [](auto& i) {
             float v = 0;
             i.read_float(v);
             EXPECT_EQ(v, -1.5f);
         }},
        {"point", 8,
         [](auto& o) {
             o.write_point({-3, 4});
         },
         [](auto& i) {
             document::Point v;
             i.read_point(v);
             EXPECT_EQ(v, (document::Point{-3, 4}));
         }},
        {"int", 4, [](auto& o) { o.write_int(-7); },
         [](auto& i) {
             std::int32_t v = 0;
             i.read_int(v);
             EXPECT_EQ(v, -7);
         }},
        {"uint", 4, [](auto& o) { o.write_uint(0xFFFFFFFEu); },
         [](auto& i) {
             std::uint32_t v = 0;
             i.read_uint(v);
             EXPECT_EQ(v, 0xFFFFFFFEu);
         }},
        {"byte", 1, [](auto& o) { o.write_byte(0xAB); },
         [](auto& i) {
             std::uint8_t v = 0;
             i.read_byte(v);
             EXPECT_EQ(v, 0xAB);
         }},
        {"bool", 1, [](auto& o) { o.write_bool(true); },
         [](auto& i) {
             bool v = false;
             i.read_bool(v);
             EXPECT_TRUE(v);
         }},
        {"long", 4, [](auto& o) { o.write_long(123456); },
         [](auto& i) {
             std::int32_t v = 0;
             i.read_long(v);
             EXPECT_EQ(v, 123456);
         }},
        {"string", 4 + 2 * 5, [](auto& o) { o.write_string(u"Hallo"); },
         [](auto& i) {
             ds_string v;
             i.read_string(v);
             EXPECT_EQ(v, u"Hallo");
         }},
        {"file record", 4 + (4 + 28) + (4 + 3) + (4 + 10), [&](auto& o) { o.write_file_record(file); },
         [&](auto& i) {
             // 53 bytes in all: 4 for the id, 4 + 2 * 14 for the module, 4 + 3 for the data and 4
             // + 2 * 5 for the name.
             document::FileRecord v;
             i.read_file_record(v);
             EXPECT_EQ(v, file);
         }},
        {"named blob", (4 + 2) + (4 + 8), [&](auto& o) { o.write_named_blob(blob); },
         [&](auto& i) {
             // 18 bytes: the data size and 2 bytes, then 4 bytes of string header and 4
             // characters.
             document::NamedBlob v;
             i.read_named_blob(v);
             EXPECT_EQ(v, blob);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferWriter out;
        c.write(out);
        // Measured before take() hands the bytes over to the reader.
        ASSERT_EQ(out.bytes().size(), c.wire_size);
        Reading in(out.take());
        c.read_and_check(in.stream);
        EXPECT_EQ(in.buffer.offset(), c.wire_size);
        // Reading up to the last byte does not count as ended; the flag is set only when a read
        // asks for more than is left.
        EXPECT_FALSE(in.buffer.ended());
    }
}

TEST(DocumentStream, StringLengthTakesTheShortestOfThreeForms)
{
    struct Case {
        std::size_t length;
        std::size_t header;
    };
    // After three marker bytes, a length up to 254 takes one byte, which makes 4. The byte 0xFF
    // means that a 16-bit length follows, giving 6, and 0xFFFF there means that a 32-bit one
    // follows, giving 10. So 255 and 65535 cannot use the shorter form, and the cases sit on both
    // sides of each step.
    for (const Case c :
         {Case{0, 4}, Case{1, 4}, Case{254, 4}, Case{255, 6}, Case{300, 6}, Case{65534, 6}, Case{65535, 10}, Case{70000, 10}}) {
        SCOPED_TRACE(c.length);
        const ds_string text(c.length, u'x');
        BufferWriter out;
        out.write_string(text);
        ASSERT_EQ(out.bytes().size(), c.header + 2 * c.length);
        EXPECT_EQ(out.bytes()[0], std::byte{0xFF});
        EXPECT_EQ(out.bytes()[1], std::byte{0xFE});
        EXPECT_EQ(out.bytes()[2], std::byte{0xFF});
        Reading in(out.take());
        ds_string read;
        in.stream.read_string(read);
        EXPECT_EQ(read, text);
        EXPECT_EQ(in.buffer.offset(), c.header + 2 * c.length);
    }
}

TEST(DocumentStream, StringReadingFollowsTheArchiveRules)
{
    // Marker bytes of any value; the header text of every document.
    Reading header(
        bytes_of({0x00, 0x12, 0x34, 11, 'V', 0, 'L', 0, 'X', 0, ' ', 0, 'v', 0, ' ', 0, '4', 0, '.', 0, '0', 0, '.', 0, '0', 0}));
    ds_string text;
    // The three marker bytes are skipped without being compared. The next byte counts code units,
    // not bytes, and each unit is stored low byte first.
    header.stream.read_string(text);
    EXPECT_EQ(text, u"VLX v 4.0.0");

    // Length 0 consumes 4 bytes and leaves the target as it was.
    Reading empty(bytes_of({0xFF, 0xFE, 0xFF, 0x00}));
    // A caller that reuses a string therefore gets the previous text back when the stored one is
    // empty; reading into fresh objects avoids that.
    ds_string kept = u"kept";
    empty.stream.read_string(kept);
    EXPECT_EQ(kept, u"kept");
    EXPECT_EQ(empty.buffer.offset(), 4u);

    // A zero code unit cuts the text, but the whole stored text is consumed.
    Reading cut(bytes_of({0xFF, 0xFE, 0xFF, 4, 'a', 0, 'b', 0, 0, 0, 'c', 0, 'z', 0}));
    ds_string shortened;
    cut.stream.read_string(shortened);
    EXPECT_EQ(shortened, u"ab");
    // 4 + 2 * 4 = 12: the position follows the stored length, not the shortened text. The 'z'
    // stays unread, so the next value would start in the right place.
    EXPECT_EQ(cut.buffer.offset(), 12u);
}

TEST(DocumentStream, FileRecordWithoutDataYieldsNoBuffer)
{
    BufferWriter out;
    out.write_file_record({7, u"common_res.dll", {}, u""});
    // The empty data and the empty name still take 4 bytes each, so the record does not lose any
    // of its parts.
    ASSERT_EQ(out.bytes().size(), 4u + 32u + 4u + 4u);
    Reading in(out.take());
    document::FileRecord record;
    in.stream.read_file_record(record);
    EXPECT_EQ(record.resource_id, 7);
    EXPECT_EQ(record.module, u"common_res.dll");
    EXPECT_TRUE(record.data.empty());
    EXPECT_TRUE(record.file_name.empty());
}

TEST(DocumentStream, SameSizedValuesKeepTheStreamInStep)
{
    BufferWriter out;
    out.write_point({1, 2});
    out.write_int64(3);
    out.write_bool(true);
    out.write_byte(9);
    out.write_int(77);
    Reading in(out.take());
    std::int64_t as_int64 = 0;
    in.stream.read_int64(as_int64);  // a point read as an int64
    // The x of the point is stored first and low bytes come first, so 1 lands in the lower half
    // and 2 in the upper.
    EXPECT_EQ(as_int64, (std::int64_t{2} << 32) | 1);
    document::Point as_point;
    in.stream.read_point(as_point);  // an int64 read as a point
    // The same the other way round: 3 fills the lower half, which is x, and y gets the zero upper
    // half.
    EXPECT_EQ(as_point, (document::Point{3, 0}));
    std::uint8_t as_byte = 0;
    in.stream.read_byte(as_byte);  // a bool read as a byte
    bool as_bool = false;
    in.stream.read_bool(as_bool);  // a byte read as a bool
    EXPECT_EQ(as_byte, 1);
    // The stored byte was 9: a value other than 0 or 1 reads as true.
    EXPECT_TRUE(as_bool);
    std::int32_t last = 0;
    in.stream.read_int(last);
    // Reaching 77 proves that the swapped reads used up exactly the bytes that were written.
    EXPECT_EQ(last, 77);
}

TEST(DocumentStream, ReadingPastTheEndLeavesThisAndEveryLaterTargetAlone)
{
    Reading in(bytes_of({1, 0, 0, 0, 2, 0}));
    std::int32_t first = 0;
    in.stream.read_int(first);
    EXPECT_EQ(first, 1);
    std::int32_t second = -1;
    in.stream.read_int(second);  // only two bytes left
    // The two bytes that are left are not copied in part: the target is either filled completely
    // or not touched.
    EXPECT_EQ(second, -1);
    EXPECT_TRUE(in.buffer.ended());
    std::uint8_t later = 0x55;
    in.stream.read_byte(later);  // would fit, but the buffer has ended
    // Once ended, the buffer stays ended. A caller can therefore read a whole run of fields and
    // check ended() once afterwards, without mistaking leftover bytes for later fields.
    EXPECT_EQ(later, 0x55);
    ds_string text = u"kept";
    in.stream.read_string(text);
    EXPECT_EQ(text, u"kept");
}

TEST(DocumentStream, LyingLengthsAllocateNothingAndEndTheBuffer)
{
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    // The string cases climb through the length forms: in the first, FF FE FF is the marker, FF
    // and then FF FF announce longer lengths, and FF FF FF 7F is the length itself, backed by a
    // single character. The third stops in the middle of its 16-bit length.
    const Case cases[] = {
        {"string, 32-bit length 0x7FFFFFFF", bytes_of({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0})},
        {"string, 32-bit length 0xFFFFFFFF", bytes_of({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"string, 16-bit length cut short", bytes_of({0xFF, 0xFE, 0xFF, 0xFF, 0x10})},
        {"blob of 2 GB", bytes_of({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3})},
        {"blob of negative size", bytes_of({0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading in(c.bytes);
        if (c.bytes[0] == std::byte{0xFF}) {
            ds_string text = u"kept";
            in.stream.read_string(text);
            EXPECT_EQ(text, u"kept");
        } else {
            // FE FF FF FF is -2, low byte first. A negative size is not taken for an empty blob:
            // the data stays empty, but the buffer is ended as well.
            document::NamedBlob blob;
            in.stream.read_named_blob(blob);
            EXPECT_TRUE(blob.data.empty());
        }
        EXPECT_TRUE(in.buffer.ended());
    }
}

TEST(DocumentStream, GuidTravelsAsItsBracedText)
{
    const platform::Guid guid{0x01234567u, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    BufferWriter out;
    document::write_guid(out, guid);
    out.write_string(u"{not a guid}");
    // The braced text has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all; the second
    // string has 12.
    EXPECT_EQ(out.bytes().size(), (4u + 2u * 38u) + (4u + 2u * 12u));
    Reading in(out.take());
    document::RecordReader records(in.stream);
    EXPECT_EQ(records.read_guid(), guid);
    // Text that does not parse yields the null GUID instead of an error, so callers that need a
    // real one have to test for it.
    EXPECT_TRUE(records.read_guid().is_null());
}

TEST(TextConversion, InvalidSequencesBecomeReplacementCharacters)
{
    // Each byte of a rejected sequence gives its own U+FFFD, so the three-byte forms yield three.
    // Decoded naively, C0 AF would be a slash, ED A0 80 the surrogate U+D800 and F4 90 80 80 the
    // value U+110000, just past the last code point.
    struct Case {
        const char* name;
        std::string utf8;
        ds_string utf16;
    } cases[] = {
        {"ascii and two, three, four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short", "x\xE2\x82", u"x\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document::from_utf8(c.utf8), c.utf16);
    }
    // The emoji is a surrogate pair in UTF-16. It has to be joined into one four-byte sequence,
    // not written as two three-byte ones.
    EXPECT_EQ(document::to_utf8(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // EF BF BD is U+FFFD in UTF-8. The literal is split before the "b" because a hex escape runs
    // on over every hex digit, and b is one.
    EXPECT_EQ(document::to_utf8(lone),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
