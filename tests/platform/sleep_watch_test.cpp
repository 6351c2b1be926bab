/*
 * Runs the sleep watch against a private message bus, so a suspend can be announced without the
 * machine going to sleep. PrivateBus starts the daemon and reads its address and process id from a
 * pipe; the watch connects to that address, dbus-send emits the signal, and the test polls the
 * watch for it. The watch must be connected before the signal is sent, since a bus does not repeat
 * signals for late listeners.
 */
#include "platform/sleep_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A message bus of the test's own, standing in for the system bus.
class PrivateBus {
public:
    PrivateBus()
    {
        // If the daemon cannot start, the shell still does; the reads then meet the end of the
        // pipe and the address stays empty, which skips the test.
        FILE* out = popen("dbus-daemon --session --nofork --print-address=1 --print-pid=1 & wait", "r");
        if (out == nullptr) return;
        pipe_ = out;
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) address_ = line;
        if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == ' ')) address_.pop_back();
    }
    ~PrivateBus()
    {
        // The signal must come first: pclose waits for the shell and the shell waits for the
        // daemon, so the other order would hang.
        if (pid_ > 0) kill(pid_, SIGTERM);
        if (pipe_ != nullptr) pclose(pipe_);
    }
    [[nodiscard]] const std::string& address() const { return address_; }

    // Emits PrepareForSleep(starting) from dbus-send, whose unique name is not known in
    // advance; the watch under test therefore listens to any sender.
    bool announce(bool starting) const
    {
        const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + address_ +
                                    "' dbus-send --session --type=signal /org/freedesktop/login1 "
                                    "org.freedesktop.login1.Manager.PrepareForSleep boolean:" +
                                    (starting ? "true" : "false");
        return std::system(command.c_str()) == 0;
    }

private:
    FILE* pipe_ = nullptr;
    std::string address_;
    pid_t pid_ = -1;
};

bool wait_for_suspend(platform::SleepWatch& watch)
{
    // 100 tries of 20 ms give about two seconds. A check that expects no suspend always takes that
    // long.
    for (int i = 0; i < 100; ++i) {
        if (watch.take_suspend()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(SleepWatch, ReportsEachSuspendAnnouncementOnceAndIgnoresResume)
{
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    platform::SleepWatch watch(bus.address(), "");
    ASSERT_TRUE(watch.connected());

    ASSERT_TRUE(bus.announce(false));  // waking up is not a reason to end
    EXPECT_FALSE(wait_for_suspend(watch));
    ASSERT_TRUE(bus.announce(true));
    EXPECT_TRUE(wait_for_suspend(watch));
    EXPECT_FALSE(watch.take_suspend());
}

TEST(SleepWatch, WithoutABusItNeverReports)
{
    platform::SleepWatch watch("unix:path=/nonexistent/vistaloom-bus", "");
    EXPECT_FALSE(watch.connected());
    EXPECT_FALSE(watch.take_suspend());
}

}  // namespace
