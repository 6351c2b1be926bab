// platform/display.h: the machine's displays (monitors) and their display modes.
//
// Depends on SDL2 (through platform/sdl_video) for the live list; the data types are plain so
// that the shell and its tests can work with any list: a test builds two, nine or ten displays
// by hand and hands them to a StaticDisplays without any hardware. This module does not choose
// modes or create windows; it only reports what the system has and changes a display's mode
// on request.
//
// Threading: main thread only.
#pragma once

#include "platform/pixel_format.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// True for the two 32-bit colour formats (X8R8G8B8, A8R8G8B8).
[[nodiscard]] bool is_32bit_colour(PixelFormat format);
// Bits per pixel as a user reads them in a mode name: 32 for R8G8B8 and the 32-bit formats,
// 16 for every other format.
[[nodiscard]] int colour_bits(PixelFormat format);

struct DisplayMode {
    std::uint32_t width = 0;       // pixels
    std::uint32_t height = 0;      // pixels
    std::uint32_t refresh_hz = 0;  // 0 = default / unknown
    PixelFormat format = PixelFormat::Unknown;

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// One display adapter output with its monitor, as the system reports it.
struct DisplayInfo {
    std::string adapter_name;        // e.g. the video driver and output name
    std::string monitor_name;        // the monitor's name, when the system knows it
    bool attached = true;            // part of the desktop (a detached output gets no window)
    bool mirroring = false;          // a mirroring pseudo-output: never used
    WindowRect bounds;               // desktop rectangle, pixels
    DisplayMode desktop;             // current mode
    std::vector<DisplayMode> modes;  // every mode the output offers, in the system's order
};

// Where the display list comes from. The shell asks once at start-up and again after the
// devices are set up (monitor rectangles may have moved).
class DisplaySource {
public:
    virtual ~DisplaySource() = default;
    [[nodiscard]] virtual std::vector<DisplayInfo> displays() = 0;
};

// The live list from SDL. Keeps SDL video alive while it exists.
class SdlDisplays final : public DisplaySource {
public:
    SdlDisplays();
    [[nodiscard]] std::vector<DisplayInfo> displays() override;

private:
    SdlVideo video_;
};

// A fixed list, for tests and for runs that must not look at the real hardware.
class StaticDisplays final : public DisplaySource {
public:
    explicit StaticDisplays(std::vector<DisplayInfo> list) : list_(std::move(list)) {}
    [[nodiscard]] std::vector<DisplayInfo> displays() override { return list_; }

private:
    std::vector<DisplayInfo> list_;
};

}  // namespace platform
