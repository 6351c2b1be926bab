/*
 * Converts between a Guid and its braced text by fixed character positions, and builds random
 * ones. Parsing checks the length, braces and hyphens before it reads a digit, so the digit reader
 * can index without bounds checks. A failure at any step travels up as an empty optional and
 * becomes the null Guid only in the public function. Both directions treat data1 to data3 as
 * numbers, so the text does not depend on the host's byte order.
 */
#include "platform/guid.h"

#include <optional>
#include <random>

namespace platform {
namespace {

// Two braces, four hyphens and 32 digits.
constexpr std::size_t kTextLength = 38;
// Offsets of the hyphens inside the braced form.
constexpr std::array<std::size_t, 4> kHyphens{9, 14, 19, 24};

// The mask lets a caller pass a shifted value that still has higher digits in it.
constexpr char16_t hex_digit(unsigned value) { return u"0123456789ABCDEF"[value & 0xFu]; }

std::optional<unsigned> hex_value(char16_t c)
{
    if (c >= u'0' && c <= u'9') return static_cast<unsigned>(c - u'0');
    if (c >= u'A' && c <= u'F') return static_cast<unsigned>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f') return static_cast<unsigned>(c - u'a' + 10);
    return std::nullopt;
}

// Appends `digits` hex digits of `value`, most significant first.
void put_hex(std::u16string& out, std::uint32_t value, int digits)
{
    // 0x1A2B with four digits shifts by 12, 8, 4 and 0, giving 1, A, 2, B.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex_digit(value >> shift);
}

// Reads `digits` hex digits starting at `pos`.
std::optional<std::uint32_t> get_hex(std::u16string_view text, std::size_t pos, int digits)
{
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const auto digit = hex_value(text[pos + static_cast<std::size_t>(i)]);
        if (!digit) return std::nullopt;
        value = (value << 4) | *digit;
    }
    return value;
}

std::optional<Guid> parse(std::u16string_view text)
{
    if (text.size() != kTextLength || text.front() != u'{' || text.back() != u'}') return std::nullopt;
    for (const std::size_t pos : kHyphens) {
        if (text[pos] != u'-') return std::nullopt;
    }
    const auto d1 = get_hex(text, 1, 8);
    const auto d2 = get_hex(text, 10, 4);
    const auto d3 = get_hex(text, 15, 4);
    if (!d1 || !d2 || !d3) return std::nullopt;
    Guid guid{*d1, static_cast<std::uint16_t>(*d2), static_cast<std::uint16_t>(*d3), {}};
    // data4: two bytes before the last hyphen, six after it.
    constexpr std::array<std::size_t, 8> kByteOffsets{20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < kByteOffsets.size(); ++i) {
        const auto byte = get_hex(text, kByteOffsets[i], 2);
        if (!byte) return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}

}  // namespace

std::u16string guid_to_text(const Guid& guid)
{
    std::u16string out;
    out.reserve(kTextLength);
    out += u'{';
    put_hex(out, guid.data1, 8);
    out += u'-';
    put_hex(out, guid.data2, 4);
    out += u'-';
    put_hex(out, guid.data3, 4);
    out += u'-';
    for (std::size_t i = 0; i < guid.data4.size(); ++i) {
        if (i == 2) out += u'-';
        put_hex(out, guid.data4[i], 2);
    }
    out += u'}';
    return out;
}

Guid guid_from_text(std::u16string_view text) { return parse(text).value_or(Guid{}); }

Guid new_guid()
{
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        // Each draw fills four bytes, so four draws cover all 16.
        for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    // Byte 6 ends up as the high byte of data3, so the third text group starts with 4: 0xAB
    // becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0Fu) | 0x40u);  // version 4
    // The top two bits become 10, so the fourth text group starts with 8, 9, A or B: 0xFF becomes
    // 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3Fu) | 0x80u);  // RFC 4122 variant
    Guid guid;
    // Built by shifts, not a memory copy, so the bytes appear in the text in array order on any
    // host.
    guid.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

}  // namespace platform
