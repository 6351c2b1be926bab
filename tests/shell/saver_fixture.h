// A shell on a described machine: fixed displays, a fake Direct3D, synthetic events, a settings
// file in a fresh folder, and no windows.
#pragma once

#include "fake_direct3d.h"

#include "platform/display.h"
#include "platform/events.h"
#include "shell/d3d_screensaver.h"
#include "shell/saver_errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace shell::fake {

// A folder of the test's own, removed with everything in it when the test ends.
class TempFolder {
public:
    // Needs a running test, because GoogleTest has no current test info outside one. The process
    // id keeps parallel runs apart, and the counter separates several folders made within one
    // test.
    TempFolder()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / ("vistaloom-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                                                          info->name() + "-" + std::to_string(++count_));
        // A process id can come round again, so a folder left by an earlier run is emptied before
        // use.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload is used because an exception leaving a destructor would end the
        // program.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    static inline int count_ = 0;
    std::filesystem::path path_;
};

// Displays stand side by side: index 1 is "Adapter 2" and "Monitor 2", with its left edge at 1280.
inline platform::DisplayInfo display(int index, bool attached = true)
{
    platform::DisplayInfo info;
    info.adapter_name = "Adapter " + std::to_string(index + 1);
    info.monitor_name = "Monitor " + std::to_string(index + 1);
    info.attached = attached;
    info.bounds = {index * 1280, 0, 1280, 1024};
    info.desktop = {1280, 1024, 60, gfx::Format::X8R8G8B8};
    return info;
}

// One adapter per attached display, each offering a few modes.
inline void describe_machine(std::vector<platform::DisplayInfo>& displays, Direct3D& d3d, int count)
{
    for (int i = 0; i < count; ++i) {
        displays.push_back(display(i));
        Adapter adapter;
        adapter.identifier.description = "Fake GPU";
        // The third byte carries the adapter's index, so a test can tell from a saved identifier
        // which adapter it belongs to.
        adapter.identifier.device_id = {0x11, 0x22, static_cast<std::uint8_t>(i)};
        adapter.modes = {mode(640, 480), mode(800, 600), mode(1024, 768), mode(1280, 1024)};
        // Index plus one is also the handle enumerate_monitors gives an attached display, which
        // pairs each adapter with its monitor. Zero is left for a display that has no handle.
        adapter.monitor = static_cast<std::uint32_t>(i + 1);
        d3d.adapters.push_back(adapter);
    }
}

// Records the order of the application's operations.
class RecordingSaver : public CD3DScreensaver {
public:
    using CD3DScreensaver::CD3DScreensaver;
    std::vector<std::string> calls;
    bool refuse_restore = false;
    bool refuse_before_devices = false;
    int part = -1;                             // what ScenePartAt answers
    std::chrono::milliseconds render_time{0};  // how long RenderUnit takes

    // This and the next few methods open up inherited state that the tests must set or inspect
    // directly.
    void set_registry_path(std::string path) { registry_path_ = std::move(path); }
    void set_depth_buffer(bool on) { preferences_.use_depth_buffer = on; }
    void load() { read_settings(); }
    bool save() { return write_settings(); }
    std::vector<AdapterRecord>& adapter_records() { return adapters_; }

    platform::Result BeforeDevices() override { return refuse_before_devices ? ERR_NEEDS_HW_FEATURE : platform::results::ok; }
    platform::Result CreateUnitObjects() override { return note("create"); }
    // The call is recorded before the refusal, so "restore" appears in calls even when it fails.
    platform::Result RestoreUnitObjects() override
    {
        (void)note("restore");
        return refuse_restore ? platform::results::fail : platform::results::ok;
    }
    int ScenePartAt(float) override { return part; }
    platform::Result RenderUnit() override
    {
        // Sleeps in real time, so the shell's own frame timing sees a slow renderer.
        std::this_thread::sleep_for(render_time);
        return note("render");
    }
    platform::Result ReleaseUnitObjects() override { return note("release"); }
    platform::Result DestroyUnitObjects() override { return note("destroy"); }
    platform::Result ShutDownScene() override { return note("shutdown"); }
    void SelectUnit(std::uint32_t index) override { (void)note("select " + std::to_string(index)); }

private:
    // Always returns ok, which lets a hook record itself and succeed in one expression.
    platform::Result note(std::string what)
    {
        calls.push_back(std::move(what));
        return platform::results::ok;
    }
};

// Adjust the adapters through d3d before calling start, and call start once, since it gives the
// Direct3D away. The Machine must outlive the saver, which is handed raw pointers to source and
// events.
struct Machine {
    std::vector<platform::DisplayInfo> displays;
    Direct3D* d3d = nullptr;  // owned by the saver once started
    std::unique_ptr<Direct3D> d3d_owner = std::make_unique<Direct3D>();
    std::unique_ptr<platform::StaticDisplays> source;
    platform::SyntheticEventSource events;
    TempFolder folder;
    // Built from folder, so it has to be declared after it: members are initialised in declaration
    // order.
    std::filesystem::path settings_file = folder.path() / "settings.ini";

    explicit Machine(int monitors)
    {
        d3d = d3d_owner.get();
        describe_machine(displays, *d3d, monitors);
    }

    // The saver, started in `mode`; the Direct3D moves into it.
    std::unique_ptr<RecordingSaver> start(SaverMode mode, std::string registry_path = {})
    {
        source = std::make_unique<platform::StaticDisplays>(displays);
        ShellPlatform shell;
        shell.displays = source.get();
        // Can hand over the fake once; a second call would return null. The raw d3d pointer stays
        // usable for as long as the new owner keeps the object.
        shell.create_direct3d = [this](const std::vector<platform::DisplayInfo>&) -> std::unique_ptr<shell::Direct3D> {
            return std::move(d3d_owner);
        };
        shell.events = &events;
        shell.settings_file = settings_file;
        shell.create_windows = false;
        auto saver = std::make_unique<RecordingSaver>(shell);
        saver->set_registry_path(std::move(registry_path));
        LaunchOptions options;
        options.switches.mode = mode;
        // An ASSERT macro returns without a value and would not compile here, so a failed start is
        // reported and the saver is still returned.
        EXPECT_TRUE(platform::succeeded(saver->StartUp(options)));
        return saver;
    }
};

}  // namespace shell::fake
