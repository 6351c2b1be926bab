// A texture that lets go of its contents and gets them back, as off-screen pictures do: what a
// draw samples from it at each step, including while it stays bound throughout, and beside a
// texture made meanwhile (which may be given the GL name the old storage had).
#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace gfx_test;
using gfx::Color;
namespace results = platform::results;

class TextureContents : public test_support::HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        device().set_render_state(gfx::RenderState::Lighting, 0);
        // The texture is sampled on stage 1: making and filling textures binds them on unit 0,
        // so only another unit shows whether the device's idea of what a unit holds is right.
        point_sampling(device(), 1);
        set_stage(device(), 0, gfx::TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
        set_stage(device(), 0, gfx::TextureStageState::ColorArg1, gfx::ta::diffuse);
        set_stage(device(), 1, gfx::TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
        set_stage(device(), 1, gfx::TextureStageState::ColorArg1, gfx::ta::texture);
        set_stage(device(), 1, gfx::TextureStageState::TexCoordIndex, 0);
    }
    // The colour a full-target quad draws with the texture now bound on stage 1.
    Color drawn()
    {
        (void)device().clear(gfx::clear::target, 0xFF404040u, 1.0f, 0);
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
        return pixel(width / 2, height / 2) | 0xFF000000u;
    }
};

TEST_F(TextureContents, SamplesBlackWhileGoneAndItsOwnPixelsOnceBackWhileStayingBound)
{
    const auto red = argb_texture(device(), 4, 4, std::vector<Color>(16, 0xFFFF0000u));
    (void)device().set_texture(1, red.get());
    ASSERT_EQ(drawn(), 0xFFFF0000u);

    red->discard_contents();
    EXPECT_FALSE(red->has_contents());
    // Made while the red one has none, before anything is drawn: its GL name may be the one
    // the red storage had, which the unit held until the storage went.
    const auto blue = argb_texture(device(), 4, 4, std::vector<Color>(16, 0xFF0000FFu));
    (void)device().set_texture(1, blue.get());
    EXPECT_EQ(drawn(), 0xFF0000FFu);
    (void)device().set_texture(1, red.get());
    EXPECT_EQ(drawn(), 0xFF000000u) << "no contents sample black";

    std::vector<std::byte> levels(red->contents_size());
    const Color green = 0xFF00FF00u;
    for (std::size_t i = 0; i < levels.size(); i += 4) std::memcpy(&levels[i], &green, 4);
    ASSERT_EQ(red->restore_contents(std::move(levels)), results::ok);
    EXPECT_EQ(drawn(), green) << "the texture bound all along shows what it got back";
    (void)device().set_texture(1, blue.get());
    EXPECT_EQ(drawn(), 0xFF0000FFu);
}

