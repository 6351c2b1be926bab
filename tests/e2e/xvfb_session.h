// An Xvfb server of the test's own, the saver started on it, screenshots and synthetic input.
//
// The server is started with -displayfd so parallel tests never fight over a display number.
// Input goes through xdotool (XTEST), closing a window through the WM_DELETE_WINDOW message a
// window manager would send. Pixels are read from the root window with XGetImage.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace e2e {

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Bounding box (x, y, width, height) of the pixels equal to `colour`; width 0 when none.
    [[nodiscard]] std::array<int, 4> bounds_of(std::uint32_t colour) const;
    [[nodiscard]] std::size_t count(std::uint32_t colour) const;
};

class XvfbSession {
public:
    XvfbSession(int width = 1024, int height = 768);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    [[nodiscard]] bool ok() const { return display_ != nullptr; }
    [[nodiscard]] const std::string& name() const { return name_; }

    // Paints the root window a solid colour, so covering it shows.
    void paint_root(std::uint32_t rgb);
    // A mapped top-level window of our own, painted `rgb`, as XScreenSaver or a preview host
    // would hand over.
    std::uint64_t create_host_window(int x, int y, int width, int height, std::uint32_t rgb);
    void destroy_window(std::uint64_t window);
    // Asks a window to close the way a window manager does (WM_DELETE_WINDOW).
    void request_close(std::uint64_t window);
    // Top-level windows whose name is exactly `title`.
    std::vector<std::uint64_t> windows_named(const std::string& title);

    [[nodiscard]] Screenshot screenshot();
    // Runs xdotool with `args` on this display; true when it succeeded.
    bool xdotool(const std::string& args);
    // Waits until a mapped window titled exactly `title` exists, then gives it the keyboard
    // (there is no window manager to do that); false when none appeared within the limit.
    bool focus_window(const std::string& title, std::chrono::milliseconds limit);

    // Starts the saver with `args` (and --full-resolution, so frames are drawn at full size on
    // any machine) and extra environment entries; returns its pid.
    pid_t start_saver(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});
    // Waits for `pid` to end; its exit status, or empty when it is still running at the end.
    std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit);
    // Waits until `predicate(screenshot)` holds or the limit passes.
    template <class Predicate>
    bool wait_for_screen(Predicate predicate, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (predicate(screenshot())) return true;
            pause(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    static void pause(std::chrono::milliseconds time);

    [[nodiscard]] const std::filesystem::path& config_home() const { return config_home_; }

private:
    pid_t server_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
    std::filesystem::path config_home_;
    std::vector<pid_t> saver_pids_;
};

}  // namespace e2e
