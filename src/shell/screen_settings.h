// shell/screen_settings.h: the per-screen choices in the settings store.
//
// Layout under the saver's key: "AllScreensSame" (the reverse-order choice), and for every
// monitor that has an adapter a key "Screen N" (N = monitor index + 1) with "Leave Black",
// "Disable Hardware", "Width", "Height", "Format" (32-bit values) and "Adapter ID" (the
// adapter's 16-byte device identifier). When a screen's stored "Adapter ID" belongs to another
// adapter, only "Leave Black" is taken: the hardware choice and the mode were made for
// different hardware. Missing values leave the records as they are.
//
// Threading: main thread only.
#pragma once

#include "platform/settings_store.h"
#include "shell/adapter_record.h"
#include "shell/saver_monitor.h"

#include <string_view>
#include <vector>

namespace shell {

void read_screen_settings(const platform::SettingsStore& store, std::string_view key, const std::vector<SaverMonitor>& monitors,
                          std::vector<AdapterRecord>& adapters, bool& reverse_order);

// Writes every screen and the reverse-order choice, then saves the store.
bool write_screen_settings(platform::SettingsStore& store, std::string_view key, const std::vector<SaverMonitor>& monitors,
                           const std::vector<AdapterRecord>& adapters, bool reverse_order);

// Stores the adapter's chosen mode and identifier for one screen (after a fallback to a mode
// that worked), then saves the store.
bool write_screen_mode(platform::SettingsStore& store, std::string_view key, std::size_t monitor_index, const AdapterRecord& adapter);

// "Screen N" for monitor index N - 1.
[[nodiscard]] std::string screen_key_name(std::size_t monitor_index);

}  // namespace shell
