// shell/d3d_screensaver.h: CD3DScreensaver, the screen-saver shell.
//
// Makes the program a screen saver: reads the run mode, covers the monitors with windows, has
// one device made per monitor in use (one in preview and test mode), runs the event and render
// loop, ends on input, and shows start-up errors in a bouncing box. The application derives
// from it and supplies the scene through the virtual operations below (their order is the
// order the application's overrides are documented in).
//
// Index
//   1. ScreenDevice and ShellPlatform: one unit's device; what the shell runs on
//   2. CD3DScreensaver: virtual operations, then the loop pieces public for tests and benches
//
// Depends on platform/ (windows, displays, events, clock, settings store, status painter) and
// on a Direct3D (shell/direct3d.h) the ShellPlatform creates. It does not draw scenes, play
// sound or show the settings dialog; the application does.
//
// Frame pacing: where every device in use renders in software, the scene is drawn into a
// smaller back buffer while frames run past their budget (shell/adaptive_resolution.h; the
// device scales it up to the window with filtering), and the idle sleep before a frame counts
// the time the frame before took. --full-resolution and the setting "AdaptiveResolution" = 0
// turn that off; hardware renderers never use it.
//
// Ending: input (full screen), closing the window (preview and test), the host destroying an
// embedded window, and SIGTERM/SIGINT in every mode all go through one shutdown: release every
// unit's objects and device, ShutDownScene, leave the loop.
//
// Threading: everything on the thread that calls StartUp; there are no locks.
#pragma once

#include "platform/events.h"
#include "platform/result.h"
#include "platform/window.h"
#include "shell/adaptive_resolution.h"
#include "shell/adapter_enumeration.h"
#include "shell/adapter_record.h"
#include "shell/command_line.h"
#include "shell/device_preferences.h"
#include "shell/direct3d.h"
#include "shell/mouse_moves.h"
#include "shell/saver_monitor.h"
#include "shell/saver_timer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplaySource;
class SettingsStore;
class StatusPainter;
class X11WindowWatch;
}  // namespace platform

namespace shell {

// ---- 1. ScreenDevice and ShellPlatform ----------------------------------------------------

struct ScreenDevice {
    static constexpr std::size_t max_units = 9;

    std::uint32_t adapter = 0;
    std::uint32_t monitor = 0;
    gfx::DeviceKind device_type = gfx::DeviceKind::Hardware;
    std::uint32_t behaviour = 0;
    std::unique_ptr<SaverDevice> device;
    gfx::PresentParameters present;             // kept for resets
    platform::Window* device_window = nullptr;  // the window the device presents to
    bool objects_created = false;               // CreateUnitObjects succeeded
    bool objects_restored = false;              // RestoreUnitObjects succeeded, no release since
    std::string description;                    // see describe_device
    std::string frame_rate_text;
    float render_scale = 1.0f;  // of the back buffer, against `present` (adaptive resolution)
};

// What the shell runs on. The executable passes the live SDL pieces; tests pass fixed display
// lists, fake Direct3D objects and synthetic events, and may run without windows.
struct ShellPlatform {
    platform::DisplaySource* displays = nullptr;
    // Creates the Direct3D object for the displays; null when graphics cannot start at all.
    std::function<std::unique_ptr<Direct3D>(const std::vector<platform::DisplayInfo>&)> create_direct3d;
    platform::EventSource* events = nullptr;
    std::filesystem::path settings_file;  // the settings store
    bool create_windows = true;           // false: rules only, no SDL windows (unit tests)
};

// ---- 2. CD3DScreensaver -------------------------------------------------------------------

class CD3DScreensaver {
public:
    explicit CD3DScreensaver(ShellPlatform platform);
    virtual ~CD3DScreensaver();
    CD3DScreensaver(const CD3DScreensaver&) = delete;
    CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;

    // Parses nothing itself: `options` come from parse_arguments. Never fails for errors the
    // loop can show; they set the error flag instead.
    virtual platform::Result StartUp(const LaunchOptions& options);
    // Runs the mode; returns when the saver ends.
    virtual platform::Result RunMode();
    virtual platform::Result ShowSettingsDialog();
    virtual platform::Result RunExtraMode(std::uint64_t parent);
    virtual platform::Result LoadSettings();
    // Paints one monitor's window: black, with the status box while there is an error.
    virtual void PaintStatus(SaverMonitor& monitor);
    virtual void HandleMessage(const platform::Event& event);
    virtual void BuildDeviceDescriptions();
    virtual void UpdateFrameRate();
    // Fills `text` with the message for `code`; false when the generic text was used.
    virtual bool LookUpErrorText(platform::Result code, std::string& text);
    virtual void SelectUnit(std::uint32_t index);
    virtual platform::Result PrepareScene();
    virtual platform::Result AcceptDevice(const gfx::Caps& caps, std::uint32_t behaviour, gfx::Format format);
    virtual platform::Result DeviceCreated(SaverDevice& device);
    virtual platform::Result BeforeDevices();
    virtual platform::Result CreateUnitObjects();
    virtual platform::Result RestoreUnitObjects();
    virtual platform::Result AdvanceFrame();
    // Which part of the scene the frame at `time` (the shell's clock) draws, -1 for a scene
    // without parts; asked before every frame while the resolution adapts, and changes nothing.
    // A part starts at the scale it ended at the time before (shell/adaptive_resolution.h).
    virtual int ScenePartAt(float time);
    virtual platform::Result RenderUnit();
    virtual platform::Result ReleaseUnitObjects();
    virtual platform::Result DestroyUnitObjects();
    virtual platform::Result ShutDownScene();
    virtual void HandleMediaEvent(std::int32_t code);

