/*
 * Opens a hidden 320 by 200 window on the offscreen driver, so its reported size can be checked
 * without a display.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

TEST(Window, HiddenOffscreenWindowReportsItsDrawableSize)
{
    platform::Window window("probe", {0, 0, 320, 200}, platform::WindowStyle::Hidden, platform::VideoDriver::Offscreen);
    EXPECT_EQ(window.width(), 320);
    EXPECT_EQ(window.height(), 200);
    EXPECT_FALSE(window.foreign());
    EXPECT_TRUE(platform::SdlVideo::headless());
}

}  // namespace
