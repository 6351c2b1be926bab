#include "shell/saver_timer.h"
#include "shell/status_box.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(StatusBox, StartsCentredAndBouncesOffTheEdges)
{
    StatusBox box;
    const platform::WindowRect bounds{0, 0, 1000, 600};
    EXPECT_TRUE(step_status_box(box, bounds, 0.0f, false));
    EXPECT_EQ(box.x, 350.0f);
    EXPECT_EQ(box.y, 225.0f);
    EXPECT_EQ(box.vx, 100.0f);
    EXPECT_EQ(box.vy, 30.0f);

    // A step too short to move a whole pixel needs no repaint.
    EXPECT_FALSE(step_status_box(box, bounds, 0.001f, false));
    // 3 s later the box is at x 650; the next 0.6 s would pass the right edge: vx turns round.
    EXPECT_TRUE(step_status_box(box, bounds, 3.0f, false));
    EXPECT_EQ(box.vx, 100.0f);
    EXPECT_TRUE(step_status_box(box, bounds, 0.6f, false));
    EXPECT_EQ(box.vx, -100.0f);
    EXPECT_NEAR(box.x, 590.1f, 0.01f);
}

TEST(StatusBox, PreviewFillsTheWindowAndStays)
{
    StatusBox box;
    const platform::WindowRect bounds{0, 0, 152, 112};
    EXPECT_TRUE(step_status_box(box, bounds, 0.0f, true));
    EXPECT_EQ(box.width, 152.0f);
    EXPECT_EQ(box.height, 112.0f);
    EXPECT_FALSE(step_status_box(box, bounds, 5.0f, true));
    EXPECT_EQ(box.x, 0.0f);
}

std::uint64_t g_ticks = 0;
std::uint64_t fake_ticks() { return g_ticks; }

TEST(SaverTimer, StartsAtZeroAndSkipsStoppedTime)
{
    g_ticks = 5000;
    SaverTimer timer(&fake_ticks, 1000);
    timer.start();
    g_ticks = 5500;
    SaverTimer::Reading r = timer.read();
    EXPECT_FLOAT_EQ(r.absolute, 0.5f);
    EXPECT_FLOAT_EQ(r.elapsed, 0.5f);
    timer.stop();
    g_ticks = 9500;  // four seconds stopped
    timer.start();
    g_ticks = 9750;
    r = timer.read();
    EXPECT_FLOAT_EQ(r.absolute, 0.75f);
    EXPECT_FLOAT_EQ(r.elapsed, 0.25f);
}

}  // namespace
}  // namespace shell
