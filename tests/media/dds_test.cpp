/*
 * Round-trips images through the DDS writer and decoder, feeds damaged files to the reader, and
 * decodes a single DXT1 block with known colours. A helper builds mip chains with patterned bytes;
 * they are written out, decoded again and compared level by level. The damaged files start as one
 * good file that is cut short or has a single header word replaced, so each refusal has one cause.
 */
#include "media/dds.h"
#include "media/image_decode.h"
#include "media/image_dxt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

media::Image chain(media::ImageFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t levels)
{
    media::Image image;
    image.format = format;
    for (std::uint32_t i = 0; i < levels; ++i) {
        media::ImageLevel level{width, height, std::vector<std::uint8_t>(media::level_size(format, width, height))};
        // The pattern shifts by 31 from level to level, so swapped or repeated levels would show.
        // Values wrap at 256.
        for (std::size_t b = 0; b < level.bytes.size(); ++b) level.bytes[b] = static_cast<std::uint8_t>(b * 7 + i * 31);
        image.levels.push_back(std::move(level));
        // Each side halves, rounding down, and stops at 1: 7 x 3 goes to 3 x 1 and then 1 x 1.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return image;
}

TEST(Dds, EveryFormatRoundTripsWithItsMipChain)
{
    using F = media::ImageFormat;
    for (const F format : {F::A8R8G8B8, F::X8R8G8B8, F::R5G6B5, F::X1R5G5B5, F::A1R5G5B5, F::A4R4G4B4, F::A8, F::L8, F::V8U8, F::V16U16,
                           F::Dxt1, F::Dxt3, F::Dxt5}) {
        // A power-of-two chain, and odd sizes whose blocks overhang and whose levels round down.
        constexpr std::array<std::array<std::uint32_t, 3>, 3> shapes{{{16, 8, 5}, {7, 3, 3}, {1, 1, 1}}};
        for (const auto& [w, h, levels] : shapes) {
            SCOPED_TRACE(std::string(media::format_name(format)) + " " + std::to_string(w) + "x" + std::to_string(h));
            const media::Image original = chain(format, w, h, levels);
            const auto file = media::write_dds(original);
            ASSERT_FALSE(file.empty());
            std::string error;
            const auto decoded = media::decode_image(file, error);
            ASSERT_TRUE(decoded) << error;
            EXPECT_EQ(decoded->info.file_format, media::ImageFileFormat::Dds);
            EXPECT_EQ(decoded->info.mip_levels, levels);
            EXPECT_EQ(decoded->image.format, format);
            ASSERT_EQ(decoded->image.levels.size(), levels);
            for (std::size_t i = 0; i < levels; ++i) {
                EXPECT_EQ(decoded->image.levels[i].width, original.levels[i].width);
                EXPECT_EQ(decoded->image.levels[i].height, original.levels[i].height);
                EXPECT_EQ(decoded->image.levels[i].bytes, original.levels[i].bytes);
            }
        }
    }
}

TEST(Dds, MalformedHeadersAreRefusedBeforeAllocation)
{
    const auto good = media::write_dds(chain(media::ImageFormat::A8R8G8B8, 8, 8, 4));
    // Overwrites four bytes of a copy. Offsets count from the start of the file, where a 4-byte
    // signature precedes the header, hence the 4 + 88 and 4 + 108 below. The 8 x 8 file has four
    // levels (8, 4, 2, 1), so a count of 5 is one too many.
    auto with = [&](std::size_t offset, std::uint32_t value) {
        auto file = good;
        std::memcpy(&file[offset], &value, 4);
        return file;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"truncated header", {good.begin(), good.begin() + 100}},
        {"truncated pixels", {good.begin(), good.end() - 1}},
        {"huge declared size", with(12, 60000)},
        {"more levels than the size allows", with(28, 5)},
        {"cube map", with(4 + 108, 0x200)},
        {"unknown masks", with(4 + 88, 0x12345678)},
        {"bad header size", with(4, 100)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(media::read_dds(c.file, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Dds, Dxt1BlockDecodesToItsEndPointsAndTransparentBlack)
{
    // c0 = pure blue (0x001F) is less than c1 = pure red (0xF800): the three-colour mode.
    const std::uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
    // The index byte is read two bits at a time from the low end, so 0b11100100 gives the first
    // row 0, 1, 2, 3. Height 1 keeps that row alone: 4 pixels of 4 bytes, in blue, green, red,
    // alpha order.
    const auto bgra = media::decompress_dxt(media::ImageFormat::Dxt1, block, 4, 1);
    ASSERT_EQ(bgra.size(), 16u);
    EXPECT_EQ(std::vector<int>(bgra.begin(), bgra.begin() + 4), (std::vector<int>{255, 0, 0, 255}));         // c0
    EXPECT_EQ(std::vector<int>(bgra.begin() + 4, bgra.begin() + 8), (std::vector<int>{0, 0, 255, 255}));     // c1
    EXPECT_EQ(std::vector<int>(bgra.begin() + 8, bgra.begin() + 12), (std::vector<int>{127, 0, 127, 255}));  // midpoint
    EXPECT_EQ(std::vector<int>(bgra.begin() + 12, bgra.end()), (std::vector<int>{0, 0, 0, 0}));              // transparent
    // A DXT5 block takes 16 bytes, twice what is given here.
    EXPECT_TRUE(media::decompress_dxt(media::ImageFormat::Dxt5, block, 4, 4).empty());                       // too short
}

}  // namespace
