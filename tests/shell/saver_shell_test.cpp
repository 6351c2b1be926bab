/*
 * Drives a whole saver on a fake machine, from listing the monitors to shutting down the scene.
 * Most tests build a Machine, adjust it, call start, let start_render_loop create the devices,
 * then step frames or send events and read back the units, the recorded calls and the fake device
 * states. Adapters are changed before start, while a device's state can be changed later through
 * its shared DeviceState. Many set-up errors do not show in the result of start_render_loop: the
 * saver keeps the code, and run_error_step turns it into text.
 */
#include "saver_fixture.h"

#include "platform/settings_store.h"
#include "shell/saver_errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace shell {
namespace {

using fake::Machine;
using platform::Event;
// Ends in a separator, so "Screen 2" can be appended directly to form a monitor's own section.
constexpr const char* registry_path = "Software\\Quillmark\\Vistaloom Maker\\Screensaver\\";

int count(const std::vector<std::string>& calls, const std::string& what)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}

TEST(SaverMonitors, AtMostNineAndOnlyAttachedOnesHaveAHandle)
{
    std::vector<platform::DisplayInfo> displays;
    // Display 1 is detached and display 2, below, is a mirror, so one is listed without a handle
    // and the other is not listed at all.
    for (int i = 0; i < 10; ++i) displays.push_back(fake::display(i, i != 1));
    displays[2].mirroring = true;
    const auto monitors = enumerate_monitors(displays);
    ASSERT_EQ(monitors.size(), 9u);  // the mirror is skipped, the tenth display is ignored
    EXPECT_EQ(monitors[0].handle, 1u);
    EXPECT_EQ(monitors[1].handle, 0u);  // not attached: no window, no device
    // Handles follow the place in the display list, not in the result: index 3 gives handle 4
    // although the entry is third.
    EXPECT_EQ(monitors[2].handle, 4u);  // display 3 (after the skipped mirror)
    // Ten displays less the mirror leave nine entries, so the last display, at index 9, ends up at
    // index 8.
    EXPECT_EQ(monitors[8].monitor_description, "Monitor 10");
}