TEST_F(TextureContents, ContentsPutUpInBandsComeUpWholeAndADiscardStopsThem)
{
    // 64 rows of 16 bytes: red above, green below.
    constexpr std::uint32_t rows = 64;
    const auto picture = argb_texture(device(), 4, rows, std::vector<Color>(4 * rows, 0xFF0000FFu));
    const auto contents = [&] {
        std::vector<std::byte> levels(picture->contents_size());
        for (std::uint32_t y = 0; y < rows; ++y) {
            const Color c = y < rows / 2 ? 0xFFFF0000u : 0xFF00FF00u;
            for (std::uint32_t x = 0; x < 4; ++x) std::memcpy(&levels[(y * 4 + x) * 4], &c, 4);
        }
        return levels;
    };
    picture->discard_contents();
    ASSERT_EQ(picture->begin_contents(contents()), results::ok);
    EXPECT_TRUE(picture->contents_pending());
    int calls = 1;
    while (!picture->upload_more(64)) ++calls;  // four rows a call
    EXPECT_EQ(calls, 16);
    EXPECT_FALSE(picture->contents_pending());
    (void)device().set_texture(1, picture.get());
    (void)drawn();
    EXPECT_EQ(pixel(width / 2, height / 4) | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(pixel(width / 2, height * 3 / 4) | 0xFF000000u, 0xFF00FF00u);

    ASSERT_EQ(picture->begin_contents(contents()), results::ok);
    EXPECT_FALSE(picture->upload_more(64));
    picture->discard_contents();
    EXPECT_FALSE(picture->contents_pending()) << "nothing is left to put up";
    EXPECT_FALSE(picture->has_contents());
    EXPECT_TRUE(picture->upload_more(64));
}

TEST_F(TextureContents, StorageLetGoOfIsTakenByTheNextTextureOfItsShape)
{
    const auto a = argb_texture(device(), 8, 8, std::vector<Color>(64, 0xFFFF0000u));
    const auto b = argb_texture(device(), 8, 8, std::vector<Color>(64, 0xFF0000FFu));
    const auto narrow = argb_texture(device(), 4, 8, std::vector<Color>(32, 0xFF0000FFu));
    b->discard_contents();
    narrow->discard_contents();
    const unsigned a_storage = a->gl_name();
    a->discard_contents();
    const auto green = [](const gfx::Texture& t) {
        std::vector<std::byte> levels(t.contents_size());
        const Color c = 0xFF00FF00u;
        for (std::size_t i = 0; i < levels.size(); i += 4) std::memcpy(&levels[i], &c, 4);
        return levels;
    };
    ASSERT_EQ(narrow->restore_contents(green(*narrow)), results::ok);
    EXPECT_NE(narrow->gl_name(), a_storage) << "another shape makes storage of its own";
    ASSERT_EQ(b->restore_contents(green(*b)), results::ok);
    EXPECT_EQ(b->gl_name(), a_storage) << "the same shape takes what the other let go of";
    (void)device().set_texture(1, b.get());
    EXPECT_EQ(drawn(), 0xFF00FF00u) << "with its own pixels";
    ASSERT_EQ(a->restore_contents(green(*a)), results::ok);
    EXPECT_NE(a->gl_name(), a_storage);
    (void)device().set_texture(1, a.get());
    EXPECT_EQ(drawn(), 0xFF00FF00u);
}

TEST_F(TextureContents, WithoutItsMainMemoryCopyALockReadsTheSameBytesBackFromGL)
{
    struct Case {
        gfx::Format format;
        std::uint32_t width;  // odd widths: one- and two-byte rows are not 4-byte aligned
        std::uint32_t bytes;  // a pixel's, or a 4x4 block's
        bool copy_goes;       // GL keeps these byte for byte
    };
    using F = gfx::Format;
    for (const Case c : {Case{F::A8R8G8B8, 5, 4, true}, Case{F::X8R8G8B8, 3, 4, true}, Case{F::L8, 7, 1, true}, Case{F::A8L8, 5, 2, true},
                         Case{F::V8U8, 3, 2, true}, Case{F::R5G6B5, 5, 2, false}, Case{F::DXT1, 8, 8, false}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::shared_ptr<gfx::Texture> texture;
        ASSERT_EQ(device().create_texture(c.width, 6, 0, 0, c.format, gfx::Pool::Managed, texture), results::ok);
        std::vector<std::byte> levels(texture->contents_size());
        // Values 0 to 126: every signed format reads them back as they went up.
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::byte>((i * 37 + 11) % 127);
        ASSERT_EQ(texture->restore_contents(std::vector<std::byte>(levels)), results::ok);
        texture->keep_main_memory_copy(false);
        EXPECT_EQ(texture->holds_main_memory_copy(), !c.copy_goes);
        EXPECT_TRUE(texture->has_contents());

        const bool blocks = c.format == F::DXT1;
        std::size_t offset = 0;
        for (std::uint32_t level = 0; level < texture->level_count(); ++level) {
            const std::uint32_t w = std::max(1u, c.width >> level), h = std::max(1u, 6u >> level);
            const std::size_t row = blocks ? (w + 3) / 4 * c.bytes : w * c.bytes;
            const std::uint32_t rows = blocks ? (h + 3) / 4 : h;
            gfx::LockedRect locked;
            ASSERT_EQ(texture->lock_rect(level, locked, nullptr, gfx::lock::read_only), results::ok);
            for (std::uint32_t y = 0; y < rows; ++y) {
                const auto* bits = static_cast<const std::byte*>(locked.bits);
                EXPECT_EQ(std::memcmp(bits + y * static_cast<std::size_t>(locked.pitch), &levels[offset + y * row], row), 0)
                    << "level " << level << ", row " << y;
            }
            (void)texture->unlock_rect(level);
            offset += rows * row;
        }
        EXPECT_EQ(texture->holds_main_memory_copy(), !c.copy_goes) << "the copy goes again after a lock";

        // What a lock writes goes up, and the next lock reads it back.
        gfx::LockedRect locked;
        ASSERT_EQ(texture->lock_rect(0, locked), results::ok);
        *static_cast<std::byte*>(locked.bits) = std::byte{5};
        (void)texture->unlock_rect(0);
        ASSERT_EQ(texture->lock_rect(0, locked, nullptr, gfx::lock::read_only), results::ok);
        EXPECT_EQ(*static_cast<const std::byte*>(locked.bits), std::byte{5});
        (void)texture->unlock_rect(0);

        texture->discard_contents();
        EXPECT_FALSE(texture->has_contents());
        EXPECT_NE(texture->lock_rect(0, locked), results::ok) << "nothing to read back once let go of";
    }
}

}  // namespace
