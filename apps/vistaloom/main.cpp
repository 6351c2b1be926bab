// vistaloom: the screen saver executable.
//
// Reads the command line (screen-saver switches, the Linux and XScreenSaver options), starts
// the saver on SDL's displays and events and the machine's OpenGL, and runs the chosen mode
// until input, the window's closing or SIGTERM/SIGINT end it. Start-up problems are shown by
// the saver itself; only a command line it cannot use ends the program with an error status.
#include "empty_scene_saver.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "shell/gl_direct3d.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>

int main(int argc, char** argv)
{
    const LaunchOptions options =
        parse_arguments(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                        std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::fprintf(stderr, "vistaloom: %s\n\n%s", options.error.c_str(), usage_text("vistaloom").c_str());
        return 2;
    }
    if (options.show_help) {
        std::fputs(usage_text("vistaloom").c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        std::printf("vistaloom %s\n", VISTALOOM_VERSION);
        return 0;
    }

    // Modes with a loop end through the saver's own shutdown on SIGTERM/SIGINT; the others
    // (settings, password, r, n) hold nothing that needs it and keep the default action.
    const SaverMode mode = options.switches.mode;
    const bool has_loop = mode == SaverMode::Preview || mode == SaverMode::FullScreen || mode == SaverMode::Test;
    std::optional<platform::TerminationSignals> signals;
    if (has_loop) signals.emplace();
    try {
        platform::SdlDisplays displays;
        platform::SdlEventSource events;
        ShellPlatform shell;
        shell.displays = &displays;
        shell.create_direct3d = [](const std::vector<platform::DisplayInfo>& list) -> std::unique_ptr<Direct3D> {
            return std::make_unique<GlDirect3D>(list);
        };
        shell.events = &events;
        shell.settings_file = platform::SettingsStore::default_path();

        EmptySceneSaver saver(shell);
        if (const platform::Result r = saver.StartUp(options); platform::failed(r)) {
            std::string text;
            saver.LookUpErrorText(r, text);
            platform::show_message_box("Vistaloom", text, platform::MessageKind::Error);
            return 0;
        }
        saver.RunMode();
    } catch (const std::exception& error) {
        // Only SDL refusing to start at all gets here: there is nowhere to show a box.
        std::fprintf(stderr, "vistaloom: %s\n", error.what());
        return 1;
    }
    return 0;
}