TEST(SaverMonitors, AHostsWindowIsTheSaverOnlyWhenItFillsAMonitor)
{
    std::vector<platform::DisplayInfo> displays{fake::display(0, true), fake::display(1, true), fake::display(2, false)};
    // Makes the second monitor smaller than the first, so 800x600 at the origin can match by size
    // although that monitor starts at x = 1280.
    displays[1].bounds = {1280, 0, 800, 600};
    const auto monitors = enumerate_monitors(displays);
    struct Case {
        platform::WindowRect window;
        bool covers;
    };
    // The sizes sit around the smaller monitor: 800x600 is enough, 800x599 is one row short, and
    // an empty window covers nothing.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, true},   // the first monitor, where the host put it
        {{0, 0, 800, 600}, true},     // the smaller monitor, reported relative to a parent
        {{0, 0, 1920, 1200}, true},   // XScreenSaver's window over the whole virtual root
        {{40, 60, 320, 240}, false},  // the settings preview pane
        {{0, 0, 800, 599}, false},   {{0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        EXPECT_EQ(covers_a_monitor(c.window, monitors), c.covers);
    }
}

TEST(SaverSetUp, FullScreenMakesOneDevicePerMonitorAndRestoresEach)
{
    // Two is an ordinary machine, nine is exactly the limit, and ten goes one past it and must
    // still give nine units.
    for (int monitors : {2, 9, 10}) {
        SCOPED_TRACE(monitors);
        Machine machine(monitors);
        auto saver = machine.start(SaverMode::FullScreen);
        EXPECT_TRUE(saver->start_render_loop().succeeded());
        const std::size_t expected = std::min(monitors, 9);
        ASSERT_EQ(saver->units().size(), expected);
        EXPECT_FALSE(saver->has_error());
        EXPECT_EQ(count(saver->calls, "create"), static_cast<int>(expected));
        EXPECT_EQ(count(saver->calls, "restore"), static_cast<int>(expected));
        // Each unit presents to its own monitor's adapter, with the desktop size (HAL kind).
        EXPECT_EQ(saver->units()[1].adapter, 1u);
        EXPECT_EQ(saver->units()[1].present.back_buffer_width, 1280u);
        // The fake adapter has hardware transform and lighting by default and therefore a pure
        // device, which is why "pure" appears here.
        EXPECT_EQ(saver->units()[0].description, "HAL (pure hw vp): Fake GPU");
    }
}

TEST(SaverSetUp, LeftBlackAndDisabledHardwareMonitorsGetNoDevice)
{
    Machine machine(3);
    machine.d3d->adapters[2].has_sw = false;
    {
        // The block closes the store before the saver starts, and the explicit save puts the
        // values in the file that the saver will read. Section names count monitors from 1,
        // whereas a unit's monitor counts from 0.
        platform::SettingsStore store(machine.settings_file);
        store.write_dword(std::string(registry_path) + "Screen 2", "Leave Black", 1);
        store.write_dword(std::string(registry_path) + "Screen 3", "Disable Hardware", 1);
        ASSERT_TRUE(store.save());
    }
    auto saver = machine.start(SaverMode::FullScreen, registry_path);
    // The settings must be loaded before start_render_loop, because that call creates the devices
    // and a monitor to be left black must be known by then.
    saver->load();
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    ASSERT_EQ(saver->units().size(), 1u);
    EXPECT_EQ(saver->units()[0].monitor, 0u);
    // With its hardware kind disabled and no software kind, the third monitor is treated as if it
    // had been left black by choice.
    EXPECT_TRUE(saver->adapters()[2].leave_black);  // no software kind to fall back to
}

TEST(SaverSetUp, SoftwareOnlyAdaptersUseTheLowestModeScaledToTheDesktop)
{
    Machine machine(1);
    machine.d3d->adapters[0].has_hal = false;
    machine.d3d->adapters[0].has_sw = true;
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    ASSERT_EQ(saver->units().size(), 1u);
    // The described modes run from 640x480 to 1280x1024. Hardware would take the desktop's 1280,
    // but a software device takes the lowest.
    EXPECT_EQ(saver->units()[0].present.back_buffer_width, 640u);
    EXPECT_EQ(saver->units()[0].description, "SW (sw vp)");
}

TEST(SaverSetUp, NoUsableDeviceShowsTheNoCompatibleDevicesText)
{
    Machine machine(2);
    // The software kind is already off by default, so this leaves neither hardware nor software.
    for (auto& adapter : machine.d3d->adapters) adapter.has_hal = false;
    auto saver = machine.start(SaverMode::FullScreen);
    // The error is known as soon as the saver has started. Running start_render_loop afterwards
    // still succeeds but makes no units, and the text is read after the error step.
    EXPECT_TRUE(saver->has_error());
    EXPECT_EQ(saver->error_code(), ERR_NO_COMPATIBLE_DEVICES);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    EXPECT_TRUE(saver->units().empty());
    saver->run_error_step();
    EXPECT_EQ(saver->error_text(), "Could not find any compatible Direct3D devices.");
}

TEST(SaverSetUp, AFailingModeFallsBackToSmallerOnesAndRemembersTheOneThatWorked)
{
    Machine machine(2);
    fake::Direct3D* d3d = machine.d3d;
    // Exactly 480000 pixels, so 1280x1024 and 1024x768 fail and 800x600 is the first size to be
    // created.
    d3d->max_area = 800 * 600;
    auto saver = machine.start(SaverMode::FullScreen, registry_path);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    ASSERT_EQ(saver->units().size(), 2u);
    EXPECT_EQ(saver->units()[0].present.back_buffer_width, 800u);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> tried = {{1280, 1024}, {1024, 768}, {800, 600}};
    ASSERT_GE(d3d->attempts.size(), tried.size());
    // Compares the first three attempts only, since those for the second monitor follow in the
    // same list.
    EXPECT_TRUE(std::equal(tried.begin(), tried.end(), d3d->attempts.begin()));

    // Opened after set-up so that it reads what the saver has just written. Checking "Screen 2"
    // shows that the working mode is remembered for the second monitor too.
    platform::SettingsStore store(machine.settings_file);
    const std::string screen2 = std::string(registry_path) + "Screen 2";
    EXPECT_EQ(store.read_dword(screen2, "Width"), 800u);
    EXPECT_EQ(store.read_dword(screen2, "Height"), 600u);
    EXPECT_EQ(store.read_dword(screen2, "Format"), 22u);
    const auto id = store.read_binary(screen2, "Adapter ID");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 16u);
    EXPECT_EQ((*id)[2], 1u);  // the second adapter's identifier
}

