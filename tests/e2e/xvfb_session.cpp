/*
 * Starts a private X server, runs savers on it and watches them from the test's own Xlib
 * connection. The constructor spawns Xvfb, reads the display number back through a pipe and
 * connects; the window and screenshot methods then share that connection, so they need ok() to be
 * true first. Savers and xdotool are separate processes that find the server by its display name
 * in their environment. Started pids are remembered so that the destructor can end what a test
 * left running before it stops the server. Screenshots are copied into plain pixel arrays, which
 * are then searched without the server.
 */
#include "xvfb_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

// Inherited entries whose key is in `extra` are dropped first, so no variable appears twice and
// the new value is the one the child sees. With an empty map the result is a plain copy of the
// environment.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        if (extra.count(key) == 0) env.push_back(entry);
    }
    for (const auto& [key, value] : extra) env.push_back(key + "=" + value);
    return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, posix_spawn_file_actions_t* actions = nullptr)
{
    // The pointer arrays borrow the strings' storage, so argv and env must stay unchanged until
    // the spawn call returns. Both lists need the closing null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) return -1;
    return pid;
}

}  // namespace

std::array<int, 4> Screenshot::bounds_of(std::uint32_t colour) const
{
    // The limits start inside out, so the first match sets all four and a right edge still at -1
    // means no match. Both edges are inclusive, hence the + 1: matches from x = 201 to x = 350
    // give a width of 150.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y) != colour) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::size_t Screenshot::count(std::uint32_t colour) const
{
    std::size_t n = 0;
    for (std::uint32_t p : pixels) n += p == colour ? 1 : 0;
    return n;
}

XvfbSession::XvfbSession(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps just the write end, whose number it is given as the -displayfd argument.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ =
        spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, environment_with({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, a server that dies or never started gives end of file
    // on the pipe, and the loop below stops instead of waiting out its timeout. The ten seconds
    // apply to each byte, not to the whole number.
    close(fds[1]);

    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // Returning here leaves display_ null, so ok() is false; the destructor still stops a server
    // that was spawned.
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());

    char folder[] = "/tmp/vistaloom-e2e-XXXXXX";
    if (mkdtemp(folder) != nullptr) config_home_ = folder;
}

XvfbSession::~XvfbSession()
{
    for (pid_t pid : saver_pids_) {
        // Signal 0 only probes. A saver that has ended but was not waited for still answers as a
        // zombie, and is reaped here.
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (display_ != nullptr) XCloseDisplay(display_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    if (!config_home_.empty()) {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(config_home_, ignored);
    }
}

void XvfbSession::paint_root(std::uint32_t rgb)
{
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, rgb);
    XClearWindow(display_, root);
    XSync(display_, False);
}

std::uint64_t XvfbSession::create_host_window(int x, int y, int width, int height, std::uint32_t rgb)
{
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, rgb);
    // XScreenSaver watches input on the windows it hands over; only one client may select
    // button presses on a window, so the saver must cope with being refused them.
    XSelectInput(display_, window, ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | PointerMotionMask);
    // Events must be selected before mapping: the loop below blocks until MapNotify, which would
    // not arrive without StructureNotifyMask. Other events read on the way are discarded.
    XMapWindow(display_, window);
    XEvent event;
    do {
        XNextEvent(display_, &event);
    } while (event.type != MapNotify);
    XClearWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XvfbSession::destroy_window(std::uint64_t window)
{
    XDestroyWindow(display_, static_cast<Window>(window));
    XSync(display_, False);
}

void XvfbSession::request_close(std::uint64_t window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the message to the client that created the window, which then
    // decides for itself whether to close.
    XSendEvent(display_, static_cast<Window>(window), False, NoEventMask, &event);
    XSync(display_, False);
}

std::vector<std::uint64_t> XvfbSession::windows_named(const std::string& title)
{
    std::vector<std::uint64_t> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are looked at. That is enough without a window manager,
    // which might wrap a window in a frame of its own.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return found;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
            if (title == name) found.push_back(children[i]);
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

Screenshot XvfbSession::screenshot()
{
    Screenshot shot;
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, root, &attributes);
    XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                              AllPlanes, ZPixmap);
    // The empty shot has width 0, which predicates can test before they read a pixel.
    if (image == nullptr) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // The mask clears everything above the 24 colour bits, so pixels compare equal to
            // plain 0xRRGGBB values.
            shot.pixels[static_cast<std::size_t>(y * shot.width + x)] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return shot;
}

bool XvfbSession::xdotool(const std::string& args)
{
    const std::string command = "DISPLAY=" + name_ + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XvfbSession::focus_window(const std::string& title, std::chrono::milliseconds limit)
{
    // The anchors keep longer titles from matching, and the single quotes keep the shell from
    // touching the pattern.
    const std::string search = "search --onlyvisible --name '^" + title + "$'";
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!xdotool(search)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        pause(std::chrono::milliseconds(100));
    }
    return xdotool(search + " windowfocus --sync");
}

pid_t XvfbSession::start_saver(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    // Screenshots are probed pixel by pixel: the saver draws at full size whatever the machine.
    std::vector<std::string> argv = {VISTALOOM_EXE, "--full-resolution"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> extra = {{"DISPLAY", name_},
                                                {"XDG_CONFIG_HOME", config_home_.string()},
                                                {"SDL_AUDIODRIVER", "dummy"},
                                                {"VISTALOOM_AUDIO_SINK", "fakesink"},  // never the machine's speakers
                                                {"LD_PRELOAD", PIN_GL_LIBRARIES}};
    // The preloaded library comes before the sanitizer runtime; that order is intended.
    const char* asan = std::getenv("ASAN_OPTIONS");
    extra["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    // Applied last, so a test's entries replace the defaults above, while `args` follow
    // --full-resolution on the command line.
    for (const auto& [key, value] : env) extra[key] = value;
    const pid_t pid = spawn(argv, environment_with(extra));
    // A failed start gives -1, and kill(-1) in the destructor would signal every process it may,
    // so that value is never stored.
    if (pid > 0) saver_pids_.push_back(pid);
    return pid;
}

std::optional<int> XvfbSession::wait_exit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        // A successful wait reaps the process, so its status can be collected only once. The check
        // comes before the clock is read, so even a zero limit looks once.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // Death by signal is reported the way a shell does, for example 137 for SIGKILL (128 +
            // 9), so it cannot pass for a clean exit of 0.
            return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        pause(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void XvfbSession::pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace e2e
