// Termination signals raise the flag the saver's loop polls, except while an
// ExitOnTermination lives: then they end the process at once, also when they came just before.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/process.h"

namespace {

TEST(TerminationSignals, RaiseTheFlagAndLeaveTheProcessRunning)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const platform::TerminationSignals signals;
        platform::TerminationSignals::reset();
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(platform::TerminationSignals::requested()) << signal;
        platform::TerminationSignals::reset();
    }
}

TEST(TerminationSignalsDeathTest, EndTheProcessAtOnceWhileExitOnTerminationLives)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto at_once = [](int signal, bool before) {
        const platform::TerminationSignals signals;
        if (before) std::raise(signal);
        const platform::ExitOnTermination exit_at_once;
        std::raise(signal);
        std::abort();  // not reached: the signal ended the process with status 0
    };
    EXPECT_EXIT(at_once(SIGTERM, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(at_once(SIGINT, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(at_once(SIGTERM, true), testing::ExitedWithCode(0), "");
}

TEST(TerminationSignals, RaiseTheFlagAgainOnceExitOnTerminationIsGone)
{
    const platform::TerminationSignals signals;
    platform::TerminationSignals::reset();
    {
        const platform::ExitOnTermination exit_at_once;
    }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(platform::TerminationSignals::requested());
    platform::TerminationSignals::reset();
}

}  // namespace