TEST(SaverSetUp, NoModeLeftGivesTheCreateDeviceError)
{
    Machine machine(1);
    // Even the smallest mode, 640x480, has 307200 pixels, so each of the four modes is refused and
    // the fallback runs out.
    machine.d3d->max_area = 100;
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    EXPECT_TRUE(saver->units().empty());
    EXPECT_EQ(saver->error_code(), ERR_CREATE_DEVICE);
}

TEST(SaverSetUp, ARefusalBeforeTheDevicesIsReturnedAndNoDeviceIsMade)
{
    Machine machine(1);
    auto saver = machine.start(SaverMode::FullScreen);
    // Set after start, because the hook is consulted in start_render_loop. The refusal comes back
    // as that call's result instead of being kept as the saver's error.
    saver->refuse_before_devices = true;
    EXPECT_EQ(saver->start_render_loop(), ERR_NEEDS_HW_FEATURE);
    EXPECT_TRUE(saver->units().empty());
    EXPECT_FALSE(saver->has_error());  // shown once by RunMode, not by the error step
}

TEST(SaverLoop, ALostDeviceSkipsTheWholeFrameIncludingOtherPresents)
{
    Machine machine(2);
    fake::Direct3D* d3d = machine.d3d;
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    saver->run_frame_step();
    EXPECT_EQ(d3d->devices[0]->presents, 1);
    EXPECT_EQ(d3d->devices[1]->presents, 1);

    // The first unit is drawn before the second device's loss is noticed. Presenting waits until
    // the units have all been handled, so both counts stay at 1 and the monitors do not drift
    // apart.
    d3d->devices[1]->level = platform::results::device_lost;
    saver->calls.clear();
    saver->run_frame_step();
    EXPECT_EQ(d3d->devices[0]->presents, 1);
    EXPECT_EQ(d3d->devices[1]->presents, 1);
    EXPECT_EQ(count(saver->calls, "render"), 1);  // the first unit drew, nothing was shown
}

TEST(SaverLoop, ADeviceThatCanBeResetIsReleasedResetAndRestored)
{
    Machine machine(1);
    fake::Direct3D* d3d = machine.d3d;
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    d3d->devices[0]->level = platform::results::device_not_reset;
    saver->calls.clear();
    saver->run_frame_step();
    // Objects are released before the reset and restored after it, because a Direct3D reset fails
    // while such resources are still held. There is no "destroy" or "create", as created objects
    // survive. The reset itself is counted by the fake device, not listed in calls.
    EXPECT_EQ(saver->calls, (std::vector<std::string>{"select 0", "release", "restore", "render"}));
    EXPECT_EQ(d3d->devices[0]->resets, 1);
    EXPECT_EQ(d3d->devices[0]->presents, 1);
}

