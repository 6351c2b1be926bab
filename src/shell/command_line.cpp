/*
 * Turns the argument list into one LaunchOptions record, without touching files or windows.
 * parse_arguments walks the arguments once: named options are compared first, and what is left
 * goes to match_switch, which knows the one-letter modes. Problems do not stop the walk; the first
 * message is kept in `error`. After the walk the sources of a window to draw into (a switch's
 * handle, an option, the environment variable) are settled against each other, which needs the
 * complete set of options and so cannot happen inside the loop.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace shell {

namespace {

// X11 window ids travel as 32-bit values; a larger number would be cut down on the wire and
// name some other client's window, so it names none.
constexpr std::uint64_t max_window_id = 0xFFFFFFFFu;

// ASCII only and independent of the locale: 'S' - 'A' + 'a' gives 's', and a byte outside A to Z
// comes back unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty for a letter that names no mode, which match_switch passes on as "not a switch" rather
// than as an error of its own.
std::optional<SaverMode> mode_of_letter(char letter)
{
    switch (lower(letter)) {
    case 'c': return SaverMode::Configuration;
    case 'p': return SaverMode::Preview;
    case 'a': return SaverMode::PasswordChange;
    case 's': return SaverMode::FullScreen;
    case 't': return SaverMode::Test;
    case 'r': return SaverMode::ModeR;
    case 'n': return SaverMode::ModeN;
    default: return std::nullopt;
    }
}

// The modes that accept a handle, either joined to the letter or as the next argument. For the
// others, characters after the letter mean that the argument is no switch.
bool takes_window(SaverMode mode)
{
    return mode == SaverMode::Configuration || mode == SaverMode::Preview || mode == SaverMode::PasswordChange;
}

// A screen-saver switch that fills the whole argument: "/s", "-S", "/p:1234", "/p1234". A
// window handle given as the next argument ("/p 1234") is the caller's to take. Empty when the
// argument is no switch; `error` is set when it is one but its window handle is not a number.
std::optional<SaverSwitches> match_switch(std::string_view arg, std::string& error)
{
    // The length is tested first because both arg[0] and arg[1] are read; "" and a lone "/" or "-"
    // end here.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return std::nullopt;
    const auto mode = mode_of_letter(arg[1]);
    if (!mode) return std::nullopt;
    std::string_view rest = arg.substr(2);
    // Handle 0 stands for none so far; parse_arguments may still fill it from the next argument.
    if (rest.empty()) return SaverSwitches{*mode, 0};
    if (!takes_window(*mode)) return std::nullopt;
    // After a colon a number is required, so "/p:" and "/p:abc" are errors. Without one, a digit
    // must follow directly: "/p12" gives handle 12, while "/p12ab" starts like a handle and is
    // reported as a bad one.
    if (rest.front() == ':')
        rest.remove_prefix(1);
    else if (rest.front() < '0' || rest.front() > '9')
        return std::nullopt;  // "/tmp", "/cat"
    const auto id = parse_window_id(rest);
    if (!id) {
        error = "'" + std::string(arg) + "': the window id must be a decimal or 0x hexadecimal number";
        return std::nullopt;
    }
    return SaverSwitches{*mode, *id};
}

// What to say about an argument that is neither an option nor a switch.
std::string unknown_argument(std::string_view arg)
{
    // Examples: "--loud" is an unknown option, "/x" an unknown switch, and "scene.vld" an
    // unexpected argument whose dot adds the hint about --document.
    const std::string quoted = "'" + std::string(arg) + "'";
    if (arg.size() > 1 && arg[0] == '-') return "unknown option " + quoted;
    const bool looks_like_file = arg.find_first_of("./") != std::string_view::npos;
    std::string text = arg.size() == 2 && arg[0] == '/' ? "unknown switch " + quoted : "unexpected argument " + quoted;
    if (looks_like_file) text += "; to play a scene file, use --document " + std::string(arg);
    return text;
}

}  // namespace

// The whole text must be the number. from_chars takes no leading blank or plus sign, and `end`
// must reach the last character, so "12 " fails. "0x1a" gives 26; a bare "0x" is too short for the
// prefix, is read as decimal and fails at the 'x'. Zero passes here, since parse_arguments refuses
// it with a message that names its source.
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

// Strings are copied into the result, so it does not depend on `args` afterwards. Reading goes on
// after an error, and a --help further along is still noticed.
LaunchOptions parse_arguments(std::span<const char* const> args, const char* xscreensaver_window)
{
    LaunchOptions options;
    std::string mode_switch;  // the switch that chose the mode, empty while none did
    // Keeps the first message only; later ones are often consequences of it, such as a value left
    // behind by an option that was refused.
    auto fail = [&options](std::string text) {
        if (options.error.empty()) options.error = std::move(text);
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool has_next = i + 1 < args.size();
        if (arg == "--help" || arg == "-help" || arg == "-h") {
            options.show_help = true;
        } else if (arg == "--version" || arg == "-version") {
            options.show_version = true;
        } else if (arg == "--document" || arg == "-document") {
            // The next argument is taken as the name whatever it looks like: "--document --mute"
            // names a file called "--mute". An empty one is refused, because an empty `document`
            // means the embedded scene.
            if (!has_next || std::string_view(args[i + 1]).empty()) {
                fail("--document needs a file name");
            } else {
                options.document = args[++i];
            }
        } else if (arg.starts_with("--document=")) {
            // 11 is the length of "--document=".
            options.document = arg.substr(11);
            if (options.document.empty()) fail("--document needs a file name");
        } else if (arg == "-window-id" || arg == "--window-id") {
            const auto id = has_next ? parse_window_id(args[i + 1]) : std::nullopt;
            if (!id) {
                fail(std::string(arg) + " needs a window id (decimal or 0x hexadecimal)");
            } else {
                options.embed_window = id;
                options.embed_source = std::string(arg);
            }
            // The value is skipped even when it was no id; otherwise it would be looked at again
            // as an argument of its own.
            if (has_next) ++i;
        } else if (arg == "-root" || arg == "--root") {
            options.embed_root = true;
        } else if (arg == "--mute" || arg == "-mute") {
            options.mute = true;
        } else if (arg == "--full-resolution" || arg == "-full-resolution") {
            options.full_resolution = true;
        } else if (arg == "--volume" || arg == "-volume") {
            int volume = -1;
            const std::string_view text = has_next ? std::string_view(args[++i]) : std::string_view();
            // Reads a signed number, so "-5" parses and is then refused by the range, while "50%"
            // is refused because reading stops before the end.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), volume);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || volume < 0 || volume > 100) {
                fail("--volume needs a number from 0 to 100");
            } else {
                options.volume = volume;
            }
        } else if (arg == "--picture-position" || arg == "-picture-position") {
            const std::string_view text = has_next ? std::string_view(args[++i]) : std::string_view();
            constexpr std::string_view names[] = {"stretch", "fit", "fill"};
            // The position in `names` is the stored number (stretch 0, fit 1, fill 2), so the
            // order of the list must not change. A missing value is an empty text, which matches
            // none of them.
            const auto* found = std::find(std::begin(names), std::end(names), text);
            if (found == std::end(names)) {
                fail("--picture-position needs stretch, fit or fill");
            } else {
                options.picture_position = static_cast<std::int32_t>(found - std::begin(names));
            }
        } else {
            std::string error;
            // Three outcomes: a message in `error` for a switch with a bad handle, an empty result
            // for an argument that is no switch, or a match.
            auto matched = match_switch(arg, error);
            if (!error.empty()) {
                fail(error);
                continue;
            }
            if (!matched) {
                fail(unknown_argument(arg));
                continue;
            }
            // Also refuses the same switch given twice, as in "/s /s".
            if (!mode_switch.empty()) {
                fail("more than one mode: '" + mode_switch + "' and '" + std::string(arg) + "'");
                continue;
            }
            mode_switch = std::string(arg);
            // "/p 1234": the handle may be the next argument.
            if (takes_window(matched->mode) && arg.size() == 2 && has_next) {
                // The next argument is used up only when it parses as an id: in "/p --mute" the
                // option stays for the next round. The handle is added to `mode_switch`, making
                // "/p 1234", which the checks after the loop rely on.
                if (const auto id = parse_window_id(args[i + 1])) {
                    matched->parent_window = *id;
                    mode_switch += ' ';
                    mode_switch += args[++i];
                }
            }
            options.switches = *matched;
        }
    }

    const bool any_switch = !mode_switch.empty();
    // XScreenSaver names the window it wants drawn into in $XSCREENSAVER_WINDOW; with -root
    // that window is the "virtual root" and wins over the real one.
    const bool take_variable = options.embed_root || (!any_switch && !options.hosted());
    // An explicit -window-id wins over the variable. A mode switch without -root ignores the
    // variable, so "/s" stays full screen even if it is set.
    if (take_variable && !options.embed_window && xscreensaver_window != nullptr && *xscreensaver_window != '\0') {
        if (const auto id = parse_window_id(xscreensaver_window)) {
            options.embed_window = id;
            options.embed_source = "XSCREENSAVER_WINDOW";
            // The named window replaces the real root; hosted() stays true through embed_window.
            options.embed_root = false;
        } else {
            fail("XSCREENSAVER_WINDOW is '" + std::string(xscreensaver_window) + "', not a window id (decimal or 0x hexadecimal)");
        }
    }
    if (!any_switch && options.hosted()) {
        // Without this the default mode, Configuration, would open the settings for a host that
        // only named a window.
        options.switches = {SaverMode::Test, 0};
    } else if (options.switches.mode == SaverMode::Preview && mode_switch.size() > 2) {
        // "/p" with a handle draws into that window; "/p" alone opens a small window of its own.
        options.embed_window = options.switches.parent_window;
        // `mode_switch` is longer than two characters only when a handle came with it. Its text is
        // kept as typed, so "/p:0" is refused below as "'/p:0': window id 0 names no window".
        options.embed_source = mode_switch;
    }
    // An empty optional does not equal 0, so a run without a window to embed in passes.
    if (options.embed_window == 0u) fail("'" + options.embed_source + "': window id 0 names no window");
    return options;
}

// The ranges, names and defaults in this text repeat what parse_arguments accepts; a change there
// needs the same change here.
std::string usage_text(std::string_view program)
{
    std::string text;
    text += "Usage: ";
    text += program;
    text +=
        " [MODE] [--document FILE] [--picture-position P] [--volume N] [--mute] [--full-resolution]\n"
        "\n"
        "Modes (the screen-saver switches; '-' for '/', and ':' or a blank before an ID, work too):\n"
        "  /s            run the screen saver full screen on every monitor\n"
        "  /t            run it in a 600 x 400 test window until the window is closed\n"
        "  /p ID         draw a preview into the X11 window ID; /p alone opens a small window\n"
        "  /c            show the settings (the default without a switch)\n"
        "  /a            change the password (does nothing on Linux)\n"
        "\n"
        "XScreenSaver:\n"
        "  -window-id ID draw into the X11 window ID (also taken from $XSCREENSAVER_WINDOW)\n"
        "  -root         draw on the root window\n"
        "\n"
        "Other options:\n"
        "  --document FILE  play FILE instead of the built-in scene: a scene document, or a\n"
        "                   Windows saver (.scr) whose document and resources are read as bytes\n"
        "                   (a regular file of at most 1 GiB)\n"
        "  --picture-position stretch|fit|fill\n"
        "                   place the pictures so for this run (default: the stored setting)\n"
        "  --volume N       sound volume 0 to 100 for this run (default: the stored setting)\n"
        "  --mute           no sound for this run\n"
        "  --full-resolution\n"
        "                   always draw at the screen's full resolution; without it, a software\n"
        "                   renderer draws smaller (down to half) while frames run late\n"
        "  --help           show this text\n"
        "  --version        show the version\n"
        "\n"
        "Window ids are decimal or 0x hexadecimal. SIGTERM or SIGINT end every mode cleanly.\n"
        "\n"
        "Exit status: 0 when the saver ran (problems while it runs are shown on the screen, and\n"
        "the file and reason of a document that cannot be played on stderr); 1 when a window to\n"
        "draw into does not exist; 2 for a command line it cannot use.\n";
    return text;
}

}  // namespace shell
