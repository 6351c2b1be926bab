// The rules of the settings, display-settings and sound dialogs, without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/display_settings_model.h"
#include "app/settings_dialog_model.h"
#include "app/sound_dialog_model.h"
#include "platform/settings_store.h"

namespace app {
namespace {

// ---- sound dialog -------------------------------------------------------------------------

TEST(SoundDialog, OpensWithTheStoredValuesLoudAtTheTopAndStoresTheSliderOnOk)
{
    // The slider runs opposite to the volume: position = 100 - volume, with 0 at the top. Volume
    // 30 therefore opens at 70. Positions are held to 0..100 before they are turned back, so 140
    // counts as 100 and gives volume 0, and -5 counts as 0 and gives volume 100. In these rows the
    // mute flag passes through unchanged.
    struct Case {
        SoundSettings stored;
        std::int32_t position;  // when opened
        std::int32_t moved_to;  // the user moves the slider
        SoundSettings stored_on_ok;
    };
    const Case cases[] = {
        {{100, false}, 0, 0, {100, false}},                                       // nothing stored: top, unmuted
        {{30, true}, 70, 70, {30, true}},    {{100, false}, 0, 100, {0, false}},  // the bottom is volume 0
        {{50, false}, 50, 140, {0, false}},                                       // past the end stays at the end
        {{50, false}, 50, -5, {100, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.volume << " -> " << c.moved_to);
        SoundDialogModel model(c.stored);
        EXPECT_EQ(model.slider_position(), c.position);
        EXPECT_EQ(model.muted(), c.stored.muted);
        model.set_slider_position(c.moved_to);
        EXPECT_EQ(model.result(), c.stored_on_ok);
    }
    // Muting without touching the slider must also reach the result.
    SoundDialogModel model({100, false});
    model.set_muted(true);
    EXPECT_TRUE(model.result().muted);
}

// ---- settings dialog ----------------------------------------------------------------------

class SettingsDialog : public testing::Test {
protected:
    // Also removes a file left behind by an earlier run that had the same process id, since the
    // tests rely on starting with nothing stored.
    void SetUp() override
    {
        file_ = std::filesystem::temp_directory_path() / ("settings_dialog_" + std::to_string(::getpid()) + ".ini");
        std::filesystem::remove(file_);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    // Stands in for the shell's part of the settings: the first callback writes, the second reads,
    // and both count their calls. The write leaves a value in the store it is given, so a test can
    // tell that the model passed on the store it later saves. The callbacks capture the fixture,
    // so a model must not outlive it.
    SettingsDialogModel::ShellSettings recording_shell()
    {
        return {[this](platform::SettingsStore& s) {
                    ++shell_writes_;
                    s.write_dword(join_screen(), "Leave Black", 1);
                },
                [this](const platform::SettingsStore&) { ++shell_reads_; }};
    }
    static std::string join_screen() { return platform::join_key(saver_key, "Screen 1"); }

    std::filesystem::path file_;
    // googletest builds a new fixture object for each test, so both counters start at 0 in each.
    int shell_writes_ = 0;
    int shell_reads_ = 0;
};

// Each check builds a new model, because the question is what a dialog shows when it opens. The
// second model sees the position written to the same store although nothing was saved to disk. The
// models get empty shell callbacks, so opening must work without them.
TEST_F(SettingsDialog, ShowsFillWithNothingStoredAndTheStoredPositionOtherwise)
{
    platform::SettingsStore store(file_);
    EXPECT_EQ(SettingsDialogModel(store, std::string(saver_key), {}).picture_position(), picture_fill);
    write_picture_position(store, saver_key, picture_fit);
    EXPECT_EQ(SettingsDialogModel(store, std::string(saver_key), {}).picture_position(), picture_fit);
    EXPECT_EQ(SettingsDialogModel(store, std::string(saver_key), {}).sound_settings(), (SoundSettings{100, false}));
}

TEST_F(SettingsDialog, OkStoresThePositionAndTheScreensInTheFileCancelStoresNothing)
{
    {
        // Opening and cancelling together read the shell's settings exactly once. The file did not
        // exist before, so its absence afterwards shows that neither step saved anything.
        platform::SettingsStore store(file_);
        SettingsDialogModel model(store, std::string(saver_key), recording_shell());
        model.set_picture_position(picture_stretch);
        model.set_picture_position(7);  // not an entry of the list: ignored
        model.cancel();
        EXPECT_EQ(shell_reads_, 1);
        EXPECT_FALSE(std::filesystem::exists(file_));
    }
    {
        // Starts over with a new store, so the cancelled edits cannot carry into this half.
        platform::SettingsStore store(file_);
        SettingsDialogModel model(store, std::string(saver_key), recording_shell());
        model.set_picture_position(picture_stretch);
        ASSERT_TRUE(model.ok());
        EXPECT_EQ(shell_writes_, 1);
    }
    // A third store reads the file afresh, so these values were saved by ok() itself. "Leave
    // Black" comes from the recording callback, which shows that the shell's write happens before
    // the save.
    const platform::SettingsStore stored(file_);
    EXPECT_EQ(read_picture_position(stored, saver_key), picture_stretch);
    EXPECT_EQ(stored.read_dword(join_screen(), "Leave Black"), 1u);
}

TEST_F(SettingsDialog, TheSoundDialogsOkIsStoredAtOnce)
{
    platform::SettingsStore store(file_);
    SettingsDialogModel model(store, std::string(saver_key), recording_shell());
    // Saves to disk straight away, apart from the dialog's own ok(); the check after cancel()
    // therefore opens a new store on the file instead of asking the one in use.
    ASSERT_TRUE(model.store_sound_settings({0, true}));
    model.cancel();  // the settings dialog's Cancel does not take it back
    EXPECT_EQ(read_sound_settings(platform::SettingsStore(file_), saver_key), (SoundSettings{0, true}));
}

TEST(Website, TheAddressGetsTheCampaignQuery)
{
    // The query is appended to the address as given, here directly after its closing slash.
    EXPECT_EQ(SettingsDialogModel::website_address("https://vistaloom.example.org/"),
              "https://vistaloom.example.org/?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1");
}

// ---- display-settings dialog --------------------------------------------------------------

struct Flags {
    // Rows below fill these by position, so the order matters: four abilities of the adapter, then
    // the user's choice to disable hardware.
    bool hw_present, hw_usable, sw_present, sw_usable, disabled;
};

// Builds an adapter with one device kind and three modes. Two modes share the size 800 by 600 and
// differ only in format, so a lookup by size alone would pick the wrong one. No mode is chosen and
// the screen is not left black unless a test sets it.
shell::AdapterRecord adapter(int monitor, Flags f)
{
    shell::AdapterRecord a;
    a.monitor_index = monitor;
    a.hardware_present = f.hw_present;
    a.hardware_usable = f.hw_usable;
    a.software_present = f.sw_present;
    a.software_usable = f.sw_usable;
    a.disable_hardware = f.disabled;
    shell::DeviceKind kind;
    kind.modes = {{640, 480, gfx::Format::X8R8G8B8}, {800, 600, gfx::Format::R5G6B5}, {800, 600, gfx::Format::A8R8G8B8}};
    a.kinds.push_back(kind);
    return a;
}

// Handles start at 1 because a handle of 0 stands for a monitor that cannot be used. Monitor i
// refers to adapter i, and its description is "GPU" with i + 1, which lets a test see which
// monitor a view belongs to.
std::vector<shell::SaverMonitor> monitors(int count)
{
    std::vector<shell::SaverMonitor> list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        list[static_cast<std::size_t>(i)].adapter_description = "GPU " + std::to_string(i + 1);
        list[static_cast<std::size_t>(i)].handle = static_cast<std::uint32_t>(i + 1);
        list[static_cast<std::size_t>(i)].adapter_index = i;
    }
    return list;
}

constexpr Flags hardware{true, true, true, true, false};

TEST(DisplaySettings, OneAdapterHasNoTabsSeveralHaveOnePerMonitor)
{
    // The model works on this variable and on the adapter list by reference: the edit made below
    // shows up here before any ok(). Both must therefore outlive the model.
    bool reverse = false;
    const auto one_monitor = monitors(1);
    std::vector<shell::AdapterRecord> one = {adapter(0, hardware)};
    EXPECT_FALSE(DisplaySettingsModel(one_monitor, one, reverse, false).tabbed());

    const auto two_monitors = monitors(2);
    std::vector<shell::AdapterRecord> two = {adapter(0, hardware), adapter(1, hardware)};
    DisplaySettingsModel tabbed(two_monitors, two, reverse, false);
    ASSERT_TRUE(tabbed.tabbed());
    EXPECT_EQ(tabbed.tab_titles(), (std::vector<std::string>{"Monitor 1", "Monitor 2"}));
    tabbed.select_tab(1);
    EXPECT_EQ(tabbed.view().adapter_name, "GPU 2");
    tabbed.set_reverse_order(true);
    EXPECT_TRUE(reverse);
    // Two monitors on one adapter: still the single form.
    auto shared = monitors(2);
    // Now both monitors point at the first adapter, and the list passed in holds just that one.
    shared[1].adapter_index = 0;
    EXPECT_FALSE(DisplaySettingsModel(shared, one, reverse, false).tabbed());
    // One screen only: the single form shows the monitor the saver would use.
    two[0] = adapter(0, {false, false, true, true, false});
    // The last argument asks for one screen only, which suppresses the tabs despite two adapters.
    // The first adapter has just lost its hardware while the second still has it, so the second is
    // the one shown.
    DisplaySettingsModel single(two_monitors, two, reverse, true);
    EXPECT_FALSE(single.tabbed());
    EXPECT_EQ(single.view().adapter_name, "GPU 2");
}

TEST(DisplaySettings, TheAdaptersAbilitiesDecideTextsAndWhatCanBeChanged)
{
    // The flags and leave_black are the input; the remaining columns are what the view and the
    // help must report. hardware_checked is the state of the "disable hardware" choice, and
    // shows_black is what the view says, which can differ from the stored leave_black.
    struct Case {
        const char* name;
        Flags flags;
        bool leave_black;
        std::uint32_t rendering;
        bool hardware_enabled, hardware_checked, usage_enabled, shows_black;
        std::uint32_t help;
    };
    // The rendering text is 2210 while hardware is in use, 2211 when software takes over and 2212
    // when neither can draw. In that last case the view shows black and locks the usage choice
    // although leave_black is false. The hardware choice stays open as long as the hardware is
    // usable, even when disabled, so the user can turn it back on. Leaving the screen black by
    // choice changes neither the text nor the help: both hardware rows expect 2210 and 2200.
    const Case cases[] = {
        {"hardware", hardware, false, 2210, true, false, true, false, 2200},
        {"hardware, left black", hardware, true, 2210, true, false, true, true, 2200},
        {"hardware disabled, software", {true, true, true, true, true}, false, 2211, true, true, true, false, 2207},
        {"hardware disabled, software unusable", {true, true, true, false, true}, false, 2212, true, true, false, true, 2208},
        {"hardware disabled, no software", {true, true, false, false, true}, false, 2212, true, true, false, true, 2209},
        {"hardware unusable, software", {true, false, true, true, false}, false, 2211, false, false, true, false, 2201},
        {"hardware unusable, software unusable", {true, false, true, false, false}, false, 2212, false, false, false, true, 2202},
        {"hardware unusable, no software", {true, false, false, false, false}, false, 2212, false, false, false, true, 2203},
        {"software only", {false, false, true, true, false}, false, 2211, false, false, true, false, 2204},
        {"software unusable", {false, false, true, false, false}, false, 2212, false, false, false, true, 2205},
        {"nothing", {false, false, false, false, false}, false, 2212, false, false, false, true, 2206},
    };
    // The tabbed form, whose first tab is looked at: the single form has no usage choice.
    const auto screens = monitors(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool reverse = false;
        // Built anew for each row because the model edits the records in place. The second adapter
        // is there to bring up the tabs; the first one carries the row's flags.
        std::vector<shell::AdapterRecord> adapters = {adapter(0, c.flags), adapter(1, hardware)};
        adapters[0].leave_black = c.leave_black;
        DisplaySettingsModel model(screens, adapters, reverse, false);
        const DisplayView v = model.view();
        EXPECT_EQ(v.rendering_text, c.rendering);
        EXPECT_EQ(v.hardware_enabled, c.hardware_enabled);
        EXPECT_EQ(v.hardware_disabled, c.hardware_checked);
        EXPECT_EQ(v.usage_enabled, c.usage_enabled);
        EXPECT_EQ(v.leave_black, c.shows_black);
        // Modes can be chosen exactly when the screen is not black, whether black was chosen or
        // forced.
        EXPECT_EQ(v.mode_enabled, !c.shows_black);
        EXPECT_EQ(model.help_text(), c.help);
        EXPECT_EQ(model.help_caption(), "GPU 1");
    }
}

TEST(DisplaySettings, AMonitorWithoutAdapterOrHandleShowsNothingToChoose)
{
    bool reverse = false;
    auto screens = monitors(2);
    // An index of -1 means no adapter. The expected text and help are the same as in the "nothing"
    // row above.
    screens[1].adapter_index = -1;
    std::vector<shell::AdapterRecord> adapters = {adapter(0, hardware), adapter(5, hardware)};
    DisplaySettingsModel model(screens, adapters, reverse, false);
    model.select_tab(1);
    const DisplayView v = model.view();
    EXPECT_TRUE(v.modes.empty());
    EXPECT_EQ(v.rendering_text, 2212u);
    EXPECT_EQ(model.help_text(), 2206u);
    model.select_mode(1);  // nothing to change, nothing breaks
    model.set_leave_black(true);
    // The other way to have nothing to show: the monitor has an adapter index again, but its
    // handle is 0.
    screens[1].adapter_index = 1;
    screens[1].handle = 0;
    EXPECT_EQ(model.help_text(), 2206u);
}

TEST(DisplaySettings, ChoosingNothingDisablesTheModeAtOnceAndTheSaverEnablesIt)
{
    bool reverse = false;
    const auto screens = monitors(2);
    std::vector<shell::AdapterRecord> adapters = {adapter(0, hardware), adapter(1, hardware)};
    DisplaySettingsModel model(screens, adapters, reverse, false);
    // The edit goes straight into the adapter record, and the view is worked out from the record
    // on the next call, so no ok() is needed to see it.
    model.set_leave_black(true);
    EXPECT_TRUE(adapters[0].leave_black);
    EXPECT_FALSE(model.view().mode_enabled);
    model.set_leave_black(false);
    EXPECT_TRUE(model.view().mode_enabled);
    // Disabling hardware with no usable software leaves nothing to show: black, no choice.
    adapters[0].software_usable = false;
    // leave_black was last set to false, so the black reported here follows from the adapter's
    // abilities. Enabling the hardware again brings the usage choice back without reopening the
    // dialog.
    model.set_hardware_disabled(true);
    EXPECT_FALSE(model.view().usage_enabled);
    EXPECT_TRUE(model.view().leave_black);
    model.set_hardware_disabled(false);
    EXPECT_TRUE(model.view().usage_enabled);
}

TEST(DisplaySettings, TheSingleFormShowsTheSaverWhateverWasStoredAndCancelKeepsTheStoredChoice)
{
    bool reverse = false;
    const auto screens = monitors(1);
    std::vector<shell::AdapterRecord> adapters = {adapter(0, hardware)};
    adapters[0].leave_black = true;  // stored when the machine had two monitors
    {
        DisplaySettingsModel model(screens, adapters, reverse, false);
        ASSERT_FALSE(model.tabbed());
        EXPECT_TRUE(model.view().mode_enabled) << "the modes can be chosen";
        // The single form offers no way to undo a black screen, so this call must not reach the
        // record.
        model.set_leave_black(true);  // no such control here
        EXPECT_FALSE(adapters[0].leave_black) << "OK stores the saver";
        // The record held false a moment ago, so the true found below has to come from a copy
        // taken before the model cleared the flag.
        model.cancel();
    }
    EXPECT_TRUE(adapters[0].leave_black) << "Cancel stores nothing";
}

// Entry 0 is "Automatic", so mode i of the adapter is entry i + 1. The last check is about the
// text pattern: the first three %d take width, height and bits per pixel, while %s and a further
// %d stay in the text as they are.
TEST(DisplaySettings, ModesAreListedAfterAutomaticAndTheChoiceIsCopiedIntoTheAdapter)
{
    bool reverse = false;
    const auto screens = monitors(1);
    std::vector<shell::AdapterRecord> adapters = {adapter(0, hardware)};
    // Size and format must both match. The 16-bit mode of the same size is entry 2, so this choice
    // has to select entry 3.
    adapters[0].chosen_width = 800;
    adapters[0].chosen_height = 600;
    adapters[0].chosen_format = gfx::Format::A8R8G8B8;
    DisplaySettingsModel model(screens, adapters, reverse, false);
    DisplayView v = model.view();
    EXPECT_EQ(v.modes,
              (std::vector<std::string>{"Automatic", "640 by 480, 32 bit color", "800 by 600, 16 bit color", "800 by 600, 32 bit color"}));
    EXPECT_EQ(v.selected_mode, 3u);
    // Entry 2 is the adapter's second mode, 800 by 600 in 16 bits.
    model.select_mode(2);
    EXPECT_EQ(adapters[0].chosen_format, gfx::Format::R5G6B5);
    EXPECT_EQ(model.view().selected_mode, 2u);
    // "Automatic" is stored as a width of 0.
    model.select_mode(0);
    EXPECT_EQ(adapters[0].chosen_width, 0u);
    EXPECT_EQ(model.view().selected_mode, 0u);
    model.select_mode(99);  // past the list: ignored
    EXPECT_EQ(adapters[0].chosen_width, 0u);
    // A stored mode the adapter does not offer shows "Automatic".
    adapters[0].chosen_width = 1999;
    EXPECT_EQ(model.view().selected_mode, 0u);
    // Formats from a dialog description are filled, not interpreted.
    EXPECT_EQ(format_mode("%s %d x %d (%d) %d", {640, 480, gfx::Format::X8R8G8B8}), "%s 640 x 480 (32) %d");
}

TEST(DisplaySettings, CancelPutsBackWhatWasThereWhenTheDialogOpenedOkKeepsTheEdits)
{
    const auto screens = monitors(2);
    // The same edits run twice, and `ok` doubles as the expected value: after OK the edited flags
    // are true, after Cancel they are back to false.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool reverse = false;
        std::vector<shell::AdapterRecord> adapters = {adapter(0, hardware), adapter(1, hardware)};
        DisplaySettingsModel model(screens, adapters, reverse, false);
        // The edits below apply to the selected tab, so the first adapter must stay untouched in
        // both runs.
        model.select_tab(1);
        model.set_leave_black(true);
        model.set_hardware_disabled(true);
        model.select_mode(1);
        model.set_reverse_order(true);
        if (ok) {
            model.ok();
        } else {
            model.cancel();
        }
        EXPECT_EQ(adapters[1].leave_black, ok);
        EXPECT_EQ(adapters[1].disable_hardware, ok);
        // Entry 1 is the 640 by 480 mode; 0 is the width the record had before the dialog opened.
        EXPECT_EQ(adapters[1].chosen_width, ok ? 640u : 0u);
        EXPECT_EQ(reverse, ok);
        EXPECT_FALSE(adapters[0].leave_black);
    }
}

}  // namespace
}  // namespace app
