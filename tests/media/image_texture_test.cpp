/*
 * Exercises texture creation, loading, refilling, surface copies, normal maps and DDS saving
 * against a headless device. Pictures are built in memory, turned into textures, and read back
 * through level_bytes, which strips row padding so that levels can be compared as plain vectors.
 * Each test gets its device from the shared fixture and builds its own textures. Where order
 * matters, contents are captured before they are discarded, and a render target is cleared before
 * it is copied.
 */
#include "media/media_result.h"
#include "media/dds.h"
#include "media/image_normal_map.h"
#include "core/diagnostics.h"
#include "media/image_texture.h"
#include "media/media_pictures.h"

#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using test_support::HeadlessDeviceTest;
namespace results = platform::results;

// Level `level` of a lockable texture, rows tightly packed.
std::vector<std::uint8_t> level_bytes(gfx::Texture& texture, std::uint32_t level)
{
    gfx::SurfaceDesc desc;
    EXPECT_EQ(texture.get_level_desc(level, desc), results::ok);
    // The cast carries the number over unchanged, so gfx::Format and media::ImageFormat must agree
    // in value for the formats read here.
    const auto format = static_cast<media::ImageFormat>(desc.format);
    const auto pitch = static_cast<std::size_t>(media::row_pitch(format, desc.width));
    // These are storage rows, not pixel rows. An 8 x 8 DXT1 level takes 32 bytes at 16 bytes per
    // row of blocks, so it has 2 rows; using desc.height would read past the end.
    const std::size_t rows = media::level_size(format, desc.width, desc.height) / pitch;
    gfx::LockedRect locked;
    EXPECT_EQ(texture.lock_rect(level, locked, nullptr, gfx::lock::read_only), results::ok);
    std::vector<std::uint8_t> out(pitch * rows);
    // The source advances by the locked pitch, which may include padding, and the destination by
    // the packed pitch, so padding never reaches the comparison.
    for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(&out[r * pitch], static_cast<const std::uint8_t*>(locked.bits) + r * static_cast<std::size_t>(locked.pitch), pitch);
    (void)texture.unlock_rect(level);
    return out;
}

using TextureFromFile = HeadlessDeviceTest;

TEST_F(TextureFromFile, APreparedPictureRefillsATextureThatLetGoOfItsContents)
{
    // Both pictures halve to 3 x 2 and then 1 x 1, so they differ in shape only by the width of
    // the top level, 6 against 7.
    const auto png = media_test::encode_png(media_test::rgba_pattern(6, 5, 40), 6, 5, 4);
    const auto other = media_test::encode_png(media_test::rgba_pattern(7, 5, 40), 7, 5, 4);
    media::TextureLoadOptions options;
    options.levels = media::d3dx_default;
    std::shared_ptr<gfx::Texture> texture;
    ASSERT_EQ(media::create_texture_from_file_in_memory(device(), png, options, texture), results::ok);
    // A copy of every level is taken while the contents still exist; it is the reference for the
    // refill further down.
    std::vector<std::vector<std::uint8_t>> made;
    for (std::uint32_t level = 0; level < texture->level_count(); ++level) made.push_back(level_bytes(*texture, level));

    texture->discard_contents();
    EXPECT_FALSE(texture->has_contents());
    gfx::LockedRect locked;
    EXPECT_EQ(texture->lock_rect(0, locked), results::invalid_call) << "nothing to lock while the contents are gone";

    // Preparing the 7 x 5 picture succeeds because it is valid in itself. The refusal has to come
    // from refill_texture, and it must leave the texture able to take the right picture next.
    media::PreparedTexture wrong;
    ASSERT_EQ(media::prepare_texture(other, options, device().caps(), wrong), results::ok);
    EXPECT_EQ(media::refill_texture(*texture, std::move(wrong)), results::invalid_call) << "another shape";
    media::PreparedTexture prepared;
    ASSERT_EQ(media::prepare_texture(png, options, device().caps(), prepared), results::ok);
    EXPECT_EQ(prepared.info.width, 6u);
    ASSERT_EQ(media::refill_texture(*texture, std::move(prepared)), results::ok);
    ASSERT_TRUE(texture->has_contents());
    // Checking each level and not just the top one catches a refill that leaves the smaller levels
    // empty or stale.
    for (std::uint32_t level = 0; level < texture->level_count(); ++level)
        EXPECT_EQ(level_bytes(*texture, level), made[level]) << "level " << level;

    // Twenty bytes cover the 8-byte PNG signature, the header chunk's length and type, and its
    // width. The data therefore looks like a PNG but ends inside the header.
    media::PreparedTexture broken;
    const std::vector<std::uint8_t> cut(png.begin(), png.begin() + 20);
    EXPECT_EQ(media::prepare_texture(cut, options, device().caps(), broken), media::invalid_data);
}

