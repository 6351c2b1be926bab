#include "media/image.h"
#include "media/image_normal_map.h"
#include "media/image_resample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> bgra)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), bgra.begin(), bgra.end());
    return out;
}

TEST(Resample, ReducingAveragesEverySourcePixel)
{
    // Columns alternate black and white: any filter that skips pixels would give 0 or 255.
    std::vector<std::uint8_t> stripes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t v = x % 2 ? 255 : 0;
            stripes.insert(stripes.end(), {v, v, v, 255});
        }
    const auto half = media::resample_bgra(stripes, 8, 8, 4, 4);
    ASSERT_EQ(half.size(), 4u * 4 * 4);
    for (std::size_t i = 0; i < half.size(); i += 4) {
        EXPECT_NEAR(half[i], 128, 2);
        EXPECT_EQ(half[i + 3], 255);
    }
}

TEST(Resample, SolidColourStaysSolidAtAnySize)
{
    const auto source = solid(7, 5, {10, 20, 30, 40});
    for (const auto& [w, h] : {std::pair{3u, 2u}, std::pair{16u, 9u}, std::pair{1u, 1u}, std::pair{7u, 5u}}) {
        const auto out = media::resample_bgra(source, 7, 5, w, h);
        ASSERT_EQ(out.size(), std::size_t{w} * h * 4);
        EXPECT_EQ(out, solid(w, h, {10, 20, 30, 40}));
    }
}

TEST(Resample, EnlargingKeepsTheSourcePixelsAtTheirCentres)
{
    const std::vector<std::uint8_t> two = {0, 0, 0, 255, 200, 200, 200, 255};  // 2 x 1
    const auto four = media::resample_bgra(two, 2, 1, 4, 1, media::EdgeMode::Clamp);
    ASSERT_EQ(four.size(), 16u);
    EXPECT_EQ(four[0], 0);   // left of the first centre: clamped
    EXPECT_EQ(four[4], 50);  // a quarter of the way between the two centres
    EXPECT_EQ(four[8], 150);
    EXPECT_EQ(four[12], 200);
}

TEST(Resample, ConvertsIntoSignedFormatsAroundMidGrey)
{
    // A normal map stored biased in colour becomes a du/dv map: red is u, green is v.
    media::ImageLevel level{1, 1, {128, 255, 0, 255}};  // B, G, R, A
    const auto dudv = media::resample_level(media::ImageFormat::A8R8G8B8, level, media::ImageFormat::V8U8, 2, 2);
    ASSERT_EQ(dudv.bytes.size(), 8u);
    EXPECT_EQ(static_cast<std::int8_t>(dudv.bytes[0]), -127);  // u from red 0
    EXPECT_EQ(static_cast<std::int8_t>(dudv.bytes[1]), 127);   // v from green 255
}

TEST(Resample, MipChainHalvesDownToOnePixel)
{
    media::Image image = media::Image::blank(media::ImageFormat::A8R8G8B8, 8, 2);
    image.levels[0].bytes = solid(8, 2, {1, 2, 3, 4});
    media::build_mip_chain(image, 0);
    ASSERT_EQ(image.levels.size(), 4u);
    EXPECT_EQ(image.levels[1].width, 4u);
    EXPECT_EQ(image.levels[1].height, 1u);
    EXPECT_EQ(image.levels[3].width, 1u);
    EXPECT_EQ(image.levels[3].bytes, solid(1, 1, {1, 2, 3, 4}));
}

TEST(NormalMap, FlatHeightPointsStraightUp)
{
    media::ImageLevel level{4, 4, solid(4, 4, {0, 0, 90, 255})};
    const auto normals = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0, media::normal_map_channel::red, 5.0f);
    EXPECT_EQ(normals, solid(4, 4, {255, 128, 128, 255}));
}

TEST(NormalMap, SlopeTiltsTheNormalAgainstTheRiseScaledByAmplitude)
{
    // Height rises by 1/255 per pixel along x in the red channel; rows are identical.
    media::ImageLevel level{8, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) level.bytes.insert(level.bytes.end(), {0, 0, static_cast<std::uint8_t>(x * 10), 255});
    const float amplitude = 10.0f;
    const auto normals = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0, media::normal_map_channel::red, amplitude);
    // Central difference at x = 3: (40 - 20) / 255 / 2 per pixel, times the amplitude.
    const float slope = (40.0f - 20.0f) / 255.0f / 2.0f * amplitude;
    const float length = std::sqrt(slope * slope + 1.0f);
    const std::uint8_t* p = &normals[3 * 4];
    EXPECT_NEAR(p[2], (-slope / length * 0.5f + 0.5f) * 255.0f, 1.0f);  // x falls against the rise
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[0], (1.0f / length * 0.5f + 0.5f) * 255.0f, 1.0f);
    // The green channel is flat, so a map from it points straight up.
    const auto from_green = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0, media::normal_map_channel::green, amplitude);
    EXPECT_EQ(from_green[3 * 4 + 2], 128);
    // Edges wrap unless mirrored: at x = 0 the left neighbour is x = 7 (height 70).
    const auto wrapped = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0, media::normal_map_channel::red, amplitude);
    const auto mirrored = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, media::normal_map_flags::mirror,
                                                    media::normal_map_channel::red, amplitude);
    EXPECT_GT(wrapped[2], 128);   // (10 - 70): falling, so the normal leans to +x
    EXPECT_LT(mirrored[2], 128);  // (10 - 0): the mirrored neighbour is x = 0 itself, rising
}

TEST(NormalMap, FlagsHaveTheD3DXValues)
{
    // Callers pass D3DX_NORMALMAP_* numbers as they stand: MIRROR is 3 << 16, INVERTSIGN 8 << 16.
    media::ImageLevel level{4, 1, {}};
    for (const std::uint8_t h : {0, 100, 200, 250}) level.bytes.insert(level.bytes.end(), {0, 0, h, 255});
    const auto red = media::normal_map_channel::red;
    const auto wrapped = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0, red, 4.0f);
    const auto mirrored = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0x30000u, red, 4.0f);
    const auto inverted = media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 0x80000u, red, 4.0f);
    EXPECT_GT(wrapped[2], 128);   // left neighbour of x = 0 is x = 3 (250): falling
    EXPECT_LT(mirrored[2], 128);  // left neighbour is x = 0 itself: rising
    EXPECT_LT(inverted[0], 128);  // the whole normal turned round: z below zero
    // The low bits name no flag: a channel-like value there changes nothing.
    EXPECT_EQ(media::compute_normal_map(media::ImageFormat::A8R8G8B8, level, 3u, red, 4.0f), wrapped);
}

}  // namespace
