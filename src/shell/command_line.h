// shell/command_line.h: what the saver was asked to do, from its command line.
//
// Two layers. parse_saver_switches reads a whole command line the way screen-saver hosts write
// it ("prog /p 1234", "prog -s", "prog /c:66"); parse_arguments takes argv, first removes the
// options a Linux user and XScreenSaver give (--help, --version, --document FILE,
// -window-id ID, -root, and the XSCREENSAVER_WINDOW variable), then reads the rest with
// parse_saver_switches. No I/O here; main() prints help and errors.
//
// Threading: pure functions.
#pragma once

#include "shell/saver_mode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct SaverSwitches {
    SaverMode mode = SaverMode::Configuration;
    std::uint64_t parent_window = 0;  // window handle from /c, /p or /a; 0 = none (also when too large)

    friend bool operator==(const SaverSwitches&, const SaverSwitches&) = default;
};

// Reads a full command line whose first word is the program path (quoted or not).
[[nodiscard]] SaverSwitches parse_saver_switches(std::string_view command_line);

struct LaunchOptions {
    SaverSwitches switches;
    bool show_help = false;
    bool show_version = false;
    std::string document;  // --document FILE; empty = the embedded document
    // The window to draw into instead of creating one: /p's parent, -window-id, -root or
    // XSCREENSAVER_WINDOW. With it and no switch the saver runs as an XScreenSaver hack: test
    // mode (input does not end it) in that window, until the host sends SIGTERM.
    std::optional<std::uint64_t> embed_window;
    bool embed_root = false;  // -root: the embed window is the screen's root window
    std::string error;        // non-empty when an option could not be used; says why

    [[nodiscard]] bool hosted() const { return embed_window.has_value() || embed_root; }
};

// `args` excludes the program name; `xscreensaver_window` is $XSCREENSAVER_WINDOW or null.
[[nodiscard]] LaunchOptions parse_arguments(std::span<const char* const> args,
                                            const char* xscreensaver_window);

// Window ids as X tools print them: decimal or 0x-prefixed hexadecimal, at most 32 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_window_id(std::string_view text);

// The --help text.
[[nodiscard]] std::string usage_text(std::string_view program);
