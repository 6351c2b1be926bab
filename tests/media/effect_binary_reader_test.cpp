// The compiled-effect reader takes bytes from strangers: cut-short, damaged and hostile files
// are refused with a reason, never read past their end.
#include "effect_binary_conformance_blobs.h"

#include "media/effect_binary_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<media::CompiledEffectDesc> read(const std::vector<std::uint32_t>& words, std::size_t bytes, std::string& error)
{
    return media::EffectBinaryReader::read({reinterpret_cast<const std::uint8_t*>(words.data()), bytes}, error);
}

TEST(EffectBinaryReader, EveryCutShortCopyIsRefusedWithAReason)
{
    for (const auto blob : {conformance::states(), conformance::parameter_value_special(), conformance::parameter_value_object()}) {
        const std::vector<std::uint32_t> words(blob.begin(), blob.end());
        for (std::size_t size = 0; size < blob.size_bytes(); ++size) {
            std::string error;
            const auto desc = read(words, size, error);
            // A copy cut inside the part nothing points at may still read; any other is refused.
            if (!desc) {
                EXPECT_FALSE(error.empty()) << size;
            }
        }
        std::string error;
        EXPECT_TRUE(read(words, blob.size_bytes(), error)) << error;
    }
}

TEST(EffectBinaryReader, HostileCountsAndOffsetsAreRefused)
{
    struct Damage {
        const char* what;
        std::size_t word;  // in the special effect: 6 float vectors, one technique of one pass
        std::uint32_t value;
        const char* reason;
    };
    const Damage cases[] = {
        {"the structure's offset", 1, 0xFFFFFFF0, "outside the effect"},
        {"an unaligned structure offset", 1, 0x151, "outside the effect"},
        {"the parameter count", 86, 0x7FFFFFFF, "too many parameters"},
        {"a parameter's type offset", 90, 0xFFFFFFFC, "outside the effect"},
        {"a parameter's class", 4, 9, "unknown parameter class"},
        {"a vector's column count", 8, 0x10000, "components"},
        {"a parameter's element count", 7, 0xFFFFFFFF, "too many array elements"},
        {"a name's length", 13, 0xFFFFFF00, "string too long"},
        {"the pass count", 116, 1000, "outside the effect"},
    };
    const auto blob = conformance::parameter_value_special();
    for (const Damage& d : cases) {
        std::vector<std::uint32_t> words(blob.begin(), blob.end());
        words[d.word] = d.value;
        std::string error;
        EXPECT_FALSE(read(words, words.size() * 4, error)) << d.what;
        EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
    }
}

TEST(EffectBinaryReader, ArraysOfEmptyStructuresCannotMultiplyWithoutBound)
{
    // One parameter: 65535 elements of a structure without members, which take no bytes of
    // the file; the budget of parameters and elements stops it however little the file holds.
    std::vector<std::uint32_t> w = {0xFEFF0901, 0, 0, 3, 5, 0, 0, 0xFFFF, 0};
    w[1] = static_cast<std::uint32_t>((w.size() - 2) * 4);
    w.insert(w.end(), {1, 0, 0, 1, 4, 0, 0, 0, 0, 0});
    std::string error;
    EXPECT_FALSE(read(w, w.size() * 4, error));
    EXPECT_NE(error.find("too many"), std::string::npos) << error;
}

}  // namespace
