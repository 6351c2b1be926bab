/*
 * Checks how per-monitor settings move between a settings store and the adapter records, using ini
 * files in a temporary folder. Each test builds a Screens value, passes it with the same key to
 * read_screen_settings or write_screen_settings, and then looks at the adapters, the store or the
 * raw file text. The round trip writes with one store and reads with another, so its values have
 * to pass through the file.
 */
#include "saver_fixture.h"

#include "platform/settings_store.h"
#include "shell/screen_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace shell {
namespace {

// The trailing backslash lets a test append "Screen 1" directly to get a monitor's subkey.
constexpr const char* key = "Software\\Quillmark\\Vistaloom Maker\\Screensaver\\";

// Monitor i and adapter i refer to each other by index. Each identifier starts with 0xAB followed
// by i, so two screens never share one here, and two Screens values of the same size have equal
// identifiers.
struct Screens {
    std::vector<SaverMonitor> monitors;
    std::vector<AdapterRecord> adapters;

    explicit Screens(int count)
    {
        for (int i = 0; i < count; ++i) {
            SaverMonitor monitor;
            monitor.adapter_index = i;
            monitors.push_back(std::move(monitor));
            AdapterRecord adapter;
            adapter.monitor_index = i;
            adapter.identifier.device_id = {0xAB, static_cast<std::uint8_t>(i)};
            adapters.push_back(adapter);
        }
    }
};

TEST(ScreenSettings, AForeignAdapterIdKeepsLeaveBlackButIgnoresHardwareAndMode)
{
    fake::TempFolder folder;
    platform::SettingsStore store(folder.path() / "settings.ini");
    const std::string screen = std::string(key) + "Screen 1";
    // Differs from screen 0's identifier in the first byte (0x01 against 0xAB), so the stored
    // values count as another adapter's.
    const std::uint8_t other[16] = {0x01, 0x02, 0x03};
    store.write_binary(screen, "Adapter ID", other);
    store.write_dword(screen, "Leave Black", 1);
    store.write_dword(screen, "Disable Hardware", 1);
    store.write_dword(screen, "Width", 800);
    store.write_dword(screen, "Height", 600);
    store.write_dword(screen, "Format", 22);

    Screens screens(1);
    bool reverse = false;
    read_screen_settings(store, key, screens.monitors, screens.adapters, reverse);
    const AdapterRecord& adapter = screens.adapters[0];
    EXPECT_TRUE(adapter.leave_black);
    EXPECT_FALSE(adapter.disable_hardware);
    EXPECT_EQ(adapter.chosen_width, 0u);

    // With no identifier stored, or with this adapter's, every value is taken.
    for (bool stored : {false, true}) {
        // Each pass has its own file, so the pass without an identifier cannot pick up one stored
        // by the other.
        platform::SettingsStore fresh(folder.path() / (stored ? "b.ini" : "a.ini"));
        if (stored) fresh.write_binary(screen, "Adapter ID", screens.adapters[0].identifier.device_id);
        fresh.write_dword(screen, "Disable Hardware", 1);
        fresh.write_dword(screen, "Width", 800);
        Screens again(1);
        read_screen_settings(fresh, key, again.monitors, again.adapters, reverse);
        EXPECT_TRUE(again.adapters[0].disable_hardware);
        EXPECT_EQ(again.adapters[0].chosen_width, 800u);
    }
}

TEST(ScreenSettings, WrittenSettingsReadBackAndUseTheExactNames)
{
    fake::TempFolder folder;
    const auto file = folder.path() / "settings.ini";
    Screens screens(2);
    screens.adapters[1].leave_black = true;
    screens.adapters[0].chosen_width = 1024;
    screens.adapters[0].chosen_height = 768;
    screens.adapters[0].chosen_format = gfx::Format::X8R8G8B8;
    {
        // The inner scope destroys the writing store before the file is opened again.
        platform::SettingsStore store(file);
        ASSERT_TRUE(write_screen_settings(store, key, screens.monitors, screens.adapters, true));
    }
    platform::SettingsStore store(file);
    // Fresh records with the same identifiers: the mode is accepted, and whatever differs from the
    // defaults was read.
    Screens read(2);
    bool reverse = false;
    read_screen_settings(store, key, read.monitors, read.adapters, reverse);
    EXPECT_TRUE(reverse);
    EXPECT_TRUE(read.adapters[1].leave_black);
    EXPECT_EQ(read.adapters[0].chosen_width, 1024u);
    EXPECT_EQ(read.adapters[0].chosen_format, gfx::Format::X8R8G8B8);

    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quillmark\\Vistaloom Maker\\Screensaver]"), std::string::npos);
    EXPECT_NE(text.find("AllScreensSame=dword:00000001"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quillmark\\Vistaloom Maker\\Screensaver\\Screen 2]"), std::string::npos);
    EXPECT_NE(text.find("Leave Black=dword:00000001"), std::string::npos);
    // Adapter 1's identifier, so this entry belongs to "Screen 2"; the one for adapter 0 starts
    // ab,00.
    EXPECT_NE(text.find("Adapter ID=hex:ab,01,00"), std::string::npos);
}

TEST(ScreenSettings, MonitorsWithoutAnAdapterAreNeitherReadNorWritten)
{
    fake::TempFolder folder;
    const auto file = folder.path() / "settings.ini";
    Screens screens(2);
    // An index of -1 means no adapter. The second monitor still keeps the name "Screen 2", because
    // skipping a monitor does not renumber the rest.
    screens.monitors[0].adapter_index = -1;
    platform::SettingsStore store(file);
    write_screen_settings(store, key, screens.monitors, screens.adapters, false);
    EXPECT_FALSE(store.has_key(std::string(key) + "Screen 1"));
    EXPECT_TRUE(store.has_key(std::string(key) + "Screen 2"));
}

}  // namespace
}  // namespace shell
