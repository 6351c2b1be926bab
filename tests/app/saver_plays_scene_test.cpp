// The saver executable on an Xvfb server shows the embedded scene's picture, full screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "e2e/xvfb_session.h"

namespace {

using namespace std::chrono_literals;
using e2e::Screenshot;
using e2e::XvfbSession;

bool picture_shown(const Screenshot& s)
{
    if (s.width < 800 || s.height < 600) return false;
    // The first slide (a dusk sky) lights the upper middle of the screen: neither the black
    // of an empty scene nor the red the test painted on the desktop.
    const std::uint32_t c = s.at(400, 150);
    const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return c != 0xFF0000 && r + g + b > 60;
}

TEST(SaverPlaysScene, FullScreenShowsTheEmbeddedPicture)
{
    XvfbSession session{800, 600};
    if (!session.ok()) GTEST_SKIP() << "Xvfb could not be started";
    session.paint_root(0xFF0000);
    const pid_t saver = session.start_saver({"/s"});
    // The saver runs at the lowest priority and decodes the whole embedded scene first: beside
    // the other tests of a parallel run it may take most of a minute.
    EXPECT_TRUE(session.wait_for_screen(picture_shown, 150s));
    session.xdotool("key a");
    EXPECT_EQ(session.wait_exit(saver, 20s), 0);
}

TEST(SaverPlaysScene, ATerminationSignalEndsItWhileItIsStillReadingTheScene)
{
    XvfbSession session{800, 600};
    if (!session.ok()) GTEST_SKIP() << "Xvfb could not be started";
    const pid_t saver = session.start_saver({"/s"});
    // Its window is up before the scene is read; reading the whole embedded scene takes many
    // seconds in this build, and a host that asks the saver to end must not wait for it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (session.windows_named("Vistaloom").empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(session.windows_named("Vistaloom").empty());
    kill(saver, SIGTERM);
    EXPECT_EQ(session.wait_exit(saver, 20s), 0);
}

}  // namespace
