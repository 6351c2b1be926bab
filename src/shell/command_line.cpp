#include "shell/command_line.h"

#include <charconv>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// X11 window ids travel as 32-bit values; a larger number would be cut down on the wire and
// name some other client's window, so it names none.
constexpr std::uint64_t max_window_id = 0xFFFFFFFFu;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

SaverSwitches parse_saver_switches(std::string_view line)
{
    std::size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        const std::size_t blank = line.find(' ');
        i = blank == std::string_view::npos ? line.size() : blank + 1;
    }

    const std::size_t mark = line.find_first_of("/-", i);
    if (mark == std::string_view::npos) return {SaverMode::Configuration, 0};

    const char letter = mark + 1 < line.size() ? lower(line[mark + 1]) : '\0';
    SaverSwitches result;
    switch (letter) {
    case 'c': result.mode = SaverMode::Configuration; break;
    case 'p': result.mode = SaverMode::Preview; break;
    case 'a': result.mode = SaverMode::PasswordChange; break;
    case 't': result.mode = SaverMode::Test; return result;
    case 'r': result.mode = SaverMode::ModeR; return result;
    case 'n': result.mode = SaverMode::ModeN; return result;
    default: result.mode = SaverMode::FullScreen; return result;
    }

    // /c, /p and /a carry a window handle: "/p 1234", "/p:1234" and "/p1234" are the same.
    std::size_t j = mark + 2;
    while (j < line.size() && !is_digit(line[j])) ++j;
    std::uint64_t handle = 0;
    while (j < line.size() && is_digit(line[j])) {
        if (handle <= max_window_id) handle = handle * 10 + static_cast<std::uint64_t>(line[j] - '0');
        ++j;
    }
    result.parent_window = handle <= max_window_id ? handle : 0;
    return result;
}

std::optional<std::uint64_t> parse_window_id(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value > max_window_id) return std::nullopt;
    return value;
}

LaunchOptions parse_arguments(std::span<const char* const> args, const char* xscreensaver_window)
{
    LaunchOptions options;
    std::string line = "vistaloom";
    bool any_switch = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-help" || arg == "-h") {
            options.show_help = true;
        } else if (arg == "--version" || arg == "-version") {
            options.show_version = true;
        } else if (arg == "--document" || arg == "-document") {
            if (i + 1 >= args.size()) {
                options.error = "--document needs a file name";
            } else {
                options.document = args[++i];
            }
        } else if (arg == "-window-id" || arg == "--window-id") {
            const auto id = i + 1 < args.size() ? parse_window_id(args[i + 1]) : std::nullopt;
            if (!id) {
                options.error = "-window-id needs a window id (decimal or 0x hexadecimal)";
            } else {
                options.embed_window = id;
            }
            ++i;
        } else if (arg == "-root" || arg == "--root") {
            options.embed_root = true;
        } else {
            line += ' ';
            line += arg;
            if (!arg.empty() && (arg.front() == '/' || arg.front() == '-')) any_switch = true;
        }
    }
    options.switches = parse_saver_switches(line);

    // XScreenSaver names the window it wants drawn into in $XSCREENSAVER_WINDOW; with -root
    // that window is the "virtual root" and wins over the real one.
    const bool take_variable = options.embed_root || (!any_switch && !options.hosted());
    if (take_variable && !options.embed_window && xscreensaver_window != nullptr && *xscreensaver_window != '\0') {
        if (const auto id = parse_window_id(xscreensaver_window)) {
            options.embed_window = id;
            options.embed_root = false;
        }
    }
    if (!any_switch && options.hosted()) {
        options.switches = {SaverMode::Test, 0};
    } else if (options.switches.mode == SaverMode::Preview && options.switches.parent_window != 0) {
        options.embed_window = options.switches.parent_window;
    }
    return options;
}

std::string usage_text(std::string_view program)
{
    std::string text;
    text += "Usage: ";
    text += program;
    text += " [MODE] [--document FILE]\n"
            "\n"
            "Modes (the screen-saver switches; '-' and ':' forms work too):\n"
            "  /s            run the screen saver full screen on every monitor\n"
            "  /t            run it in a 600 x 400 test window until the window is closed\n"
            "  /p ID         draw a preview into the X11 window ID\n"
            "  /c            show the settings (the default without a switch)\n"
            "  /a            change the password (does nothing on Linux)\n"
            "\n"
            "XScreenSaver:\n"
            "  -window-id ID draw into the X11 window ID (also taken from $XSCREENSAVER_WINDOW)\n"
            "  -root         draw on the root window\n"
            "\n"
            "Other options:\n"
            "  --document FILE  play FILE instead of the built-in scene\n"
            "  --help           show this text\n"
            "  --version        show the version\n"
            "\n"
            "SIGTERM or SIGINT end every mode cleanly.\n";
    return text;
}
