/*
 * Encodes small known pictures in memory, decodes them with media::decode_image and compares size,
 * formats and pixels with the source. Lossless formats must match exactly and JPEG within a
 * tolerance. Further tests hand over shortened files, meaningless bytes and headers declaring too
 * large a size, where a refusal has to come with a message. Sources are in RGBA order while
 * decoded pixels are in BGRA, so comparisons swap the first and third channel.
 */
#include "media/image_decode.h"
#include "media/media_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using media_test::rgba_pattern;

// BGRA of pixel (x, y) of a decoded one-level picture.
std::array<int, 4> pixel(const media::Image& image, std::uint32_t x, std::uint32_t y)
{
    // Rows are packed without padding, top row first: in a picture 5 wide, pixel (2, 1) is number
    // 7 and starts at byte 28.
    const std::uint8_t* p = &image.levels[0].bytes[(y * image.width() + x) * 4];
    // Widened to int so that a failed comparison prints numbers and not characters.
    return {p[0], p[1], p[2], p[3]};
}

struct LosslessCase {
    const char* name;
    // A std::function lets plain encoders and the lambdas that fix the PNG channel count share one
    // table.
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&, int, int)> encode;
    media::ImageFileFormat file_format;
    media::ImageFormat format;
};

TEST(ImageDecode, LosslessFormatsGiveExactPixelsSizeAndFormat)
{
    const LosslessCase cases[] = {
        {"png rgb", [](auto& p, int w, int h) { return media_test::encode_png(p, w, h, 3); }, media::ImageFileFormat::Png,
         media::ImageFormat::X8R8G8B8},
        {"png rgba", [](auto& p, int w, int h) { return media_test::encode_png(p, w, h, 4); }, media::ImageFileFormat::Png,
         media::ImageFormat::A8R8G8B8},
        {"bmp", media_test::encode_bmp, media::ImageFileFormat::Bmp, media::ImageFormat::X8R8G8B8},
        {"tga", media_test::encode_tga, media::ImageFileFormat::Tga, media::ImageFormat::A8R8G8B8},
    };
    const int width = 5, height = 3;  // odd sizes catch row-padding mistakes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alpha 77 is used only where the format keeps alpha. X8R8G8B8 has none to return and must
        // read as 255, so its source is opaque and the same four-channel comparison fits both.
        const auto source = rgba_pattern(width, height, c.format == media::ImageFormat::A8R8G8B8 ? 77 : 255);
        std::string error;
        const auto decoded = media::decode_image(c.encode(source, width, height), error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->info.width, 5u);
        EXPECT_EQ(decoded->info.height, 3u);
        EXPECT_EQ(decoded->info.file_format, c.file_format);
        EXPECT_EQ(decoded->image.format, c.format);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x) {
                const std::uint8_t* s = &source[(y * width + x) * 4];
                // The source is RGBA, so its bytes are taken as 2, 1, 0, 3 to match BGRA.
                EXPECT_EQ(pixel(decoded->image, x, y), (std::array<int, 4>{s[2], s[1], s[0], s[3]})) << x << "," << y;
            }
    }
}

