#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SwitchCase {
    const char* line;
    SaverMode mode;
    std::uint64_t parent;
};

TEST(SaverSwitches, ReadEveryFormHostsWrite)
{
    const SwitchCase cases[] = {
        {"vistaloom", SaverMode::Configuration, 0},
        {"\"C:\\Program Files\\vistaloom.scr\"", SaverMode::Configuration, 0},
        {"\"C:\\Program Files\\v-s.scr\" /s", SaverMode::FullScreen, 0},
        {"vistaloom /s", SaverMode::FullScreen, 0},
        {"vistaloom /S", SaverMode::FullScreen, 0},
        {"vistaloom /x", SaverMode::FullScreen, 0},
        {"vistaloom -s", SaverMode::FullScreen, 0},
        {"vistaloom /", SaverMode::FullScreen, 0},
        {"vistaloom /c", SaverMode::Configuration, 0},
        {"vistaloom /c:1234", SaverMode::Configuration, 1234},
        {"vistaloom /c 1234", SaverMode::Configuration, 1234},
        {"vistaloom /C1234", SaverMode::Configuration, 1234},
        {"vistaloom /p 1234", SaverMode::Preview, 1234},
        {"vistaloom /p:1234", SaverMode::Preview, 1234},
        {"vistaloom /p1234", SaverMode::Preview, 1234},
        {"vistaloom -p 66", SaverMode::Preview, 66},
        {"vistaloom /p", SaverMode::Preview, 0},
        {"vistaloom /a 77", SaverMode::PasswordChange, 77},
        {"vistaloom /t", SaverMode::Test, 0},
        {"vistaloom /T 55", SaverMode::Test, 0},
        {"vistaloom /r", SaverMode::ModeR, 0},
        {"vistaloom /n", SaverMode::ModeN, 0},
        {"vistaloom plain words", SaverMode::Configuration, 0},
        // The program path is skipped up to the first blank, so a dash inside it is not a switch.
        {"/usr/bin/vista-loom /t", SaverMode::Test, 0},
        // X11 window ids are 32 bits; a longer number names no window rather than a wrapped one.
        {"vistaloom /p 4294967295", SaverMode::Preview, 4294967295u},
        {"vistaloom /p 4294967296", SaverMode::Preview, 0},
        {"vistaloom /p 18446744073709551617", SaverMode::Preview, 0},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.line);
        const SaverSwitches s = parse_saver_switches(c.line);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.parent_window, c.parent);
    }
}

LaunchOptions parse(std::vector<const char*> args, const char* env = nullptr)
{
    return parse_arguments(std::span<const char* const>(args.data(), args.size()), env);
}

TEST(LaunchOptions, LinuxOptionsAreTakenOutBeforeTheSwitches)
{
    const LaunchOptions doc = parse({"--document", "/tmp/a-b/scene.vld", "/s"});
    EXPECT_EQ(doc.document, "/tmp/a-b/scene.vld");
    EXPECT_EQ(doc.switches.mode, SaverMode::FullScreen);

    EXPECT_TRUE(parse({"--help"}).show_help);
    EXPECT_TRUE(parse({"--version"}).show_version);
    EXPECT_FALSE(parse({"--document"}).error.empty());
    EXPECT_FALSE(parse({"-window-id", "zebra"}).error.empty());
}

TEST(LaunchOptions, PreviewDrawsIntoTheWindowAfterP)
{
    const LaunchOptions o = parse({"/p", "4242"});
    EXPECT_EQ(o.switches.mode, SaverMode::Preview);
    ASSERT_TRUE(o.embed_window.has_value());
    EXPECT_EQ(*o.embed_window, 4242u);
}

TEST(LaunchOptions, XScreenSaverFormsRunTheTestModeInTheHostWindow)
{
    const LaunchOptions by_id = parse({"-window-id", "0x2a00007"});
    EXPECT_EQ(by_id.switches.mode, SaverMode::Test);
    EXPECT_EQ(by_id.embed_window.value_or(0), 0x2a00007u);

    const LaunchOptions root = parse({"-root"});
    EXPECT_EQ(root.switches.mode, SaverMode::Test);  // not mode r: -root is taken out first
    EXPECT_TRUE(root.embed_root);
    EXPECT_FALSE(root.embed_window.has_value());

    // The variable names XScreenSaver's virtual root, which wins over the real one.
    const LaunchOptions virtual_root = parse({"-root"}, "0x400001");
    EXPECT_EQ(virtual_root.embed_window.value_or(0), 0x400001u);
    EXPECT_FALSE(virtual_root.embed_root);

    const LaunchOptions variable_only = parse({}, "12345");
    EXPECT_EQ(variable_only.switches.mode, SaverMode::Test);
    EXPECT_EQ(variable_only.embed_window.value_or(0), 12345u);

    // An explicit switch wins over a leftover variable in the environment.
    const LaunchOptions explicit_switch = parse({"/s"}, "12345");
    EXPECT_EQ(explicit_switch.switches.mode, SaverMode::FullScreen);
    EXPECT_FALSE(explicit_switch.embed_window.has_value());
}

TEST(LaunchOptions, WindowIdsAreDecimalOrHexadecimal)
{
    EXPECT_EQ(parse_window_id("0x1F"), 31u);
    EXPECT_EQ(parse_window_id("31"), 31u);
    EXPECT_FALSE(parse_window_id("").has_value());
    EXPECT_FALSE(parse_window_id("0x").has_value());
    EXPECT_FALSE(parse_window_id("12z").has_value());
    EXPECT_EQ(parse_window_id("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_FALSE(parse_window_id("0x100000000").has_value());  // would name another window on the wire
    EXPECT_FALSE(parse_window_id("4294967296").has_value());
}

}  // namespace
