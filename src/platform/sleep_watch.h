// platform/sleep_watch.h: tells the saver when the machine is about to suspend.
//
// Depends on GIO (D-Bus). systemd-logind announces a suspend with the PrepareForSleep(true)
// signal of org.freedesktop.login1.Manager on the system bus; the watch listens on a private
// connection of its own and reports each announcement once. Without a system bus (containers,
// CI) it simply never reports. Tests pass the address of a bus of their own and the sender they
// emit from.
//
// Threading: main thread. take_suspend() dispatches the default GLib main context without
// blocking, which is where GIO delivers the signal.
#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

class SleepWatch {
public:
    // The system bus and logind.
    SleepWatch();
    // A given bus address and signal sender, empty for any sender (tests).
    SleepWatch(const std::string& address, const std::string& sender);
    ~SleepWatch();
    SleepWatch(const SleepWatch&) = delete;
    SleepWatch& operator=(const SleepWatch&) = delete;

    [[nodiscard]] bool connected() const { return bus_ != nullptr; }
    // True once for each suspend announced since the last call.
    bool take_suspend();

private:
    void connect(const std::string& address, const char* sender);

    GDBusConnection* bus_ = nullptr;
    unsigned subscription_ = 0;
    bool pending_ = false;
};

}  // namespace platform