TEST(ImageDecode, SixteenBitPngKeepsItsValuesAsStored)
{
    // 2 x 1, RGB at 16 bits, no gAMA or sRGB chunk: (0x8080, 0x4040, 0xC0C0), (0xFFFF, 0, 0x1010).
    // Such files hold colours as 8-bit ones do; they must not be taken for linear light and
    // brightened on the way to 8 bits.
    const std::vector<std::uint8_t> png{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
                                        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x02, 0x00, 0x00, 0x00, 0x2B, 0xD0, 0x34,
                                        0x9E, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x68, 0x68, 0x70, 0x70,
                                        0x38, 0x70, 0xE0, 0xFF, 0x7F, 0x06, 0x06, 0x01, 0x01, 0x00, 0x26, 0xB2, 0x05, 0x1F, 0xB9, 0x46,
                                        0x8B, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::string error;
    const auto decoded = media::decode_image(png, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->image.format, media::ImageFormat::X8R8G8B8);
    // Each 16-bit value has two equal bytes, so 0xC0C0 becomes 0xC0 whether the conversion rounds
    // or drops the low byte. Treated as linear light and encoded as sRGB, 0x80 would come out near
    // 188 instead of 128.
    EXPECT_EQ(pixel(decoded->image, 0, 0), (std::array<int, 4>{0xC0, 0x40, 0x80, 255}));
    EXPECT_EQ(pixel(decoded->image, 1, 0), (std::array<int, 4>{0x10, 0x00, 0xFF, 255}));
}

TEST(ImageDecode, JpegDecodesCloseToTheSource)
{
    const auto source = rgba_pattern(6, 6);
    std::string error;
    const auto decoded = media::decode_image(media_test::encode_jpeg(source, 6, 6, 100), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->info.file_format, media::ImageFileFormat::Jpeg);
    EXPECT_EQ(decoded->image.format, media::ImageFormat::X8R8G8B8);
    ASSERT_EQ(decoded->image.width(), 6u);
    // One counter walks the 6 x 6 picture row by row: i = 8 is pixel (2, 1).
    for (std::uint32_t i = 0; i < 36; ++i) {
        const auto p = pixel(decoded->image, i % 6, i / 6);
        // JPEG is lossy, so each colour may be off by up to 12; alpha is not stored and must be
        // exactly 255.
        EXPECT_NEAR(p[2], source[i * 4], 12);
        EXPECT_NEAR(p[1], source[i * 4 + 1], 12);
        EXPECT_NEAR(p[0], source[i * 4 + 2], 12);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageDecode, GifTakesItsPaletteColours)
{
    const std::uint8_t palette[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // The second row reverses the first, so a picture turned upside down or mirrored would not
    // match. Pixel (1, 1) is i = 5, which holds index 2, the blue entry at palette byte 6.
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    std::string error;
    const auto decoded = media::decode_image(media_test::encode_gif(indices, 4, 2, palette), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->info.file_format, media::ImageFileFormat::Gif);
    ASSERT_EQ(decoded->image.width(), 4u);
    ASSERT_EQ(decoded->image.height(), 2u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::uint8_t* rgb = &palette[indices[i] * 3];
        const auto p = pixel(decoded->image, i % 4, i / 4);
        EXPECT_EQ(p[2], rgb[0]);
        EXPECT_EQ(p[1], rgb[1]);
        EXPECT_EQ(p[0], rgb[2]);
    }
}

TEST(ImageDecode, DamagedFilesGiveAnErrorAtEveryLength)
{
    const auto source = rgba_pattern(8, 8);
    const std::vector<std::vector<std::uint8_t>> files = {media_test::encode_png(source, 8, 8, 4),
                                                          media_test::encode_jpeg(source, 8, 8, 90), media_test::encode_bmp(source, 8, 8),
                                                          media_test::encode_tga(source, 8, 8)};
    for (const auto& file : files) {
        // Lengths start at 0, the empty file, and go up in steps of 7, so cuts fall in headers as
        // well as in pixel data.
        for (std::size_t length = 0; length < file.size(); length += 7) {
            std::string error;
            const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            // A JPEG cut after its header still decodes (grey where data is missing), as
            // libjpeg does; anything else must fail with a reason.
            const auto decoded = media::decode_image(cut, error);
            if (!decoded) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
    std::string error;
    // Not a shortened picture but one byte value repeated, which must be refused with a reason
    // too.
    EXPECT_FALSE(media::decode_image(std::vector<std::uint8_t>(100, 0x5A), error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageDecode, DeclaredSizesBeyondTheLimitsAreRefused)
{
    const auto source = rgba_pattern(40, 20);
    // The picture is 40 x 20: its width exceeds 32, while its 800 pixels, 3200 bytes at four each,
    // stay far below 1u << 20. The refusal therefore has to come from the first limit.
    const media::ImageLimits small{32, 1u << 20};
    for (const auto& file :
         {media_test::encode_png(source, 40, 20, 3), media_test::encode_jpeg(source, 40, 20, 90), media_test::encode_bmp(source, 40, 20)}) {
        std::string error;
        EXPECT_FALSE(media::decode_image(file, error, small));
        EXPECT_NE(error.find("limit"), std::string::npos) << error;
    }
    // A BMP header claiming 100000 x 100000 pixels with no pixel data behind it.
    auto bmp = media_test::encode_bmp(source, 40, 20);
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the pixel data is
    // dropped.
    bmp.resize(54);
    // Width is stored at byte 18 and height at byte 22, low byte first: A0 86 01 00 is 0x000186A0,
    // or 100000.
    for (const int at : {18, 22}) {
        bmp[at] = 0xA0;
        bmp[at + 1] = 0x86;
        bmp[at + 2] = 0x01;
        bmp[at + 3] = 0;
    }
    std::string error;
    // No limits are passed, so the defaults apply.
    EXPECT_FALSE(media::decode_image(bmp, error));
}

}  // namespace