TEST(SaverLoop, ASoftwareRendererStartsAHeavyPartOfTheSceneAtTheScaleItEndedAt)
{
    Machine machine(1);
    machine.d3d->adapters[0].has_hal = false;
    machine.d3d->adapters[0].has_sw = true;
    auto saver = machine.start(SaverMode::FullScreen);
    ASSERT_TRUE(saver->start_render_loop().succeeded());
    // Steps frames in real time until the condition holds or the time runs out. The duration is in
    // milliseconds, and running out is not a failure in itself, so the caller checks the result.
    const auto play = [&](std::chrono::milliseconds seconds, auto until) {
        const auto end = std::chrono::steady_clock::now() + seconds;
        while (std::chrono::steady_clock::now() < end && !until()) saver->run_frame_step();
    };
    // Part 1 runs past the frame budget: within a second or so the scale comes down.
    saver->part = 1;
    // At 80 ms a frame, at most 12 frames fit in a second.
    saver->render_time = std::chrono::milliseconds(80);
    play(std::chrono::milliseconds(3000), [&] { return saver->units()[0].render_scale < 1.0f; });
    const float heavy = saver->units()[0].render_scale;
    ASSERT_LT(heavy, 1.0f);
    // Part 0 is quick: the scale climbs back, a step a second.
    saver->part = 0;
    saver->render_time = std::chrono::milliseconds(0);
    play(std::chrono::milliseconds(8000), [&] { return saver->units()[0].render_scale >= 1.0f; });
    ASSERT_FLOAT_EQ(saver->units()[0].render_scale, 1.0f);
    // Lets the one-second hold pass, so that it cannot delay the change of scale tested next.
    play(std::chrono::milliseconds(1100), [] { return false; });  // the hold after the last step

    // Part 1 again: the unit is reset to part 1's scale before its first frame is drawn.
    saver->part = 1;
    saver->calls.clear();
    // Rendering still takes no time here, so a lower scale after this single frame must come from
    // what was remembered for part 1, not from a new measurement.
    saver->run_frame_step();
    // Must stop the test on failure, since the next check takes five elements from the start of
    // calls.
    ASSERT_GE(saver->calls.size(), 5u);
    // The first three calls rebuild the unit at the new scale, and the second "select 0" begins
    // the normal drawing.
    EXPECT_EQ(std::vector<std::string>(saver->calls.begin(), saver->calls.begin() + 5),
              (std::vector<std::string>{"select 0", "release", "restore", "select 0", "render"}));
    EXPECT_FLOAT_EQ(saver->units()[0].render_scale, heavy);
}

TEST(SaverLoop, AFailedResetSwitchesToTheErrorStepKeepingTheCode)
{
    Machine machine(1);
    fake::Direct3D* d3d = machine.d3d;
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    d3d->devices[0]->level = platform::results::device_not_reset;
    d3d->devices[0]->reset_result = platform::results::fail;
    saver->run_frame_step();
    EXPECT_TRUE(saver->has_error());
    // The failed reset raises the error state without storing its own result, so the code is still
    // ok and the text falls back to the unspecified one.
    EXPECT_EQ(saver->error_code(), platform::results::ok);
    // Drops the calls made around the failed reset, so the list compared below holds the error
    // step's own clean-up.
    saver->calls.clear();
    saver->run_error_step();
    EXPECT_TRUE(saver->units().empty());
    // Restored objects were already released before the reset; creation is undone now.
    EXPECT_EQ(saver->calls, (std::vector<std::string>{"select 0", "destroy"}));
    EXPECT_EQ(saver->error_text(), "There was an unspecified problem with this screen saver.");
}

TEST(SaverLoop, FailedRestoreAtSetUpIsTheObjectsError)
{
    Machine machine(1);
    auto saver = machine.start(SaverMode::FullScreen);
    saver->refuse_restore = true;
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    // Creation succeeded and restoring failed, yet set-up still reports success; the failure is
    // kept as the saver's error code.
    EXPECT_EQ(saver->error_code(), ERR_OBJECTS);
    saver->run_error_step();
    EXPECT_EQ(saver->error_text(), "There was an unspecified problem with this screen saver.");
}

TEST(SaverInput, TheSixthDistinctMousePositionEndsTheSaver)
{
    Machine machine(1);
    auto saver = machine.start(SaverMode::FullScreen);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    // Two of the seven moves repeat the position before them, which leaves x = 10, 11, 12, 13 and
    // 14: five positions, one short of the limit. The move to 15 is the sixth.
    const int positions[][2] = {{10, 10}, {10, 10}, {11, 10}, {12, 10}, {12, 10}, {13, 10}, {14, 10}};
    for (const auto& p : positions) saver->HandleMessage({Event::Type::MouseMove, 0, p[0], p[1]});
    EXPECT_EQ(saver->mouse_moves().count(), 5u);
    EXPECT_FALSE(saver->finished());
    saver->HandleMessage({Event::Type::MouseMove, 0, 15, 10});
    EXPECT_TRUE(saver->finished());
    // Ending the saver tears the unit down once, and "shutdown" comes after the unit's objects are
    // gone.
    EXPECT_EQ(count(saver->calls, "release"), 1);
    EXPECT_EQ(count(saver->calls, "destroy"), 1);
    EXPECT_EQ(saver->calls.back(), "shutdown");
}

