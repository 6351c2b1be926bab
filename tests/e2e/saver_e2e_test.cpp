// The saver executable as a user meets it, on an X server of the test's own.
#include "xvfb_session.h"
#include "support/pe_writer.h"
#include "support/test_data.h"
#include "platform/file_io.h"
#include "platform/resources.h"
#include "core/resource_ids.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using e2e::Screenshot;
using e2e::XvfbSession;

constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t white = 0xFFFFFF;
// Start-up under the sanitizers and a software GL takes a few seconds on a busy machine.
constexpr auto start_limit = 60s;
constexpr auto end_limit = 15s;
const std::map<std::string, std::string> no_devices = {{"VISTALOOM_TEST_NO_DEVICES", "1"}};
// A scene whose one slide has no picture: the saver shows plain black.
const std::string black_scene = (test_support::data_dir() / "scene" / "no_picture.vld").string();

bool covered(const Screenshot& shot) { return shot.width > 0 && shot.count(red) == 0; }

std::string hex(std::uint64_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

class SaverEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!session.ok()) GTEST_SKIP() << "Xvfb could not be started";
        session.paint_root(red);
    }
    bool still_running(pid_t pid) { return !session.wait_exit(pid, 300ms).has_value(); }

    XvfbSession session{800, 600};
};

TEST_F(SaverEndToEnd, FullScreenCoversTheScreenAndEndsOnAKey)
{
    const pid_t saver = session.start_saver({"--document", black_scene, "/s"});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return covered(s) && s.at(0, 0) == black && s.at(799, 599) == black; },
                                        start_limit));
    EXPECT_TRUE(still_running(saver));
    session.xdotool("key a");
    EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
}

TEST_F(SaverEndToEnd, FullScreenEndsOnTheSixthMousePosition)
{
    // The pointer's place when the window appears under it is the first position.
    session.xdotool("mousemove 5 5");
    const pid_t saver = session.start_saver({"/s"});
    ASSERT_TRUE(session.wait_for_screen(covered, start_limit));
    XvfbSession::pause(1s);
    for (int i = 1; i <= 4; ++i) {
        session.xdotool("mousemove " + std::to_string(100 + 40 * i) + " 200");
        session.xdotool("mousemove " + std::to_string(100 + 40 * i) + " 200");  // same place: no count
        ASSERT_TRUE(still_running(saver)) << "ended after move " << i;
    }
    session.xdotool("mousemove 400 400");
    EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
}

TEST_F(SaverEndToEnd, NoCompatibleDeviceShowsTheErrorBoxBouncingUntilInput)
{
    const pid_t saver = session.start_saver({"/s"}, no_devices);
    // The 300 x 150 box, framed in black: white inside the frame. A screenshot taken between
    // the two rectangles of one move shows part of a box, so each look waits for a whole one.
    Screenshot first;
    ASSERT_TRUE(session.wait_for_screen(
        [&](const Screenshot& s) {
            const auto b = s.bounds_of(white);
            first = s;
            return covered(s) && b[2] == 298 && b[3] == 148;
        },
        start_limit));
    const auto box = first.bounds_of(white);
    std::size_t dark = 0;  // the text inside
    for (int y = box[1]; y < box[1] + box[3]; ++y) {
        for (int x = box[0]; x < box[0] + box[2]; ++x) dark += first.at(x, y) < 0x404040 ? 1 : 0;
    }
    EXPECT_GT(dark, 200u);

    // It moves on both axes (80 and 30 pixels a second on this screen).
    EXPECT_TRUE(session.wait_for_screen(
        [&](const Screenshot& s) {
            const auto b = s.bounds_of(white);
            return b[2] == 298 && b[3] == 148 && b[0] != box[0] && b[1] != box[1];
        },
        end_limit));

    session.xdotool("click 1");
    EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
}

TEST_F(SaverEndToEnd, TestWindowIgnoresInputAndEndsWhenClosed)
{
    const pid_t saver = session.start_saver({"--document", black_scene, "/t"});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.width > 0 && s.at(100, 100) == black; }, start_limit));
    const Screenshot shot = session.screenshot();
    // The 600 x 400 client area at (50, 50); the desktop around it is untouched.
    EXPECT_EQ(shot.at(50, 50), black);
    EXPECT_EQ(shot.at(649, 449), black);
    EXPECT_EQ(shot.at(49, 49), red);
    EXPECT_EQ(shot.at(650, 450), red);

    session.xdotool("mousemove 300 300 key a click 1 mousemove 100 100 mousemove 200 200");
    EXPECT_TRUE(still_running(saver));

    const auto windows = session.windows_named("Vistaloom");
    ASSERT_EQ(windows.size(), 1u);
    session.request_close(windows[0]);
    EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
}

TEST_F(SaverEndToEnd, TerminationSignalsEndEveryModeCleanly)
{
    struct Case {
        std::vector<std::string> args;
        int signal;
    };
    const Case cases[] = {{{"/s"}, SIGTERM}, {{"/t"}, SIGINT}, {{"/s"}, SIGINT}, {{"-root"}, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " signal " + std::to_string(c.signal));
        session.paint_root(red);
        // The server drops the last saver's window when it sees that client go; until then a
        // stale black window would pass for the new saver having started.
        ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.at(100, 100) == red; }, end_limit));
        // A scene without pictures stays black, so a slow start cannot miss it under a fade-in.
        std::vector<std::string> args{"--document", black_scene};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t saver = session.start_saver(args);
        ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.width > 0 && s.at(100, 100) == black; }, start_limit));
        kill(saver, c.signal);
        EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
    }
}

