#include "shell/mode_rules.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using platform::DisplayMode;
constexpr gfx::Format X8 = gfx::Format::X8R8G8B8;
constexpr gfx::Format A8 = gfx::Format::A8R8G8B8;
constexpr gfx::Format R565 = gfx::Format::R5G6B5;

TEST(ModeList, KeepsLargeEnough32BitModesOnceAndSortsThem)
{
    const std::vector<DisplayMode> modes = {
        {1024, 768, 60, X8}, {640, 480, 60, X8},   {1024, 768, 75, X8},  // refresh rates collapse
        {600, 800, 60, X8},                                              // too narrow
        {800, 399, 60, X8},                                              // too low
        {640, 400, 60, X8},  {800, 600, 60, R565},                       // 16-bit is not listed
        {640, 480, 72, X8},
    };
    const ListedModes listed = list_modes(R565, modes);
    const std::vector<DisplayMode> expected = {{640, 400, 0, X8}, {640, 480, 0, X8}, {1024, 768, 0, X8}};
    EXPECT_EQ(listed.modes, expected);
    // The desktop's own format heads the format list even though no listed mode has it.
    EXPECT_EQ(listed.formats, (std::vector<gfx::Format>{R565, X8}));
}

DeviceKind kind_with(gfx::DeviceKind type, std::vector<ModeEntry> modes)
{
    DeviceKind kind;
    kind.device_type = type;
    kind.modes = std::move(modes);
    return kind;
}

AdapterRecord desktop(std::uint32_t w, std::uint32_t h)
{
    AdapterRecord adapter;
    adapter.desktop_mode = {w, h, 60, X8};
    return adapter;
}

TEST(FullScreenMode, HardwareTakesTheDesktopSizePreferring32Bit)
{
    const DeviceKind hal = kind_with(gfx::DeviceKind::Hardware, {{640, 480, X8}, {1280, 1024, R565}, {1280, 1024, A8}});
    EXPECT_EQ(choose_fullscreen_mode(hal, desktop(1280, 1024)), 2u);
    // A desktop size that is not listed falls back to the first (smallest) mode.
    EXPECT_EQ(choose_fullscreen_mode(hal, desktop(1366, 768)), 0u);
}

TEST(FullScreenMode, SoftwareTakesTheLowestModeThatIsNot400High)
{
    const DeviceKind sw = kind_with(gfx::DeviceKind::Software, {{640, 400, X8}, {640, 480, X8}, {800, 600, X8}, {1024, 480, X8}});
    // 640x400 is skipped; among the 480-high modes the later one wins unless the best is 16-bit.
    EXPECT_EQ(choose_fullscreen_mode(sw, desktop(1280, 1024)), 3u);
    const DeviceKind sw16 = kind_with(gfx::DeviceKind::Software, {{640, 480, R565}, {1024, 480, X8}});
    EXPECT_EQ(choose_fullscreen_mode(sw16, desktop(1280, 1024)), 0u);
}

TEST(FullScreenMode, TheUsersModeWinsWhenListed)
{
    const DeviceKind hal = kind_with(gfx::DeviceKind::Hardware, {{640, 480, X8}, {800, 600, X8}, {1280, 1024, X8}});
    AdapterRecord adapter = desktop(1280, 1024);
    adapter.chosen_width = 800;
    adapter.chosen_height = 600;
    adapter.chosen_format = X8;
    EXPECT_EQ(choose_fullscreen_mode(hal, adapter), 1u);
    adapter.chosen_width = 1600;  // no longer offered
    EXPECT_EQ(choose_fullscreen_mode(hal, adapter), 0u);
}

TEST(NextMode, SameSizeWithout32BitFirstThenTheLargestSmallerMode)
{
    const DeviceKind kind =
        kind_with(gfx::DeviceKind::Hardware, {{640, 480, X8}, {800, 600, R565}, {800, 600, X8}, {1024, 768, X8}, {1280, 1024, X8}});
    EXPECT_EQ(next_mode(kind, 2), 1u);  // 800x600x32 failed: the same size in 16 bits
    EXPECT_EQ(next_mode(kind, 4), 3u);  // the largest smaller area
    EXPECT_EQ(next_mode(kind, 1), 0u);
    EXPECT_FALSE(next_mode(kind, 0).has_value());  // nothing smaller
}

TEST(NextMode, A32BitCandidateBeatsA16BitOneOfTheSameOrLargerArea)
{
    // From 1024x768x16: 640x480x32, then the larger 800x600x16, then 800x600x32 of the same
    // area replaces it because it is 32-bit.
    const DeviceKind kind = kind_with(gfx::DeviceKind::Hardware, {{640, 480, X8}, {800, 600, R565}, {800, 600, X8}, {1024, 768, R565}});
    EXPECT_EQ(next_mode(kind, 3), 2u);
}

TEST(DepthFormat, FirstAcceptedFormatThatMeetsTheMinimums)
{
    const auto only = [](gfx::Format wanted) { return [wanted](gfx::Format f) { return f == wanted; }; };
    EXPECT_EQ(choose_depth_format(16, 0, [](gfx::Format) { return true; }), gfx::Format::D16);
    EXPECT_EQ(choose_depth_format(16, 0, only(gfx::Format::D24X8)), gfx::Format::D24X8);
    EXPECT_EQ(choose_depth_format(24, 8, [](gfx::Format) { return true; }), gfx::Format::D24S8);
    EXPECT_EQ(choose_depth_format(32, 1, [](gfx::Format) { return true; }), gfx::Format::Unknown);
}

}  // namespace
}  // namespace shell
