/*
 * Carries a saver from start-up to its end: windows, Direct3D devices, the event and frame loop,
 * and the box that shows an error. StartUp must come before RunMode; it gathers monitors and
 * adapters, and RunMode then creates the devices and repeats run_loop_pass until `finished_` is
 * set. A pass handles one event, or sleeps and then draws a frame or moves the error box, as
 * `error_` decides. The application's operations, whose defaults stand at the end, work on the
 * unit that select_unit made current. Devices are released before the Direct3D object and the
 * windows they use.
 */
#include "shell/d3d_screensaver.h"

#include <chrono>

#include "core/diagnostics.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "platform/status_painter.h"
#include "platform/x11_window.h"
#include "shell/adapter_enumeration.h"
#include "shell/device_description.h"
#include "shell/mode_rules.h"
#include "shell/saver_errors.h"
#include "shell/screen_settings.h"
#include "shell/status_box.h"

#include <algorithm>
#include <chrono>

namespace shell {

using platform::Result;
namespace results = platform::results;

namespace {

// Sleep before a frame or an error step. With frame pacing on, the time of the frame before is
// taken off it.
constexpr std::uint32_t idle_sleep_ms = 30;
constexpr std::uint32_t preview_delay_ms = 500;

// The smallest rectangle around both. An empty `a` counts as nothing gathered yet: {0, 0, 1920,
// 1080} and {1920, 0, 1280, 1024} give {0, 0, 3200, 1080}.
platform::WindowRect unite(const platform::WindowRect& a, const platform::WindowRect& b)
{
    if (a.width <= 0 || a.height <= 0) return b;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Cuts the box's fractions off. Old and new boxes go through the same conversion, so the old
// rectangle handed to the painter is the one painted before.
platform::WindowRect box_rect(const StatusBox& box)
{
    return {static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width), static_cast<int>(box.height)};
}

// A render scale as the verbose log says it.
std::string scale_text(float scale)
{
    // The added half rounds to the nearest percent: 0.707 becomes 71%.
    return std::to_string(static_cast<int>(scale * 100.0f + 0.5f)) + "% of the screen's width and height";
}

}  // namespace

// Opens nothing; windows, devices and settings wait for StartUp and later calls.
CD3DScreensaver::CD3DScreensaver(ShellPlatform platform) : platform_(std::move(platform)) {}

// Drops the devices only; unlike release_all_units, it does not call the application's release
// operations.
CD3DScreensaver::~CD3DScreensaver()
{
    // A saver that never reached its shutdown (an exception, a test) still frees its devices
    // before the windows they present to.
    for (ScreenDevice& unit : units_) unit.device.reset();
}

// ---- start-up -----------------------------------------------------------------------------

Result CD3DScreensaver::StartUp(const LaunchOptions& options)
{
    // The paths through this method return ok, including those that failed: the failure is kept by
    // set_error, and RunMode shows it in the way that suits the mode.
    platform::set_idle_priority();
    options_ = options;
    mode_ = options.switches.mode;
    parent_window_ = options.switches.parent_window;
    document_ = options.document;

    // Comes first because full screen opens its windows from this list and the adapters are
    // matched to it.
    monitors_ = enumerate_monitors(platform_.displays->displays());

    // The settings and password modes open no window here.
    if (mode_ == SaverMode::Preview || mode_ == SaverMode::FullScreen || mode_ == SaverMode::Test) {
        if (platform_.create_windows) create_windows();
        if (mode_ == SaverMode::Preview) wait_preview_delay();
    }

    // Without a factory d3d_ stays null and is reported like a factory that returned nothing.
    if (platform_.create_direct3d) d3d_ = platform_.create_direct3d(platform_.displays->displays());
    if (!d3d_) {
        set_error(ERR_NO_DIRECT3D);
        return results::ok;
    }

    // The scene is prepared before the adapters are listed, since listing them asks AcceptDevice
    // about candidates.
    Result r = PrepareScene();
    if (platform::failed(r)) {
        set_error(r);
        return results::ok;
    }
    // Has to come before LoadSettings: read_settings hands over both monitors_ and adapters_,
    // which must be filled by then.
    adapters_ = enumerate_adapters(*d3d_, monitors_, preferences_, accept_device_hook());

    const bool any_usable =
        std::any_of(adapters_.begin(), adapters_.end(), [](const AdapterRecord& a) { return a.hardware_usable || a.software_usable; });
    if (!any_usable) {
        set_error(ERR_NO_COMPATIBLE_DEVICES);
        return results::ok;
    }
    // Settings that cannot be read leave the defaults; there is nothing to report.
    (void)LoadSettings();
    return results::ok;
}

// True for full screen and for a test window of our own. A host's window counts only if it covers
// a monitor, so a small embedded picture does not; a preview does not either.
bool CD3DScreensaver::shown_as_the_saver() const
{
    if (mode_ == SaverMode::FullScreen) return true;
    if (mode_ != SaverMode::Test) return false;
    if (!options_.hosted()) return true;
    return main_window_ != nullptr && covers_a_monitor(main_window_->rect(), monitors_);
}

// Full screen opens a window per monitor; the other modes use a single one, either the host's or
// our own. `windows_` owns them, and the monitors and main_window_ hold plain pointers, so the
// windows must outlive those uses.
void CD3DScreensaver::create_windows()
{
    try {
        if (mode_ == SaverMode::FullScreen) {
            for (SaverMonitor& monitor : monitors_) {
                // A monitor without a handle gets no window.
                if (monitor.handle == 0) continue;
                windows_.push_back(std::make_unique<platform::Window>(title_, monitor.rect, platform::WindowStyle::Fullscreen));
                monitor.window = windows_.back().get();
            }
        } else {
            // A window id given outright wins over the root window. If the root cannot be had,
            // `embed` stays empty and the branches below open a window of our own.
            std::optional<std::uint64_t> embed = options_.embed_window;
            if (!embed && options_.embed_root) embed = platform::x11_root_window();
            if (embed) {
                // Watched first: a host window that is already gone ends the saver at once.
                embed_watch_ = std::make_unique<platform::X11WindowWatch>(*embed);
                // With the host's window gone, `windows_` stays empty, which becomes an error
                // below, and the first pass without a waiting event finds the watch dead and shuts
                // down.
                if (embed_watch_->alive()) {
                    windows_.push_back(std::make_unique<platform::Window>(platform::Window::from_native(*embed)));
                }
            } else if (mode_ == SaverMode::Test) {
                windows_.push_back(
                    std::make_unique<platform::Window>(title_, platform::WindowRect{50, 50, 600, 400}, platform::WindowStyle::Decorated));
            } else if (options_.embed_root || parent_window_ == 0) {
                // A preview with nowhere to draw: a window the size of the control panel's
                // little screen, so the preview can be looked at on its own.
                windows_.push_back(
                    std::make_unique<platform::Window>(title_, platform::WindowRect{50, 50, 152, 112}, platform::WindowStyle::Decorated));
            }
            // The single window is tied to the first monitor whichever screen it is on, because
            // the error box and the repainting find their window through monitors_.
            if (!windows_.empty() && !monitors_.empty()) monitors_[0].window = windows_.front().get();
        }
    } catch (const std::exception&) {
        // Covers a window that could not be opened. Windows opened before it stay in the list, so
        // the error can still be shown in them.
        set_error(results::fail);
    }
    if (windows_.empty()) {
        // An error already recorded is kept. main_window_ and the painter stay null, which later
        // steps test for.
        if (!error_) set_error(results::fail);
        return;
    }
    // The first window also serves as the main window for the devices of the other monitors.
    main_window_ = windows_.front().get();
    painter_ = std::make_unique<platform::StatusPainter>();
    const platform::WindowRect r = main_window_->rect();
    client_rect_ = r;
    // Starting value only; in full screen after_devices widens it by the monitor of each unit.
    client_rect_union_ = r;
    if (mode_ == SaverMode::FullScreen) platform::set_cursor_visible(false);
}

void CD3DScreensaver::wait_preview_delay()
{
    // The host's preview pane is still settling; drawing starts after half a second, with the
    // events of that time handled.
    const std::uint32_t start = platform::milliseconds();
    platform::Event event;
    // A termination request ends the wait early. Waiting events are handled without a sleep
    // between them, and the loop sleeps only when the queue is empty.
    while (platform::milliseconds() - start < preview_delay_ms && !platform::TerminationSignals::requested()) {
        if (platform_.events != nullptr && platform_.events->poll(event)) {
            HandleMessage(event);
        } else {
            platform::sleep_milliseconds(10);
        }
    }
}

// ---- run modes ----------------------------------------------------------------------------

Result CD3DScreensaver::RunMode()
{
    // Stays ok unless the render loop could not start; an error while it runs is shown on the
    // screen and does not change the result.
    Result r = results::ok;
    switch (mode_) {
    case SaverMode::Configuration:
        // There is no render loop in this mode to show a start-up error, so it goes into a message
        // box in place of the dialog.
        if (error_) {
            std::string text;
            LookUpErrorText(error_code_, text);
            platform::show_message_box(title_, text, platform::MessageKind::Error);
        } else {
            (void)ShowSettingsDialog();
        }
        break;
    case SaverMode::Preview:
    case SaverMode::FullScreen:
    case SaverMode::Test:
        // Fails only when BeforeDevices does. An error found earlier still counts as a start, so
        // that the loop can draw it.
        r = start_render_loop();
        if (platform::failed(r)) {
            // The application refused to start: said once, over nothing else of ours.
            close_windows();
            std::string text;
            LookUpErrorText(r, text);
            platform::show_message_box(title_, text, platform::MessageKind::Error);
            break;
        }
        while (!finished_) run_loop_pass();
        break;
    case SaverMode::PasswordChange:
        // The password-change library of the original platform does not exist here; the
        // request is answered by doing nothing.
        break;
    case SaverMode::ModeN: (void)RunExtraMode(0); break;
    case SaverMode::ModeR: break;
    }
    // For the modes without a loop this is where Direct3D is let go; after a loop that ended
    // through shut_down d3d_ is already null and the reset does nothing.
    adapters_.clear();
    d3d_.reset();
    return r;
}

Result CD3DScreensaver::start_render_loop()
{
    // Both clocks start before the devices are made. The second gives the first error step a
    // starting point to measure from.
    timer_.start();
    last_error_step_ms_ = platform::milliseconds();
    // With an error pending no device is made; ok lets RunMode enter the loop, whose error step
    // shows it.
    if (error_) return results::ok;
    const Result r = BeforeDevices();
    if (platform::failed(r)) return r;
    setup_3d_environment();
    return results::ok;
}

void CD3DScreensaver::close_windows()
{
    // The borrowed pointers go before the windows they point to, so nothing is left pointing at a
    // destroyed window.
    for (SaverMonitor& monitor : monitors_) monitor.window = nullptr;
    main_window_ = nullptr;
    embed_watch_.reset();
    windows_.clear();
    if (mode_ == SaverMode::FullScreen) platform::set_cursor_visible(true);
}

// Handles at most one event and then returns without sleeping, so a full queue is emptied before
// the next frame is drawn.
void CD3DScreensaver::run_loop_pass()
{
    if (finished_) return;
    if (platform::TerminationSignals::requested()) {
        shut_down();
        return;
    }
    platform::Event event;
    if (platform_.events != nullptr && platform_.events->poll(event)) {
        // An application's handler that throws loses that one event, not the saver.
        try {
            HandleMessage(event);
        } catch (const std::exception&) {
        }
        // Returning here also lets RunMode see at once that the event ended the saver.
        return;
    }
    if (embed_watch_ && !embed_watch_->alive()) {
        // The host destroyed the window we draw into: the same ending as closing our own.
        shut_down();
        return;
    }
    // Paced frames sleep what is left of the idle time after the frame before: a software
    // renderer's frame is long enough without a full sleep on top of it.
    const auto busy_ms = static_cast<std::uint32_t>(last_frame_seconds_ * 1000.0f);
    // With pacing on, a 12 ms frame is followed by 18 ms of sleep and an 80 ms frame by 1 ms. The
    // inner min keeps the unsigned subtraction from wrapping round to an enormous sleep.
    platform::sleep_milliseconds(adaptive_.enabled() ? std::max(1u, idle_sleep_ms - std::min(busy_ms, idle_sleep_ms)) : idle_sleep_ms);
    // A signal may have arrived during the sleep; the next pass then shuts down, and no further
    // frame is drawn.
    if (finished_ || platform::TerminationSignals::requested()) return;
    // `error_` may have been set by the frame before; from then on the passes go to the error
    // step, which frees the devices.
    if (error_) {
        run_error_step();
    } else {
        run_frame_step();
    }
}

// ---- devices ------------------------------------------------------------------------------

void CD3DScreensaver::setup_3d_environment()
{
    // Either branch reports through set_error and returns nothing. after_devices runs in both
    // cases, because the windows must cover their monitors even when only an error will be shown.
    if (mode_ == SaverMode::FullScreen) {
        setup_fullscreen_devices();
    } else {
        setup_windowed_device();
    }
    after_devices();
}

AcceptDeviceFn CD3DScreensaver::accept_device_hook()
{
    // The function holds `this` and must not be kept beyond the saver's life; here it is passed on
    // for listing adapters and choosing behaviours.
    return [this](const gfx::Caps& caps, std::uint32_t b, gfx::Format f) { return AcceptDevice(caps, b, f); };
}

// The first adapter with usable hardware, in the order of the monitors, wins. Otherwise it is the
// last one usable in software, and empty when there is neither. Monitors with a negative adapter
// index are passed over.
std::optional<std::uint32_t> CD3DScreensaver::choose_windowed_adapter() const
{
    std::optional<std::uint32_t> software;
    for (const SaverMonitor& monitor : monitors_) {
        if (monitor.adapter_index < 0) continue;
        const auto a = static_cast<std::uint32_t>(monitor.adapter_index);
        if (adapters_[a].hardware_usable) return a;
        if (adapters_[a].software_usable) software = a;
    }
    return software;
}

void CD3DScreensaver::setup_fullscreen_devices()
{
    // Marks every adapter black first and then clears the mark on the chosen one, so exactly one
    // is left to draw.
    if (preferences_.one_screen_only) {
        for (AdapterRecord& adapter : adapters_) adapter.leave_black = true;
        const auto chosen = choose_windowed_adapter();
        if (!chosen) {
            set_error(ERR_NO_COMPATIBLE_DEVICES);
            return;
        }
        adapters_[*chosen].leave_black = false;
    }
    for (std::uint32_t m = 0; m < monitors_.size(); ++m) {
        if (monitors_[m].adapter_index < 0) continue;
        const auto a = static_cast<std::uint32_t>(monitors_[m].adapter_index);
        AdapterRecord& adapter = adapters_[a];
        // With its hardware switched off and neither software nor the reference device to fall
        // back on, this adapter has nothing to draw with and its screen stays black.
        if (adapter.disable_hardware && !adapter.software_usable && !preferences_.allow_reference) {
            adapter.leave_black = true;
        }
        // The unit limit is checked here, before a device is made, so that none is created that
        // could not be kept.
        if (adapter.leave_black || adapter.kinds.empty() || units_.size() >= ScreenDevice::max_units) continue;
        adapter.device_window = monitors_[m].window;
        const Result r = create_fullscreen_device(a, m);
        // The loop goes on to the other monitors, but the error keeps after_devices from building
        // objects, and the first error step releases the units that were made.
        if (platform::failed(r)) set_error(ERR_CREATE_DEVICE);
    }
}

// Starts at the preferred mode and moves through next_mode until a device is created and the
// application accepts it. Each refusal, whether from the mode switch, the device or DeviceCreated,
// leads to the next mode.
Result CD3DScreensaver::create_fullscreen_device(std::uint32_t a, std::uint32_t m)
{
    AdapterRecord& adapter = adapters_[a];
    const auto kind_index = choose_device_kind(adapter, preferences_.allow_reference, false);
    if (!kind_index) return ERR_NO_DEVICE_KIND;
    // Points into the adapter's own list, so the chosen mode written below is kept there; the list
    // must not grow or shrink while this is in use.
    DeviceKind* kind = &adapter.kinds[*kind_index];

    ScreenDevice unit;
    unit.adapter = a;
    unit.monitor = m;
    unit.device_type = kind->device_type;

    std::uint32_t index = choose_fullscreen_mode(*kind, adapter);
    bool retried = false;
    Result r = results::fail;
    for (;;) {
        const ModeEntry& mode = kind->modes[index];
        gfx::PresentParameters& pp = unit.present;
        // Cleared in each round, so nothing of a refused mode carries over into the next.
        pp = {};
        pp.back_buffer_width = mode.width;
        pp.back_buffer_height = mode.height;
        pp.back_buffer_format = mode.format;
        pp.back_buffer_count = 1;
        pp.swap_effect = preferences_.fullscreen_swap;
        pp.windowed = false;
        pp.enable_auto_depth_stencil = preferences_.use_depth_buffer;
        if (preferences_.use_depth_buffer) pp.auto_depth_stencil_format = mode.depth_format;
        pp.presentation_interval = gfx::present_interval::one;
        unit.device_window = adapter.device_window;

        // A mode the user chose is a real mode switch; "Automatic" keeps the desktop and the
        // back buffer is shown scaled to the monitor.
        bool switched = true;
        if (adapter.chosen_width != 0 && adapter.device_window != nullptr) {
            switched = adapter.device_window->switch_display_mode({mode.width, mode.height, 0, mode.format});
        }
        // A refused mode switch counts as a failed creation, and the search continues.
        r = switched ? d3d_->create_device(a, kind->device_type, main_window_, mode.behaviour, pp, unit.device_window, unit.device)
                     : results::not_available;
        // The application sees the device before it is counted as usable and can still refuse it.
        if (platform::succeeded(r)) r = DeviceCreated(*unit.device);
        if (platform::succeeded(r)) {
            unit.behaviour = mode.behaviour;
            break;
        }
        // Needed when the device was made but then refused: it must be gone before the next
        // attempt.
        unit.device.reset();
        const auto next = next_mode(*kind, index);
        // When the modes run out, the result of the last attempt is returned.
        if (!next) return r;
        index = *next;
        retried = true;
    }
    kind->chosen_mode = index;
    // The first choice did not work, so the mode that did is noted as the chosen one and, where
    // settings are kept, stored for the next start.
    if (retried) {
        const ModeEntry& mode = kind->modes[index];
        adapter.chosen_width = mode.width;
        adapter.chosen_height = mode.height;
        adapter.chosen_format = mode.format;
        if (!registry_path_.empty()) write_screen_mode(settings(), registry_path_, m, adapter);
    }
    // Added only now, with a live device; select_unit and the frame loop use unit.device without
    // testing it and depend on this.
    units_.push_back(std::move(unit));
    return results::ok;
}

void CD3DScreensaver::setup_windowed_device()
{
    // Used only if the creation itself fails; the checks before it report their own codes.
    const Result failure = mode_ == SaverMode::Preview ? ERR_NO_PREVIEW : ERR_CREATE_DEVICE;
    const auto chosen = choose_windowed_adapter();
    if (!chosen) {
        set_error(ERR_CREATE_DEVICE);
        return;
    }
    const std::uint32_t a = *chosen;
    AdapterRecord& adapter = adapters_[a];
    adapter.device_window = main_window_;
    // Read again, since the window may have changed size since it was opened, for instance during
    // the preview delay.
    if (main_window_ != nullptr) client_rect_ = main_window_->rect();

    const auto kind_index = choose_device_kind(adapter, preferences_.allow_reference, true);
    if (!kind_index) {
        set_error(ERR_NO_DEVICE_KIND);
        return;
    }
    adapter.chosen_kind = *kind_index;
    const DeviceKind& kind = adapter.kinds[*kind_index];

    // The desktop's own format is tried first, and the fixed list follows in this order of
    // preference.
    const gfx::Format tries[] = {adapter.desktop_mode.format, gfx::Format::A8R8G8B8, gfx::Format::X8R8G8B8, gfx::Format::A1R5G5B5,
                                 gfx::Format::R5G6B5};
    gfx::Format format = gfx::Format::Unknown;
    gfx::Format depth = gfx::Format::Unknown;
    std::uint32_t flags = 0;
    const AcceptDeviceFn accept = accept_device_hook();
    // A format must pass each test: the device can show it on this desktop, some behaviour is
    // accepted (0 means none), and a depth format exists if depth is wanted. The results are
    // copied out only after the last test, so a half-suitable candidate leaves nothing behind.
    for (gfx::Format f : tries) {
        if (!d3d_->check_device_type(a, kind.device_type, adapter.desktop_mode.format, f, true)) continue;
        const std::uint32_t b = find_behaviour(kind.caps, f, preferences_, accept);
        if (b == 0) continue;
        gfx::Format d = gfx::Format::Unknown;
        if (preferences_.use_depth_buffer) {
            d = find_depth_format(*d3d_, a, kind.device_type, f, preferences_);
            if (d == gfx::Format::Unknown) continue;
        }
        format = f;
        depth = d;
        flags = b;
        break;
    }
    if (format == gfx::Format::Unknown) {
        set_error(results::fail);
        return;
    }

    ScreenDevice unit;
    unit.adapter = a;
    // The index may be negative when no monitor belongs to the adapter. Cast directly it would
    // become a huge number, and unit.monitor is used to index monitors_.
    unit.monitor = static_cast<std::uint32_t>(std::max(adapter.monitor_index, 0));
    unit.device_type = kind.device_type;
    unit.behaviour = flags;
    gfx::PresentParameters& pp = unit.present;
    // Zero leaves the size to the window. scaled_present puts real numbers in its place when the
    // scene is drawn smaller.
    pp.back_buffer_width = 0;
    pp.back_buffer_height = 0;
    pp.back_buffer_format = format;
    pp.back_buffer_count = 1;
    pp.swap_effect = preferences_.windowed_swap;
    pp.windowed = true;
    pp.enable_auto_depth_stencil = preferences_.use_depth_buffer;
    if (preferences_.use_depth_buffer) pp.auto_depth_stencil_format = depth;
    unit.device_window = main_window_;
    const Result r = d3d_->create_device(a, kind.device_type, main_window_, flags, pp, unit.device_window, unit.device);
    if (platform::failed(r)) {
        set_error(failure);
        return;
    }
    units_.push_back(std::move(unit));
}

void CD3DScreensaver::after_devices()
{
    // Asked again because a display mode switch can change the size and place of monitors.
    // Position and handle must both agree, so a rectangle is not copied from another display.
    const auto displays = enumerate_monitors(platform_.displays->displays());
    for (std::size_t m = 0; m < monitors_.size() && m < displays.size(); ++m) {
        if (displays[m].handle == monitors_[m].handle) monitors_[m].rect = displays[m].rect;
    }
    if (mode_ == SaverMode::FullScreen) {
        for (SaverMonitor& monitor : monitors_) {
            // Runs even after an error, so that the error box has a window over the whole monitor.
            if (monitor.window != nullptr) monitor.window->cover(monitor.rect);
        }
        for (const ScreenDevice& unit : units_) {
            // Only monitors with a device widen the union; those left black add nothing.
            client_rect_union_ = unite(client_rect_union_, monitors_[unit.monitor].rect);
        }
    }
    if (!error_) {
        for (std::uint32_t i = 0; i < units_.size(); ++i) {
            // Comes before the object calls, which act on the current unit.
            select_unit(i);
            ScreenDevice& unit = units_[i];
            Result r = CreateUnitObjects();
            if (platform::succeeded(r)) {
                // The two flags record how far a unit got. release_all_units calls only the
                // counterparts of steps that succeeded, so a unit that failed halfway is not asked
                // to release what it never had.
                unit.objects_created = true;
                r = RestoreUnitObjects();
                if (platform::succeeded(r)) unit.objects_restored = true;
            }
            if (platform::failed(r)) set_error(ERR_OBJECTS);
        }
        // select_unit copies the description, so the texts made here become current the next time
        // a unit is selected.
        BuildDeviceDescriptions();
        choose_frame_pacing();
    }
    // Moves counted while windows opened and modes changed should not end the saver.
    mouse_moves_.clear_count();
}

void CD3DScreensaver::choose_frame_pacing()
{
    // Begins false without units, since "all of them are software" would otherwise hold for an
    // empty list. One unit of another type turns pacing off for all of them.
    bool software = !units_.empty();
    for (const ScreenDevice& unit : units_) software = software && unit.device_type == gfx::DeviceKind::Software;
    std::optional<std::uint32_t> setting;
    if (!registry_path_.empty()) setting = settings().read_dword(registry_path_, "AdaptiveResolution");
    // A missing setting counts as 1, which is on. The new controller begins at full scale with no
    // memory of earlier parts.
    adaptive_ = AdaptiveResolution(software && !options_.full_resolution && setting.value_or(1) != 0);
}

gfx::PresentParameters CD3DScreensaver::scaled_present(const ScreenDevice& unit) const
{
    // Works on a copy: unit.present keeps the full size, so successive scales do not multiply.
    gfx::PresentParameters pp = unit.present;
    if (unit.render_scale >= 1.0f || unit.device_window == nullptr) return pp;
    // 0 stands for the window's own size, which is what is scaled then.
    const auto full_width = pp.back_buffer_width != 0 ? pp.back_buffer_width : static_cast<std::uint32_t>(unit.device_window->width());
    const auto full_height = pp.back_buffer_height != 0 ? pp.back_buffer_height : static_cast<std::uint32_t>(unit.device_window->height());
    // A width of 1366 at scale 0.75 gives 1024.5, which the added half turns into 1025. The lower
    // limit of 1 matters because 0 would mean the window's full size again.
    pp.back_buffer_width = std::max(1u, static_cast<std::uint32_t>(static_cast<float>(full_width) * unit.render_scale + 0.5f));
    pp.back_buffer_height = std::max(1u, static_cast<std::uint32_t>(static_cast<float>(full_height) * unit.render_scale + 0.5f));
    return pp;
}

// The unit must be the selected one, because the objects released and restored are those of the
// current unit. Direct3D 9 requires resources in its default pool to be released before a reset,
// hence the order: release, reset, restore.
bool CD3DScreensaver::reset_unit(ScreenDevice& unit)
{
    if (unit.objects_restored) {
        (void)ReleaseUnitObjects();
        // Cleared before the reset, so that after a failure the objects are not released a second
        // time.
        unit.objects_restored = false;
    }
    Result r = unit.device->reset(scaled_present(unit));
    if (platform::succeeded(r)) r = RestoreUnitObjects();
    if (platform::failed(r)) {
        // The error code stays as it was; the error step takes over next pass. The unit is not
        // drawn with objects that were never restored.
        error_ = true;
        return false;
    }
    unit.objects_restored = true;
    // The reset made new buffers, so the pointer taken by select_unit no longer serves.
    current_back_buffer_ = unit.device->back_buffer();
    return true;
}

void CD3DScreensaver::pace_frame(float seconds)
{
    // Kept even with pacing off; run_loop_pass takes it off the next sleep while pacing is on.
    last_frame_seconds_ = seconds;
    // Compares the part drawn now with the one due end_quiet() seconds later. The scene is asked
    // only while pacing is on.
    const bool part_ending = adaptive_.enabled() && ScenePartAt(absolute_time_ + adaptive_.end_quiet()) != ScenePartAt(absolute_time_);
    // A disabled controller answers false, so the units are not touched.
    if (!adaptive_.frame(absolute_time_, seconds, part_ending)) return;
    core::report_media_problem("frame pacing", "the last frame took " + std::to_string(static_cast<int>(seconds * 1000.0f)) +
                                                   " ms; drawing at " + scale_text(adaptive_.scale()));
    (void)rescale_units();
}

// All units share one scale. The first failed reset stops the round with `error_` set, and the
// error step then releases the units, including those still at the old scale.
bool CD3DScreensaver::rescale_units()
{
    for (std::uint32_t i = 0; i < units_.size() && !error_; ++i) {
        select_unit(i);
        units_[i].render_scale = adaptive_.scale();
        if (!reset_unit(units_[i])) return false;
    }
    return !error_;
}

// Makes one unit current; it must be called before any of the application's per-unit operations
// and needs a live device. In a window client_rect_ is left alone, because it already holds the
// window's rectangle.
void CD3DScreensaver::select_unit(std::uint32_t index)
{
    ScreenDevice& unit = units_[index];
    current_device_ = unit.device.get();
    if (mode_ == SaverMode::FullScreen) client_rect_ = monitors_[unit.monitor].rect;
    current_back_buffer_ = unit.device->back_buffer();
    current_description_ = unit.description;
    current_frame_rate_text_ = unit.frame_rate_text;
    // Called last, so that the application finds the current_ members already set.
    SelectUnit(index);
}

// Undoes after_devices in reverse: restored objects, created objects, the device, and at the end
// Direct3D itself. No device can be created from d3d_ after this. With no units the loop is
// skipped, so a repeated call does no harm.
void CD3DScreensaver::release_all_units()
{
    for (std::uint32_t i = 0; i < units_.size(); ++i) {
        // Needs the device alive, so it stands before the reset at the end of the round.
        select_unit(i);
        ScreenDevice& unit = units_[i];
        // Releasing cannot be refused: whatever the application answers, the unit goes.
        if (unit.objects_restored) {
            (void)ReleaseUnitObjects();
            unit.objects_restored = false;
        }
        if (unit.objects_created) {
            (void)DestroyUnitObjects();
            unit.objects_created = false;
        }
        unit.device.reset();
    }
    units_.clear();
    current_device_ = nullptr;
    d3d_.reset();
}

// ---- the loop -----------------------------------------------------------------------------

void CD3DScreensaver::run_frame_step()
{
    // A steady clock, so setting the system time cannot distort the measurement. The sleep before
    // the frame lies outside the measured span.
    const auto started = std::chrono::steady_clock::now();
    run_units_frame();
    // A frame that ended in an error is not judged; its time would say nothing about drawing.
    if (!error_) pace_frame(std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count());
}

void CD3DScreensaver::run_units_frame()
{
    // Read once for all units, so that every monitor shows the same moment.
    const SaverTimer::Reading reading = timer_.read();
    absolute_time_ = reading.absolute;
    elapsed_time_ = reading.elapsed;
    // A frame the application could not advance or draw is simply a frame less; the loop goes
    // on (an error that must stop it goes through set_error).
    (void)AdvanceFrame();
    UpdateFrameRate();
    // Asked after the scene advanced and before anything is drawn, so that the first frame of a
    // part already has its scale. Part -1, the default answer, changes nothing.
    if (adaptive_.enabled() && adaptive_.enter_part(ScenePartAt(absolute_time_), absolute_time_)) {
        core::report_media_problem("frame pacing",
                                   "a part of the scene drawn before starts at " + scale_text(adaptive_.scale()) + ", as it ended");
        // A reset failed and `error_` is set, so this frame is given up.
        if (!rescale_units()) return;
    }

    // Drawing and presenting are separate loops: the pictures appear only after all units are
    // drawn, which keeps the monitors close together and presents nothing if one device is lost.
    for (std::uint32_t i = 0; i < units_.size(); ++i) {
        select_unit(i);
        ScreenDevice& unit = units_[i];
        const Result level = unit.device->cooperative_level();
        if (level == results::device_lost) return;  // nothing is drawn or presented this frame
        if (level == results::device_not_reset) {
            // The desktop may have changed while the device was away; the frame-rate text reads
            // the mode stored here.
            if (windowed() && d3d_) adapters_[unit.adapter].desktop_mode = d3d_->adapter_display_mode(unit.adapter);
            if (!reset_unit(unit)) return;
        }
        (void)RenderUnit();
    }
    // A present that fails is a lost device, which the next frame's cooperative level finds.
    for (ScreenDevice& unit : units_) (void)unit.device->present();
}

// The area for the error box in the window's own coordinates. A monitor at x 1920 with its window
// also at 1920 gives x 0. The window pointers must not be null; run_error_step skips monitors
// without one.
platform::WindowRect CD3DScreensaver::status_bounds(const SaverMonitor& monitor) const
{
    if (mode_ == SaverMode::FullScreen) {
        const platform::WindowRect window = monitor.window->rect();
        return {monitor.rect.x - window.x, monitor.rect.y - window.y, monitor.rect.width, monitor.rect.height};
    }
    return {0, 0, main_window_->width(), main_window_->height()};
}

void CD3DScreensaver::run_error_step()
{
    // Happens on the first error step. Once the units are gone, an Expose event is answered by
    // PaintStatus, since no device will present a picture.
    if (!units_.empty()) release_all_units();
    const std::uint32_t now = platform::milliseconds();
    // Movement follows the time passed, not the number of passes, so an irregular loop does not
    // change the speed of the box.
    const float seconds = static_cast<float>(now - last_error_step_ms_) / 1000.0f;
    last_error_step_ms_ = now;
    // Looked up once and then kept for the later steps and for repainting.
    if (error_text_.empty()) LookUpErrorText(error_code_, error_text_);

    for (SaverMonitor& monitor : monitors_) {
        if (monitor.window == nullptr) continue;
        // Width 0 means that the box has not been placed yet, so the first painting is of the
        // whole window.
        const bool first = monitor.status.width == 0.0f;
        // Saved before step_status_box changes the status, because the painter needs to know where
        // the box was.
        const platform::WindowRect old_box = box_rect(monitor.status);
        const bool changed = step_status_box(monitor.status, status_bounds(monitor), seconds, mode_ == SaverMode::Preview);
        if (changed) paint_status_box(monitor, old_box, first);
    }
}

void CD3DScreensaver::paint_status_box(SaverMonitor& monitor, const platform::WindowRect& old_box, bool whole)
{
    // The painter is missing when no window could be opened.
    if (painter_ == nullptr || monitor.window == nullptr) return;
    if (whole) {
        painter_->paint(*monitor.window, box_rect(monitor.status), error_text_);
    } else {
        painter_->move(*monitor.window, old_box, box_rect(monitor.status), error_text_);
    }
}

// Repaints a window that no device draws into. Before the first error step, or without an error,
// there is no box, and the painter gets an empty rectangle and an empty text.
void CD3DScreensaver::PaintStatus(SaverMonitor& monitor)
{
    if (painter_ == nullptr || monitor.window == nullptr) return;
    const bool has_box = error_ && monitor.status.width > 0.0f;
    painter_->paint(*monitor.window, has_box ? box_rect(monitor.status) : platform::WindowRect{},
                    has_box ? std::string_view(error_text_) : std::string_view());
}

// Null for a window that belongs to no monitor here; otherwise a pointer into monitors_, good as
// long as that list is unchanged.
SaverMonitor* CD3DScreensaver::monitor_of_window(std::uint32_t window_id)
{
    for (SaverMonitor& monitor : monitors_) {
        if (monitor.window != nullptr && monitor.window->id() == window_id) return &monitor;
    }
    return nullptr;
}

void CD3DScreensaver::HandleMessage(const platform::Event& event)
{
    using Type = platform::Event::Type;
    switch (event.type) {
    case Type::WindowClosed:
        // shut_down is called directly because EndSaver ignores a preview, and closing its window
        // must still end it.
        if (windowed()) {
            shut_down();
        } else {
            EndSaver();
        }
        break;
    case Type::Expose: {
        // A window with a live device gets its picture from the next present.
        SaverMonitor* monitor = monitor_of_window(event.window);
        if (monitor == nullptr) break;
        const bool has_device =
            std::any_of(units_.begin(), units_.end(), [&](const ScreenDevice& unit) { return unit.device_window == monitor->window; });
        if (!has_device) PaintStatus(*monitor);
        break;
    }
    case Type::Deactivated:
    case Type::KeyDown:
    case Type::MouseButton:
        // A test window takes input without ending. EndSaver also ignores previews, so of the
        // drawing modes only full screen ends on input.
        if (mode_ != SaverMode::Test) EndSaver();
        break;
    case Type::MouseMove:
        // The mode is tested first, so movements in a test window are not even counted.
        if (mode_ != SaverMode::Test && mouse_moves_.moved_to(event.x, event.y)) EndSaver();
        break;
    // Has no test of the mode in front of it, so a suspend ends a test run as well as full screen.
    case Type::Suspend: EndSaver(); break;
    case Type::Media: HandleMediaEvent(event.code); break;
    }
}

// Ends only test and full-screen runs. A preview lasts until its window closes, its host's window
// disappears or a termination signal arrives.
void CD3DScreensaver::EndSaver()
{
    if (mode_ != SaverMode::Test && mode_ != SaverMode::FullScreen) return;
    shut_down();
}

// Runs once, however many events ask for the end. The units go before ShutDownScene, so that the
// application releases its device objects while the scene still exists. `finished_` then ends the
// loop in RunMode; the windows are not closed here.
void CD3DScreensaver::shut_down()
{
    if (finished_) return;
    release_all_units();
    (void)ShutDownScene();
    if (mode_ == SaverMode::FullScreen) platform::set_cursor_visible(true);
    finished_ = true;
}

// ---- texts and errors ---------------------------------------------------------------------

void CD3DScreensaver::set_error(Result code)
{
    // There is no way back from an error: no step clears the flag. A later code replaces an
    // earlier one until the text has been looked up.
    error_ = true;
    error_code_ = code;
}

// Writes at most 399 characters into `text`, and does so for an unknown code too; the return value
// tells whether the code was known.
bool CD3DScreensaver::LookUpErrorText(Result code, std::string& text)
{
    const ErrorText found = shell::error_text(code);
    text.assign(found.text.substr(0, 399));
    return found.known;
}

void CD3DScreensaver::BuildDeviceDescriptions()
{
    for (ScreenDevice& unit : units_) {
        const AdapterRecord& adapter = adapters_[unit.adapter];
        // Stored per unit because each may run on another adapter; select_unit hands it on as the
        // current description.
        unit.description = describe_device(kind_name(unit.device_type), unit.device_type, unit.behaviour, adapter.identifier.description);
    }
}

void CD3DScreensaver::UpdateFrameRate()
{
    ++frames_since_rate_;
    const float since = absolute_time_ - last_rate_time_;
    // The rate is renewed only after more than a second: 45 frames in 1.5 seconds give 30. Until
    // then the old text stays, which keeps the number readable.
    if (since <= 1.0f) return;
    frame_rate_ = static_cast<float>(frames_since_rate_) / since;
    last_rate_time_ = absolute_time_;
    // Count and starting time restart together, so each rate covers only its own span.
    frames_since_rate_ = 0;
    for (ScreenDevice& unit : units_) {
        const platform::DisplayMode& mode = adapters_[unit.adapter].desktop_mode;
        // Unknown stands for a device without a depth buffer; the format field means nothing in
        // that case.
        format_frame_rate(unit.frame_rate_text, frame_rate_, mode,
                          unit.present.enable_auto_depth_stencil ? unit.present.auto_depth_stencil_format : gfx::Format::Unknown);
    }
}

// ---- settings -----------------------------------------------------------------------------

platform::SettingsStore& CD3DScreensaver::settings()
{
    // Opened on first use. Callers here check registry_path_ first, so a saver without one does
    // not open the store.
    if (!settings_) settings_ = std::make_unique<platform::SettingsStore>(platform_.settings_file);
    return *settings_;
}

void CD3DScreensaver::read_settings()
{
    // An empty path means that this saver keeps no settings, and the values already in the lists
    // stand.
    if (registry_path_.empty()) return;
    read_screen_settings(settings(), registry_path_, monitors_, adapters_, reverse_order_);
}

bool CD3DScreensaver::write_settings()
{
    // False tells the caller that nothing was stored.
    if (registry_path_.empty()) return false;
    return write_screen_settings(settings(), registry_path_, monitors_, adapters_, reverse_order_);
}

// ---- the application's operations: the shell's own behaviour -------------------------------

Result CD3DScreensaver::ShowSettingsDialog() { return results::ok; }
Result CD3DScreensaver::RunExtraMode(std::uint64_t) { return results::ok; }
// Reads nothing by itself; an application that wants the stored screen settings has to call
// read_settings from its own version.
Result CD3DScreensaver::LoadSettings() { return results::ok; }
void CD3DScreensaver::SelectUnit(std::uint32_t) {}
Result CD3DScreensaver::PrepareScene() { return results::ok; }
// Accepts every combination, leaving the choice to the checks of the shell.
Result CD3DScreensaver::AcceptDevice(const gfx::Caps&, std::uint32_t, gfx::Format) { return results::ok; }
Result CD3DScreensaver::DeviceCreated(SaverDevice&) { return results::ok; }
Result CD3DScreensaver::BeforeDevices() { return results::ok; }
Result CD3DScreensaver::CreateUnitObjects() { return results::ok; }
Result CD3DScreensaver::RestoreUnitObjects() { return results::ok; }
Result CD3DScreensaver::AdvanceFrame() { return results::ok; }
// One number for all times: the scene has no parts, so enter_part does not act and no part is ever
// about to end.
int CD3DScreensaver::ScenePartAt(float) { return -1; }
Result CD3DScreensaver::RenderUnit() { return results::ok; }
Result CD3DScreensaver::ReleaseUnitObjects() { return results::ok; }
Result CD3DScreensaver::DestroyUnitObjects() { return results::ok; }
Result CD3DScreensaver::ShutDownScene() { return results::ok; }
// Media events are dropped unless the application handles them.
void CD3DScreensaver::HandleMediaEvent(std::int32_t) {}

}  // namespace shell