TEST(SaverInput, KeysClicksFocusAndSuspendEndFullScreenButNotTestMode)
{
    for (Event::Type type : {Event::Type::KeyDown, Event::Type::MouseButton, Event::Type::Deactivated, Event::Type::Suspend}) {
        Machine full(1);
        auto saver = full.start(SaverMode::FullScreen);
        EXPECT_TRUE(saver->start_render_loop().succeeded());
        saver->HandleMessage({type});
        EXPECT_TRUE(saver->finished());

        Machine test(1);
        auto windowed = test.start(SaverMode::Test);
        EXPECT_TRUE(windowed->start_render_loop().succeeded());
        // Ten different positions would be more than enough to end full screen, but test mode
        // ignores them.
        for (int i = 0; i < 10; ++i) windowed->HandleMessage({Event::Type::MouseMove, 0, i, i});
        windowed->HandleMessage({type});
        // Of these four events, suspend alone ends test mode; keys, clicks and loss of focus leave
        // the window running.
        EXPECT_EQ(windowed->finished(), type == Event::Type::Suspend);
    }
}

TEST(SaverInput, ClosingTheWindowEndsTestAndPreview)
{
    for (SaverMode mode : {SaverMode::Test, SaverMode::Preview}) {
        Machine machine(1);
        auto saver = machine.start(mode);
        EXPECT_TRUE(saver->start_render_loop().succeeded());
        ASSERT_EQ(saver->units().size(), 1u);
        // A key press would end full screen, so this shows that the saver keeps running until its
        // window is closed.
        saver->HandleMessage({Event::Type::KeyDown});
        EXPECT_FALSE(saver->finished());
        saver->HandleMessage({Event::Type::WindowClosed});
        EXPECT_TRUE(saver->finished());
        EXPECT_EQ(saver->calls.back(), "shutdown");
    }
}

TEST(SaverInput, MovesDuringStartUpDoNotCount)
{
    Machine machine(1);
    auto saver = machine.start(SaverMode::FullScreen);
    // These moves arrive before the render loop starts. If they counted, one more would end the
    // saver, so the count must be zero once set-up is done.
    for (int i = 0; i < 5; ++i) saver->HandleMessage({Event::Type::MouseMove, 0, i, 0});
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    EXPECT_EQ(saver->mouse_moves().count(), 0u);
}

TEST(SaverLoop, EventsComeFirstAndEachQuietPassDrawsOneFrame)
{
    Machine machine(1);
    fake::Direct3D* d3d = machine.d3d;
    auto saver = machine.start(SaverMode::Test);
    EXPECT_TRUE(saver->start_render_loop().succeeded());
    // A pass that finds an event handles it and draws nothing. The two passes after it find the
    // queue empty and present one frame each, giving 2.
    machine.events.push({Event::Type::MouseMove, 0, 1, 1});
    saver->run_loop_pass();  // the event, no frame
    EXPECT_EQ(d3d->devices[0]->presents, 0);
    saver->run_loop_pass();
    saver->run_loop_pass();
    EXPECT_EQ(d3d->devices[0]->presents, 2);
    EXPECT_GT(saver->absolute_time(), 0.05f);
}

TEST(SaverErrors, EveryCodeHasItsTextWordForWord)
{
    EXPECT_EQ(error_text(ERR_NO_DIRECT3D).text, "Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX.");
    EXPECT_EQ(error_text(ERR_NO_PREVIEW).text, "No preview available");
    EXPECT_EQ(error_text(platform::results::out_of_video_memory).text, "Not enough video memory.");
    EXPECT_TRUE(error_text(ERR_MEDIA).known);
    const ErrorText objects = error_text(ERR_OBJECTS);
    // A code without a text of its own is marked as not known and gets the general sentence, which
    // is why the error steps above show the same text for different causes.
    EXPECT_FALSE(objects.known);
    EXPECT_EQ(objects.text, "There was an unspecified problem with this screen saver.");
}

}  // namespace
}  // namespace shell