TEST_F(SaverEndToEnd, XScreenSaverWindowIsDrawnIntoUntilTheHostEndsIt)
{
    // By -window-id, ended by SIGTERM as XScreenSaver does.
    const std::uint64_t host = session.create_host_window(100, 100, 320, 240, green);
    const pid_t by_id = session.start_saver({"--document", black_scene, "-window-id", hex(host)});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.at(200, 200) == black; }, start_limit));
    EXPECT_EQ(session.screenshot().at(50, 50), red);  // nothing outside the host window
    session.xdotool("mousemove 150 150 key a mousemove 250 250 mousemove 260 260");
    EXPECT_TRUE(still_running(by_id));  // the host, not input, ends a hack
    kill(by_id, SIGTERM);
    EXPECT_EQ(session.wait_exit(by_id, end_limit), 0);

    // By $XSCREENSAVER_WINDOW with -root, ended by the window going away.
    const std::uint64_t other = session.create_host_window(100, 100, 320, 240, green);
    const pid_t by_variable = session.start_saver({"--document", black_scene, "-root"}, {{"XSCREENSAVER_WINDOW", hex(other)}});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.at(200, 200) == black; }, start_limit));
    session.destroy_window(other);
    EXPECT_EQ(session.wait_exit(by_variable, end_limit), 0);
}

// A Windows saver file carrying the black scene plays as the bare scene does: full screen until
// a key, and in XScreenSaver's window until SIGTERM.
TEST_F(SaverEndToEnd, AWindowsSaverFilePlaysFullScreenAndAsAnXScreenSaverHack)
{
    const std::vector<std::byte> scene = platform::read_file(black_scene);
    const test_support::PeFile pe = test_support::PeWriter().add("DDS", core::resource_ids::embedded_document, scene).finish();
    const std::string saver_file = (std::filesystem::temp_directory_path() / ("black-" + std::to_string(::getpid()) + ".scr")).string();
    platform::write_file(saver_file, {pe.bytes});

    const pid_t full = session.start_saver({"--document", saver_file, "/s"});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return covered(s) && s.at(0, 0) == black && s.at(799, 599) == black; },
                                        start_limit));
    session.xdotool("key a");
    EXPECT_EQ(session.wait_exit(full, end_limit), 0);

    session.paint_root(red);
    const std::uint64_t host = session.create_host_window(100, 100, 320, 240, green);
    const pid_t hack = session.start_saver({"--document", saver_file, "-window-id", hex(host)});
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.at(200, 200) == black; }, start_limit));
    kill(hack, SIGTERM);
    EXPECT_EQ(session.wait_exit(hack, end_limit), 0);
    std::filesystem::remove(saver_file);
}

TEST_F(SaverEndToEnd, PreviewFillsTheHostWindowWithTheErrorText)
{
    const std::uint64_t host = session.create_host_window(200, 150, 152, 112, green);
    // Hosts print window ids in hexadecimal as often as in decimal; both are taken.
    const pid_t saver = session.start_saver({"/p", hex(host)}, no_devices);
    ASSERT_TRUE(session.wait_for_screen([](const Screenshot& s) { return s.count(white) > 100 * 60 && s.count(green) == 0; }, start_limit));
    const auto box = session.screenshot().bounds_of(white);
    EXPECT_EQ(box[0], 201);  // the whole window inside its one-pixel frame
    EXPECT_EQ(box[2], 150);
    session.xdotool("key a");  // a preview ignores input
    EXPECT_TRUE(still_running(saver));
    session.destroy_window(host);
    EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
}

TEST_F(SaverEndToEnd, SettingsDialogShowsUntilCancelled)
{
    // With a parent window id that names no window the dialog still opens, on its own.
    for (const char* mode : {"/c", "-c:1234"}) {
        SCOPED_TRACE(mode);
        const pid_t saver = session.start_saver({mode}, {{"NO_AT_BRIDGE", "1"}, {"GSETTINGS_BACKEND", "memory"}});
        EXPECT_TRUE(session.focus_window("Vistaloom", start_limit));
        XvfbSession::pause(std::chrono::milliseconds(300));
        session.xdotool("key Escape");
        EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
    }
}

TEST_F(SaverEndToEnd, ModesWithoutWindowsEndAtOnce)
{
    for (const char* mode : {"/a", "/r", "/n", "--version", "--help"}) {
        SCOPED_TRACE(mode);
        const pid_t saver = session.start_saver({mode});
        EXPECT_EQ(session.wait_exit(saver, end_limit), 0);
    }
    // A command line that is not wholly understood ends with the usage, never the saver.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--document"}, {"--verbose"}, {"-x"}, {"/z"}, {"/tmp/scene.vld"}, {"/s", "/t"}}) {
        SCOPED_TRACE(args[0]);
        const pid_t bad = session.start_saver(args);
        EXPECT_EQ(session.wait_exit(bad, end_limit), 2);
    }
    // A host window that does not exist, or 0: a message and an error status, not a window of
    // our own.
    for (const char* id : {"/p 123456", "/p 0x7654321", "-window-id 0x7654321", "/p 0"}) {
        SCOPED_TRACE(id);
        const std::string text(id);
        const std::size_t blank = text.find(' ');
        const pid_t saver = session.start_saver({text.substr(0, blank), text.substr(blank + 1)});
        EXPECT_NE(session.wait_exit(saver, end_limit).value_or(0), 0);
        EXPECT_TRUE(session.windows_named("Vistaloom").empty());
    }
}

}  // namespace
