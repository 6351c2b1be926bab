// shell/command_line.h: what the saver was asked to do, from its command line.
//
// parse_arguments takes argv: the screen-saver switches as hosts write them (/s, -s, /p 1234,
// /p:1234, /c:66, either case) and the options a Linux user and XScreenSaver give (--help,
// --version, --document FILE, -window-id ID, -root, the XSCREENSAVER_WINDOW variable, and
// --picture-position, --volume and --mute for one run). An
// argument is a switch only when the whole argument is one: "/tmp/scene.vld" is not "/t", and
// "/x" or "--verbose" is an error, not the full-screen saver. Window ids are decimal or
// 0x-prefixed hexadecimal wherever one is taken; 0 names no window and is refused. No I/O here;
// main() prints help and errors, and checks that a window to draw into exists.
//
// Threading: pure functions.
#pragma once

#include "shell/saver_mode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct SaverSwitches {
    SaverMode mode = SaverMode::Configuration;
    std::uint64_t parent_window = 0;  // window handle from /c, /p or /a; 0 = none

    friend bool operator==(const SaverSwitches&, const SaverSwitches&) = default;
};

struct LaunchOptions {
    SaverSwitches switches;
    bool show_help = false;
    bool show_version = false;
    std::string document;  // --document FILE; empty = the embedded document
    // The window to draw into instead of creating one: /p's parent, -window-id, -root or
    // XSCREENSAVER_WINDOW. With it and no switch the saver runs as an XScreenSaver hack: test
    // mode (input does not end it) in that window, until the host sends SIGTERM.
    std::optional<std::uint64_t> embed_window;
    std::string embed_source;  // where embed_window came from ("/p", "-window-id", ...), for messages
    bool embed_root = false;   // -root: the embed window is the screen's root window
    // This run's sound and picture choices instead of the stored ones (XScreenSaver passes
    // its own settings this way): --picture-position stretch|fit|fill (0, 1, 2),
    // --volume 0..100, --mute.
    std::optional<std::int32_t> picture_position;
    std::optional<std::int32_t> volume;
    bool mute = false;
    // --full-resolution: draw at the window's full size even where the renderer is software
    // (where the saver otherwise lowers the resolution while frames run late).
    bool full_resolution = false;
    std::string error;  // non-empty when the command line cannot be used; says why

    [[nodiscard]] bool hosted() const { return embed_window.has_value() || embed_root; }
};

// `args` excludes the program name; `xscreensaver_window` is $XSCREENSAVER_WINDOW or null.
[[nodiscard]] LaunchOptions parse_arguments(std::span<const char* const> args, const char* xscreensaver_window);

// Window ids as X tools print them: decimal or 0x-prefixed hexadecimal, at most 32 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_window_id(std::string_view text);

// The --help text.
[[nodiscard]] std::string usage_text(std::string_view program);

}  // namespace shell