TEST_F(TextureFromFile, KeepsThePictureSizeAndReportsIt)
{
    // An alpha of 90 rather than 255 shows whether the file's alpha survives loading.
    const auto source = media_test::rgba_pattern(5, 3, 90);
    const auto png = media_test::encode_png(source, 5, 3, 4);
    for (const std::uint32_t levels : {1u, media::d3dx_default}) {
        media::TextureLoadOptions options;
        options.levels = levels;
        std::shared_ptr<gfx::Texture> texture;
        media::ImageInfo info;
        ASSERT_EQ(media::create_texture_from_file_in_memory(device(), png, options, texture, &info), results::ok);
        EXPECT_EQ(info.width, 5u);
        EXPECT_EQ(info.height, 3u);
        EXPECT_EQ(info.file_format, media::ImageFileFormat::Png);
        EXPECT_EQ(texture->width(), 5u);
        EXPECT_EQ(texture->height(), 3u);
        EXPECT_EQ(texture->format(), gfx::Format::A8R8G8B8);
        EXPECT_EQ(texture->level_count(), levels == 1 ? 1u : 3u);  // 5x3, 2x1, 1x1
        const auto top = level_bytes(*texture, 0);
        // The pattern's blue is 200 while red starts at 0, so the first pixel already fails if the
        // two channels are not swapped. The 15 pixels are the whole 5 x 3 level.
        for (std::size_t i = 0; i < 15; ++i) {  // B, G, R, A from R, G, B, A
            EXPECT_EQ(top[i * 4 + 0], source[i * 4 + 2]);
            EXPECT_EQ(top[i * 4 + 2], source[i * 4 + 0]);
            EXPECT_EQ(top[i * 4 + 3], 90);
        }
    }
}

TEST_F(TextureFromFile, AskedSizeResamplesButTheInfoKeepsTheSource)
{
    media::TextureLoadOptions options;
    options.width = 8;
    options.height = 8;
    options.levels = 1;
    options.format = gfx::Format::X8R8G8B8;
    std::shared_ptr<gfx::Texture> texture;
    media::ImageInfo info;
    // The source is 6 x 4 and the requested texture 8 x 8, so the sizes below tell apart what the
    // info reports from what the texture holds.
    const auto jpeg = media_test::encode_jpeg(media_test::rgba_pattern(6, 4), 6, 4, 90);
    ASSERT_EQ(media::create_texture_from_file_in_memory(device(), jpeg, options, texture, &info), results::ok);
    EXPECT_EQ(info.width, 6u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(texture->width(), 8u);
    EXPECT_EQ(texture->height(), 8u);
    EXPECT_EQ(texture->format(), gfx::Format::X8R8G8B8);
}

TEST_F(TextureFromFile, DdsKeepsItsFormatAndMipLevels)
{
    media::Image image;
    image.format = media::ImageFormat::Dxt1;
    // Sides run 8, 4, 2, 1; integer division then gives 0 and ends the loop. In DXT1 the last
    // three levels all take one 8-byte block, so the fill bytes 17, 34, 51 and 68 are what reveal
    // levels in the wrong order.
    for (std::uint32_t side = 8, i = 0; side >= 1; side /= 2, ++i)
        image.levels.push_back(
            {side, side, std::vector<std::uint8_t>(media::level_size(image.format, side, side), static_cast<std::uint8_t>(17 * (i + 1)))});
    std::shared_ptr<gfx::Texture> texture;
    media::ImageInfo info;
    ASSERT_EQ(media::create_texture_from_file_in_memory(device(), media::write_dds(image), {}, texture, &info), results::ok);
    EXPECT_EQ(info.mip_levels, 4u);
    EXPECT_EQ(texture->format(), gfx::Format::DXT1);
    ASSERT_EQ(texture->level_count(), 4u);
    // Equal bytes mean the compressed blocks were passed through, not decoded and compressed
    // again.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(level_bytes(*texture, i), image.levels[i].bytes);
}

TEST_F(TextureFromFile, UnreadableBytesOrPathsGiveNoTexture)
{
    // The same pointer goes through both failing calls, so neither may leave anything in it.
    std::shared_ptr<gfx::Texture> texture;
    const std::vector<std::uint8_t> junk(64, 0x42);
    EXPECT_FALSE(platform::succeeded(media::create_texture_from_file_in_memory(device(), junk, {}, texture)));
    EXPECT_EQ(texture, nullptr);
    EXPECT_FALSE(platform::succeeded(media::create_texture_from_file(device(), "/nonexistent/picture.png", {}, texture)));
    EXPECT_EQ(texture, nullptr);

    const auto path = std::filesystem::temp_directory_path() / "vistaloom_media_test_picture.bmp";
    {
        const auto bmp = media_test::encode_bmp(media_test::rgba_pattern(3, 2), 3, 2);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the loader opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
    media::ImageInfo info;
    EXPECT_EQ(media::create_texture_from_file(device(), path, {}, texture, &info), results::ok);
    // Removal comes before the ASSERT, which would leave the test early and keep the file in the
    // temporary directory.
    std::filesystem::remove(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.file_format, media::ImageFileFormat::Bmp);
    EXPECT_EQ(texture->width(), 3u);
}

using TextureServices = HeadlessDeviceTest;

TEST_F(TextureServices, RenderTargetResamplesIntoAManagedDuDvTexture)
{
    std::shared_ptr<gfx::Texture> target;
    ASSERT_EQ(device().create_texture(8, 8, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target), results::ok);
    // The current target is kept so that it can be bound again after the clear, before the cleared
    // surface is used as a copy source.
    std::shared_ptr<gfx::Surface> back_buffer;
    (void)device().get_render_target(0, back_buffer);
    const auto target_surface = target->surface_level(0);  // the device holds no reference to its target
    (void)device().set_render_target(0, target_surface.get());
    (void)device().clear(gfx::clear::target, gfx::argb(255, 255, 0, 128), 1.0f, 0);  // u +1, v -1
    (void)device().set_render_target(0, back_buffer.get());

    std::shared_ptr<gfx::Texture> dudv;
    ASSERT_EQ(media::create_texture(device(), 4, 4, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed, dudv), results::ok);
    // One call has to read back a render target, shrink 8 x 8 to 4 x 4 and convert unsigned colour
    // to signed pairs. The clear colour is uniform, so filtering cannot alter the expected values.
    ASSERT_EQ(media::load_surface_from_surface(device(), *dudv->surface_level(0), *target_surface), results::ok);
    const auto bytes = level_bytes(*dudv, 0);
    // 4 x 4 pixels at two bytes each, u first and then v.
    ASSERT_EQ(bytes.size(), 32u);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        EXPECT_EQ(static_cast<std::int8_t>(bytes[i]), 127);
        EXPECT_EQ(static_cast<std::int8_t>(bytes[i + 1]), -127);
    }
}

TEST_F(TextureServices, NormalMapOfAFlatHeightPointsUp)
{
    std::shared_ptr<gfx::Texture> heights, normals;
    ASSERT_EQ(media::create_texture(device(), 4, 4, 1, 0, gfx::Format::L8, gfx::Pool::Managed, heights), results::ok);
    gfx::LockedRect locked;
    ASSERT_EQ(heights->lock_rect(0, locked), results::ok);
    // Rows are addressed through the locked pitch because it may exceed the 4 bytes that one row
    // of L8 pixels needs.
    for (int y = 0; y < 4; ++y) std::memset(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, 77, 4);
    (void)heights->unlock_rect(0);
    ASSERT_EQ(media::create_texture(device(), 4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, normals), results::ok);
    ASSERT_EQ(media::compute_normal_map(device(), *normals, *heights, 0, media::normal_map_channel::red, 3.0f), results::ok);
    const auto bytes = level_bytes(*normals, 0);
    // With no slope the amplitude has nothing to scale and the normal is (0, 0, 1). Mapped by n *
    // 0.5 + 0.5, z becomes 255 and x and y become 128, stored in the order B, G, R, A. Vectors of
    // int make a failure print as numbers.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(std::vector<int>(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(i + 4)),
                  (std::vector<int>{255, 128, 128, 255}));
}

