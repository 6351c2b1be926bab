/*
 * Checks how an argument list and an optional environment value become launch options: the mode,
 * the window to draw in, the Linux options, and the message when a line is refused. The tests send
 * their arguments through one small helper, and the larger sets are tables of arguments with the
 * expected result. An accepted line leaves the error text empty. Several tests settle precedence,
 * that is, which source wins when a switch, -root and the environment variable meet.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

// The list holds no program name; its first entry is already an argument. env stands for the value
// of XSCREENSAVER_WINDOW, and null means that it is not set. The vector is gone after the return,
// so a result can be used only because the options do not depend on that array.
LaunchOptions parse(std::vector<const char*> args, const char* env = nullptr)
{
    return parse_arguments(std::span<const char* const>(args.data(), args.size()), env);
}

// A parent of 0 means that the line named no window.
struct SwitchCase {
    std::vector<const char*> args;
    SaverMode mode;
    std::uint64_t parent;
};

TEST(LaunchOptions, ReadEverySwitchFormHostsWrite)
{
    // Letter case does not matter, and an id may follow the letter directly, after a colon or as
    // the next argument: /p1234, /p:1234 and /p 1234 all give 1234. An empty line means
    // configuration. A bare /p is accepted with parent 0, although an id of 0 that is written out
    // is refused.
    const SwitchCase cases[] = {
        {{}, SaverMode::Configuration, 0},
        {{"/s"}, SaverMode::FullScreen, 0},
        {{"/S"}, SaverMode::FullScreen, 0},
        {{"-s"}, SaverMode::FullScreen, 0},
        {{"/c"}, SaverMode::Configuration, 0},
        {{"/c:1234"}, SaverMode::Configuration, 1234},
        {{"/c", "1234"}, SaverMode::Configuration, 1234},
        {{"/C1234"}, SaverMode::Configuration, 1234},
        {{"/p", "1234"}, SaverMode::Preview, 1234},
        {{"/p:1234"}, SaverMode::Preview, 1234},
        {{"/p1234"}, SaverMode::Preview, 1234},
        {{"-p", "66"}, SaverMode::Preview, 66},
        {{"/p", "0x200031"}, SaverMode::Preview, 0x200031},
        {{"/p:0X200031"}, SaverMode::Preview, 0x200031},
        {{"/p"}, SaverMode::Preview, 0},
        {{"/a", "77"}, SaverMode::PasswordChange, 77},
        {{"/t"}, SaverMode::Test, 0},
        {{"/r"}, SaverMode::ModeR, 0},
        {{"/n"}, SaverMode::ModeN, 0},
        {{"/p", "4294967295"}, SaverMode::Preview, 4294967295u},
        // A switch may stand anywhere among the Linux options.
        {{"--document", "/tmp/a-b/scene.vld", "/s"}, SaverMode::FullScreen, 0},
    };
    for (const SwitchCase& c : cases) {
        const LaunchOptions o = parse(c.args);
        // The arguments are turned into strings because GoogleTest prints a const char* with its
        // address, which would clutter the trace.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        // The error is checked too, so a line that is refused but happens to carry the expected
        // mode does not pass.
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.switches.mode, c.mode);
        EXPECT_EQ(o.switches.parent_window, c.parent);
    }
}

struct RefusedCase {
    std::vector<const char*> args;
    const char* says;  // a part of the message
};

TEST(LaunchOptions, RefuseWhatIsNotWhollyASwitchOrOptionAndSayWhy)
{
    // The messages quote the argument at fault: /T takes no id, so 55 is reported and not the
    // switch, unlike the 77 after /a, which is accepted. 4294967296 is one more than the largest
    // 32-bit id. The -1 after --volume is judged as its value and not as an unknown option.
    const RefusedCase cases[] = {
        {{"--foo"}, "unknown option '--foo'"},
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"-x"}, "unknown option '-x'"},
        {{"/z"}, "unknown switch '/z'"},
        {{"/x"}, "unknown switch '/x'"},
        // A path that starts like /t, /s or /c is a file, not a mode.
        {{"/tmp/scene.vld"}, "use --document /tmp/scene.vld"},
        {{"/srv/show.vld"}, "use --document /srv/show.vld"},
        {{"scene.vld"}, "use --document scene.vld"},
        {{"words"}, "unexpected argument 'words'"},
        {{"/scr"}, "unexpected argument '/scr'"},
        {{"/s", "/t"}, "more than one mode: '/s' and '/t'"},
        {{"/T", "55"}, "unexpected argument '55'"},
        {{"/p:zz"}, "'/p:zz': the window id"},
        {{"/p:4294967296"}, "'/p:4294967296': the window id"},
        {{"/p", "0"}, "'/p 0': window id 0 names no window"},
        {{"/p:0x0"}, "window id 0 names no window"},
        {{"-window-id", "0"}, "'-window-id': window id 0 names no window"},
        {{"-window-id", "zebra"}, "-window-id needs a window id"},
        {{"-window-id"}, "-window-id needs a window id"},
        {{"--document"}, "--document needs a file name"},
        {{"--document", ""}, "--document needs a file name"},
        {{"--volume"}, "--volume needs a number from 0 to 100"},
        {{"--volume", "101"}, "--volume needs a number from 0 to 100"},
        {{"--volume", "-1"}, "--volume needs a number from 0 to 100"},
        {{"--volume", "5x"}, "--volume needs a number from 0 to 100"},
        {{"--picture-position", "tile"}, "--picture-position needs stretch, fit or fill"},
        {{"--picture-position"}, "--picture-position needs stretch, fit or fill"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        // An accepted line has an empty error, in which none of these texts can be found, so the
        // check also fails when nothing is refused.
        EXPECT_NE(parse(c.args).error.find(c.says), std::string::npos) << parse(c.args).error;
    }
    // A bad value in the variable is an error even with no arguments, and the message names the
    // variable so that the user knows where to look.
    EXPECT_NE(parse({}, "zz").error.find("XSCREENSAVER_WINDOW is 'zz'"), std::string::npos);
    EXPECT_NE(parse({}, "0").error.find("window id 0"), std::string::npos);
}

TEST(LaunchOptions, LinuxOptionsAreTakenOutBeforeTheSwitches)
{
    const LaunchOptions doc = parse({"--document", "/tmp/a-b/scene.vld"});
    // The dash and slashes inside the path must not be read as switches.
    EXPECT_EQ(doc.document, "/tmp/a-b/scene.vld");
    EXPECT_EQ(doc.switches.mode, SaverMode::Configuration);
    // The form with = takes its value from the same argument, which leaves /t to be read as a
    // switch.
    EXPECT_EQ(parse({"--document=/t/x.vld", "/t"}).document, "/t/x.vld");

    EXPECT_TRUE(parse({"--help"}).show_help);
    EXPECT_TRUE(parse({"--version"}).show_version);

    // What XScreenSaver's settings pass for its options; none of them chooses a mode.
    const LaunchOptions sound = parse({"-root", "--picture-position", "fit", "--volume", "0", "--mute"});
    // The word fit arrives as the number 1.
    EXPECT_EQ(sound.picture_position, 1);
    EXPECT_EQ(sound.volume, 0);
    EXPECT_TRUE(sound.mute);
    // The test mode comes from -root, as none of the other options picks one.
    EXPECT_EQ(sound.switches.mode, SaverMode::Test);
    const LaunchOptions plain = parse({"/s"});
    EXPECT_FALSE(plain.picture_position || plain.volume || plain.mute || plain.full_resolution);
    const LaunchOptions full = parse({"--full-resolution", "/s"});
    EXPECT_TRUE(full.full_resolution);
    EXPECT_EQ(full.switches.mode, SaverMode::FullScreen);
}

TEST(LaunchOptions, PreviewDrawsIntoTheWindowAfterPInEitherBase)
{
    // Both spellings name the same window: 0x1092 is 4096 + 146 = 4242.
    for (const auto& args : {std::vector<const char*>{"/p", "4242"}, std::vector<const char*>{"/p:0x1092"}}) {
        const LaunchOptions o = parse(args);
        EXPECT_EQ(o.switches.mode, SaverMode::Preview);
        // A missing window turns into 0 here, which differs from the expected id, so the check
        // fails without reading an empty optional.
        EXPECT_EQ(o.embed_window.value_or(0), 4242u);
    }
    // The source keeps the text as it was typed, 0x10 and not 16, so it can be matched with the
    // command line.
    EXPECT_EQ(parse({"/p", "0x10"}).embed_source, "/p 0x10");
    // /p alone has nowhere to draw: the saver opens a small window of its own.
    EXPECT_FALSE(parse({"/p"}).embed_window.has_value());
}

TEST(LaunchOptions, XScreenSaverFormsRunTheTestModeInTheHostWindow)
{
    const LaunchOptions by_id = parse({"-window-id", "0x2a00007"});
    EXPECT_EQ(by_id.switches.mode, SaverMode::Test);
    EXPECT_EQ(by_id.embed_window.value_or(0), 0x2a00007u);

    const LaunchOptions root = parse({"-root"});
    EXPECT_EQ(root.switches.mode, SaverMode::Test);  // not mode r: -root is taken out first
    EXPECT_TRUE(root.embed_root);
    // The root window is marked by its flag alone; no id is filled in for it.
    EXPECT_FALSE(root.embed_window.has_value());

    // The variable names XScreenSaver's virtual root, which wins over the real one.
    const LaunchOptions virtual_root = parse({"-root"}, "0x400001");
    EXPECT_EQ(virtual_root.embed_window.value_or(0), 0x400001u);
    EXPECT_FALSE(virtual_root.embed_root);

    // Without the variable an empty line would mean configuration; its value alone changes the
    // mode to test and supplies the window.
    const LaunchOptions variable_only = parse({}, "12345");
    EXPECT_EQ(variable_only.switches.mode, SaverMode::Test);
    EXPECT_EQ(variable_only.embed_window.value_or(0), 12345u);
    EXPECT_EQ(variable_only.embed_source, "XSCREENSAVER_WINDOW");

    // An explicit switch wins over a leftover variable in the environment.
    const LaunchOptions explicit_switch = parse({"/s"}, "12345");
    EXPECT_EQ(explicit_switch.switches.mode, SaverMode::FullScreen);
    EXPECT_FALSE(explicit_switch.embed_window.has_value());
}

TEST(LaunchOptions, WindowIdsAreDecimalOrHexadecimal)
{
    EXPECT_EQ(parse_window_id("0x1F"), 31u);
    EXPECT_EQ(parse_window_id("31"), 31u);
    // Empty text and a prefix without digits give no id, and the whole text must be a number, so
    // 12z is not read as 12.
    EXPECT_FALSE(parse_window_id("").has_value());
    EXPECT_FALSE(parse_window_id("0x").has_value());
    EXPECT_FALSE(parse_window_id("12z").has_value());
    // This is the largest id that fits in 32 bits. The next number, written below in both bases,
    // would become 0 if it were cut to 32 bits.
    EXPECT_EQ(parse_window_id("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_FALSE(parse_window_id("0x100000000").has_value());  // would name another window on the wire
    EXPECT_FALSE(parse_window_id("4294967296").has_value());
}

}  // namespace
}  // namespace shell
