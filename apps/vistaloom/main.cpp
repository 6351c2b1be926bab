// vistaloom: the screen saver executable.
//
// Reads the command line (screen-saver switches, the Linux and XScreenSaver options), starts
// the saver on SDL's displays and events and the machine's OpenGL, and runs the chosen mode
// until input, the window's closing or SIGTERM/SIGINT end it. Start-up problems are shown by
// the saver itself (a document that cannot be played also says on stderr which file and why);
// a command line it cannot use, or a window to draw into that does not exist, ends the
// program with a message and an error status.
#include "app/rivav_screensaver.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/sdl_video.h"
#include "platform/settings_store.h"
#include "platform/x11_window.h"
#include "shell/gl_direct3d.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>

int main(int argc, char** argv)
{
    const shell::LaunchOptions options = shell::parse_arguments(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                                                                std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::fprintf(stderr, "vistaloom: %s\n\n%s", options.error.c_str(), shell::usage_text("vistaloom").c_str());
        return 2;
    }
    if (options.show_help) {
        std::fputs(shell::usage_text("vistaloom").c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        std::printf("vistaloom %s\n", VISTALOOM_VERSION);
        return 0;
    }

    // A window to draw into that is not there would leave nothing to see and nothing to end
    // the saver; say so instead.
    if (options.embed_window && !platform::x11_window_exists(*options.embed_window)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "vistaloom: %s: there is no X11 window 0x%llx on display '%s'\n", options.embed_source.c_str(),
                     static_cast<unsigned long long>(*options.embed_window), display != nullptr ? display : "");
        return 1;
    }

    // A host's window is an X11 window, also in a Wayland session (Xwayland).
    if (options.hosted()) platform::prefer_x11_video();

    // Modes with a loop end through the saver's own shutdown on SIGTERM/SIGINT; the others
    // (settings, password, r, n) hold nothing that needs it and keep the default action.
    const shell::SaverMode mode = options.switches.mode;
    const bool has_loop = mode == shell::SaverMode::Preview || mode == shell::SaverMode::FullScreen || mode == shell::SaverMode::Test;
    std::optional<platform::TerminationSignals> signals;
    if (has_loop) signals.emplace();
    try {
        platform::SdlDisplays displays;
        platform::SdlEventSource events;
        shell::ShellPlatform host;
        host.displays = &displays;
        host.create_direct3d = [](const std::vector<platform::DisplayInfo>& list) -> std::unique_ptr<shell::Direct3D> {
            return std::make_unique<shell::GlDirect3D>(list);
        };
        host.events = &events;
        host.settings_file = platform::SettingsStore::default_path();

        app::CRivavScreensaver saver(host);
        if (const platform::Result r = saver.StartUp(options); platform::failed(r)) {
            std::string text;
            saver.LookUpErrorText(r, text);
            platform::show_message_box("Vistaloom", text, platform::MessageKind::Error);
            return 0;
        }
        (void)saver.RunMode();  // a failure of the mode was shown by the mode itself
    } catch (const std::exception& error) {
        // Only SDL refusing to start at all gets here: there is nowhere to show a box.
        std::fprintf(stderr, "vistaloom: %s\n", error.what());
        return 1;
    }
    return 0;
}