TEST_F(TextureServices, SavedDdsHoldsEveryLevel)
{
    std::shared_ptr<gfx::Texture> mask;
    // A level count of 0 asks for the full chain: 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(media::create_texture(device(), 8, 4, 0, 0, gfx::Format::A8, gfx::Pool::Managed, mask), results::ok);
    ASSERT_EQ(mask->level_count(), 4u);
    for (std::uint32_t level = 0; level < 4; ++level) {
        gfx::LockedRect locked;
        ASSERT_EQ(mask->lock_rect(level, locked), results::ok);
        gfx::SurfaceDesc desc;
        (void)mask->get_level_desc(level, desc);
        // Values span 0 to 10 on level 0, 60 to 64 on level 1, 120 to 121 on level 2, and 180 on
        // level 3. They fit a byte and do not overlap, so a swapped level or a misplaced row shows
        // up.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x)
                static_cast<std::uint8_t*>(locked.bits)[y * static_cast<std::uint32_t>(locked.pitch) + x] =
                    static_cast<std::uint8_t>(level * 60 + x + y);
        (void)mask->unlock_rect(level);
    }
    std::vector<std::uint8_t> file;
    ASSERT_EQ(media::save_texture_to_dds(device(), *mask, file), results::ok);
    std::string error;
    // Reading the saved bytes back gives packed levels, which can be compared directly with
    // level_bytes.
    const auto image = media::read_dds(file, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->format, media::ImageFormat::A8);
    ASSERT_EQ(image->levels.size(), 4u);
    for (std::uint32_t level = 0; level < 4; ++level) EXPECT_EQ(image->levels[level].bytes, level_bytes(*mask, level));
}

}  // namespace