    // The pieces of the render loop, in the order RunMode uses them.
    // Starts the timer and, without an error so far, BeforeDevices and the devices. A failure of
    // BeforeDevices is returned: the loop does not run and RunMode shows it in a message box.
    platform::Result start_render_loop();
    void run_loop_pass();   // one event, or sleep 30 ms and one frame / error step
    void run_frame_step();  // the units' frame, then the frame pacing
    void run_error_step();
    void EndSaver();   // input ended the saver (full screen, test)
    void shut_down();  // the one shutdown every ending goes through

    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] SaverMode mode() const { return mode_; }
    // Full screen, the test window, or a host's window that fills a monitor: what a person is
    // watching, as opposed to a preview. Known once the windows exist (after StartUp).
    [[nodiscard]] bool shown_as_the_saver() const;
    [[nodiscard]] bool has_error() const { return error_; }
    [[nodiscard]] platform::Result error_code() const { return error_code_; }
    [[nodiscard]] const std::string& error_text() const { return error_text_; }
    [[nodiscard]] const std::vector<SaverMonitor>& monitors() const { return monitors_; }
    [[nodiscard]] const std::vector<AdapterRecord>& adapters() const { return adapters_; }
    [[nodiscard]] const std::vector<ScreenDevice>& units() const { return units_; }
    [[nodiscard]] const MouseMoves& mouse_moves() const { return mouse_moves_; }
    [[nodiscard]] float absolute_time() const { return absolute_time_; }

protected:
    void set_error(platform::Result code);
    // Reads and writes the per-screen settings under the registry path (nothing when empty).
    void read_settings();
    bool write_settings();
    [[nodiscard]] platform::SettingsStore& settings();

    // Settings the application sets in its constructor.
    std::string title_ = "Screen Saver";  // window title and message caption
    std::string registry_path_;           // key under HKEY_CURRENT_USER; empty = nothing stored
    DevicePreferences preferences_;
    bool reverse_order_ = false;  // "AllScreensSame"
    std::string document_;        // --document FILE, empty = embedded

    // The selected unit (valid between SelectUnit calls).
    SaverDevice* current_device_ = nullptr;
    gfx::SurfaceDesc current_back_buffer_;
    std::string current_description_;
    std::string current_frame_rate_text_;
    platform::WindowRect client_rect_;        // the main window's client area (desktop pixels)
    platform::WindowRect client_rect_union_;  // its union with the monitors that have a device

    float absolute_time_ = 0.0f;  // seconds since the loop started
    float elapsed_time_ = 0.0f;   // seconds since the previous frame
    float frame_rate_ = 0.0f;     // frames per second, updated once a second

    std::vector<SaverMonitor> monitors_;
    std::vector<AdapterRecord> adapters_;
    std::vector<ScreenDevice> units_;

private:
    void create_windows();
    void close_windows();
    void wait_preview_delay();
    void setup_3d_environment();
    void setup_fullscreen_devices();
    void setup_windowed_device();
    platform::Result create_fullscreen_device(std::uint32_t adapter_index, std::uint32_t monitor_index);
    [[nodiscard]] std::optional<std::uint32_t> choose_windowed_adapter() const;
    [[nodiscard]] AcceptDeviceFn accept_device_hook();
    void after_devices();
    void select_unit(std::uint32_t index);
    // Releases the unit's objects, resets its device at its render scale and restores them;
    // false (with the error flag set) when that failed.
    bool reset_unit(ScreenDevice& unit);
    // Advances, draws and presents every unit.
    void run_units_frame();
    // The unit's present parameters with the back buffer at its render scale.
    [[nodiscard]] gfx::PresentParameters scaled_present(const ScreenDevice& unit) const;
    // Turns adaptive resolution on when every unit renders in software and nothing said no.
    void choose_frame_pacing();
    // After a frame that took `seconds`: a new render scale resets every unit to it.
    void pace_frame(float seconds);
    // Resets every unit to the adaptive resolution's scale; false when one failed.
    bool rescale_units();
    void release_all_units();
    void paint_status_box(SaverMonitor& monitor, const platform::WindowRect& old_box, bool whole);
    [[nodiscard]] platform::WindowRect status_bounds(const SaverMonitor& monitor) const;
    [[nodiscard]] SaverMonitor* monitor_of_window(std::uint32_t window_id);
    [[nodiscard]] bool windowed() const { return mode_ == SaverMode::Preview || mode_ == SaverMode::Test; }

    ShellPlatform platform_;
    LaunchOptions options_;
    SaverMode mode_ = SaverMode::Configuration;
    std::uint64_t parent_window_ = 0;
    bool error_ = false;
    platform::Result error_code_ = platform::results::ok;
    std::string error_text_;
    bool finished_ = false;

    std::unique_ptr<Direct3D> d3d_;
    std::vector<std::unique_ptr<platform::Window>> windows_;  // index 0 is the main window
    platform::Window* main_window_ = nullptr;
    std::unique_ptr<platform::X11WindowWatch> embed_watch_;  // the host's window, when embedded
    std::unique_ptr<platform::StatusPainter> painter_;
    std::unique_ptr<platform::SettingsStore> settings_;

    SaverTimer timer_;
    AdaptiveResolution adaptive_{false};
    float last_frame_seconds_ = 0.0f;  // how long the last frame took, for the idle sleep
    MouseMoves mouse_moves_;
    std::uint32_t last_error_step_ms_ = 0;
    std::uint32_t frames_since_rate_ = 0;
    float last_rate_time_ = 0.0f;
};

}  // namespace shell
