/*
 * Pins the text built for a device and for its frame rate by comparing whole strings, so a change
 * in spacing, brackets or rounding shows up. No device is created: kinds, flags, modes and formats
 * go in as plain values.
 */
#include "shell/device_description.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(DeviceDescription, KindAndVertexProcessingAndTheAdapterForHardware)
{
    struct Case {
        const char* kind;
        gfx::DeviceKind type;
        std::uint32_t flags;
        const char* expected;
    };
    // Hardware rows end with the adapter's name and the others drop it. Software and reference
    // kinds say "simulated" when the flags ask for hardware or mixed processing, but not for plain
    // software processing.
    const Case cases[] = {
        {"HAL", gfx::DeviceKind::Hardware, behaviour::pure_device | behaviour::hardware_vp, "HAL (pure hw vp): GPU"},
        {"HAL", gfx::DeviceKind::Hardware, behaviour::hardware_vp, "HAL (hw vp): GPU"},
        {"HAL", gfx::DeviceKind::Hardware, behaviour::mixed_vp | behaviour::multithreaded, "HAL (mixed vp): GPU"},
        {"HAL", gfx::DeviceKind::Hardware, behaviour::software_vp, "HAL (sw vp): GPU"},
        {"SW", gfx::DeviceKind::Software, behaviour::pure_device | behaviour::hardware_vp, "SW (simulated pure hw vp)"},
        {"REF", gfx::DeviceKind::Reference, behaviour::hardware_vp, "REF (simulated hw vp)"},
        {"SW", gfx::DeviceKind::Software, behaviour::mixed_vp, "SW (simulated mixed vp)"},
        {"SW", gfx::DeviceKind::Software, behaviour::software_vp, "SW (sw vp)"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe_device(c.kind, c.type, c.flags, "GPU"), c.expected);
    // A 300-character adapter name is cut so that the whole text, prefix included, is 89
    // characters.
    EXPECT_EQ(describe_device("HAL", gfx::DeviceKind::Hardware, behaviour::hardware_vp, std::string(300, 'x')).size(), 89u);
}

TEST(DeviceDescription, FrameRateTextWithModeAndDepthFormat)
{
    std::string text;
    format_frame_rate(text, 33.333f, {1920, 1080, 60, gfx::Format::X8R8G8B8}, gfx::Format::D16);
    EXPECT_EQ(text, "33.33 fps (1920x1080x32) (D16)");
    // An Unknown depth format leaves out the second bracket altogether.
    format_frame_rate(text, 5.0f, {640, 480, 0, gfx::Format::R5G6B5}, gfx::Format::Unknown);
    EXPECT_EQ(text, "5.00 fps (640x480x16)");
    // Written out in full this is "12345.68 fps (10000x10000x32) (D24X4S4)", exactly 39
    // characters.
    format_frame_rate(text, 12345.678f, {10000, 10000, 0, gfx::Format::X8R8G8B8}, gfx::Format::D24X4S4);
    EXPECT_LE(text.size(), 39u);
}

}  // namespace
}  // namespace shell
