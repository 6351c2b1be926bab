/*
 * Carries the per-screen choices between the settings store and the adapter records. Both
 * directions walk the monitors by index and reach a record through the monitor's adapter index, so
 * monitors must be matched to adapters beforehand. The index in the monitor list also names the
 * key, so the list's order decides which screen's values are used.
 */
#include "shell/screen_settings.h"

#include <algorithm>

namespace shell {

namespace {

// Both writers go through here so that a mode is stored together with the identifier of its
// adapter, which reading needs to decide whether the mode still applies.
void write_mode_values(platform::SettingsStore& store, const std::string& screen, const AdapterRecord& adapter)
{
    store.write_dword(screen, "Width", adapter.chosen_width);
    store.write_dword(screen, "Height", adapter.chosen_height);
    store.write_dword(screen, "Format", static_cast<std::uint32_t>(adapter.chosen_format));
    store.write_binary(screen, "Adapter ID", adapter.identifier.device_id);
}

}  // namespace

std::string screen_key_name(std::size_t monitor_index) { return "Screen " + std::to_string(monitor_index + 1); }

void read_screen_settings(const platform::SettingsStore& store, std::string_view key, const std::vector<SaverMonitor>& monitors,
                          std::vector<AdapterRecord>& adapters, bool& reverse_order)
{
    if (const auto value = store.read_dword(key, "AllScreensSame")) reverse_order = *value != 0;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const std::int32_t a = monitors[m].adapter_index;
        // Skips unmatched monitors (-1) and indices past the list, so the access below stays in
        // range. Monitors sharing an index share one record, and the later screen's stored values
        // win.
        if (a < 0 || static_cast<std::size_t>(a) >= adapters.size()) continue;
        AdapterRecord& adapter = adapters[static_cast<std::size_t>(a)];
        const std::string screen = platform::join_key(key, screen_key_name(m));

        // Stays all zero when the value is missing or has another size, which the comparison below
        // accepts as "no adapter recorded".
        DeviceGuid stored{};
        if (const auto bytes = store.read_binary(screen, "Adapter ID"); bytes && bytes->size() == stored.size()) {
            std::copy(bytes->begin(), bytes->end(), stored.begin());
        }
        // Must stay ahead of the adapter check: this choice belongs to the screen, whatever
        // hardware drives it.
        if (const auto value = store.read_dword(screen, "Leave Black")) adapter.leave_black = *value != 0;

        const bool same_adapter = stored == adapter.identifier.device_id || stored == DeviceGuid{};
        if (!same_adapter) continue;
        if (const auto value = store.read_dword(screen, "Disable Hardware")) adapter.disable_hardware = *value != 0;
        // Each value is taken on its own, so a stored width without a height changes only the
        // width.
        if (const auto value = store.read_dword(screen, "Width")) adapter.chosen_width = *value;
        if (const auto value = store.read_dword(screen, "Height")) adapter.chosen_height = *value;
        if (const auto value = store.read_dword(screen, "Format")) {
            adapter.chosen_format = static_cast<gfx::Format>(*value);
        }
    }
}

bool write_screen_settings(platform::SettingsStore& store, std::string_view key, const std::vector<SaverMonitor>& monitors,
                           const std::vector<AdapterRecord>& adapters, bool reverse_order)
{
    store.write_dword(key, "AllScreensSame", reverse_order ? 1u : 0u);
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const std::int32_t a = monitors[m].adapter_index;
        if (a < 0 || static_cast<std::size_t>(a) >= adapters.size()) continue;
        const AdapterRecord& adapter = adapters[static_cast<std::size_t>(a)];
        const std::string screen = platform::join_key(key, screen_key_name(m));
        store.write_dword(screen, "Leave Black", adapter.leave_black ? 1u : 0u);
        store.write_dword(screen, "Disable Hardware", adapter.disable_hardware ? 1u : 0u);
        write_mode_values(store, screen, adapter);
    }
    return store.save();
}

// Leaves the screen's "Leave Black" and "Disable Hardware" values untouched, unlike the full
// write.
bool write_screen_mode(platform::SettingsStore& store, std::string_view key, std::size_t monitor_index, const AdapterRecord& adapter)
{
    const std::string screen = platform::join_key(key, screen_key_name(monitor_index));
    store.create_key(screen);
    write_mode_values(store, screen, adapter);
    return store.save();
}

}  // namespace shell
