// GUID text in both directions and fresh GUIDs.
#include <gtest/gtest.h>

#include <set>

#include "platform/guid.h"

namespace {

using platform::Guid;

// Fixes the text form of a GUID as braces, upper-case digits on output and either case on input,
// with the null GUID as the answer to any of the malformed texts tried, and checks the marker bits
// of generated ones.
TEST(Guid, TextRoundTripsInUpperCase)
{
    const Guid guid{0x01234567u, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const std::u16string text = platform::guid_to_text(guid);
    EXPECT_EQ(text, u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(platform::guid_from_text(text), guid);
    EXPECT_EQ(platform::guid_from_text(u"{01234567-89ab-cdef-0123-456789abcdef}"), guid);
}

TEST(Guid, MalformedTextGivesTheNullGuid)
{
    // Each text breaks one rule, such as a missing brace, a trailing character, a shifted hyphen
    // or a plus sign that a lenient number parser would accept.
    for (const char16_t* text :
         {u"", u"01234567-89AB-CDEF-0123-456789ABCDEF", u"{01234567-89AB-CDEF-0123-456789ABCDEF",
          u"{01234567-89AB-CDEF-0123-456789ABCDEF}x", u"{01234567_89AB-CDEF-0123-456789ABCDEF}", u"{0123456G-89AB-CDEF-0123-456789ABCDEF}",
          u"{01234567-89AB-CDEF-01234-56789ABCDEF}", u"{+1234567-89AB-CDEF-0123-456789ABCDEF}"}) {
        EXPECT_TRUE(platform::guid_from_text(text).is_null()) << platform::guid_to_text(platform::guid_from_text(text)).size();
    }
}

TEST(Guid, NewGuidsAreVersionFourAndDistinct)
{
    std::set<Guid> seen;
    for (int i = 0; i < 100; ++i) {
        const Guid guid = platform::new_guid();
        EXPECT_EQ(guid.data3 >> 12, 4);
        // The top two bits must be binary 10, the standard variant.
        EXPECT_EQ(guid.data4[0] >> 6, 2);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
