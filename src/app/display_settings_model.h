// app/display_settings_model.h: DisplaySettingsModel, the rules of the display-settings dialog.
//
// For each monitor: whether the saver shows there or the monitor stays black, whether
// hardware rendering may be used, and the display mode ("Automatic" or one of the adapter's
// modes); with two or more adapters also "Show images in reverse order". With fewer than two
// adapters (or when the saver uses one screen only) the dialog has no tabs and shows one
// monitor; otherwise one tab per monitor. The model edits the shell's adapter records in
// place, as the user clicks, and keeps a copy of them from the moment it opened: Cancel puts
// the copy back, OK keeps the edits. Nothing is stored here; the settings dialog's OK does that.
//
// Texts: the rendering line and the Help text are string-table ids (2200..2212); the tab,
// "Automatic" and mode texts are formats the view takes from its dialog description.
//
// No toolkit here: the GTK view (app/dialog_views.h) only mirrors view(). Threading: main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/adapter_record.h"
#include "shell/saver_monitor.h"

namespace app {

// The texts a dialog description carries for the model's lists.
struct DisplayTexts {
    std::string tab_format = "Monitor %d";
    std::string automatic = "Automatic";
    std::string mode_format = "%d by %d, %d bit color";
};

// What the controls show for the current monitor.
struct DisplayView {
    std::string adapter_name;
    std::uint32_t rendering_text = 0;  // string id 2210, 2211 or 2212
    bool hardware_enabled = false;     // "Disable hardware 3D rendering" can be changed
    bool hardware_disabled = false;    // ... and is checked
    bool usage_enabled = false;        // the two monitor-usage choices can be changed
    bool leave_black = false;          // "Display nothing on this monitor" is chosen
    bool mode_enabled = false;         // the display-mode controls
    std::vector<std::string> modes;    // "Automatic" first; empty without an adapter
    std::size_t selected_mode = 0;     // index into modes
};

class DisplaySettingsModel {
public:
    // `adapters` and `reverse_order` are edited in place; they must outlive the model.
    DisplaySettingsModel(const std::vector<shell::SaverMonitor>& monitors, std::vector<shell::AdapterRecord>& adapters, bool& reverse_order,
                         bool one_screen_only, DisplayTexts texts = {});

    // The dialog with a tab per monitor (and the reverse-order check box), or the single one.
    [[nodiscard]] bool tabbed() const { return tabbed_; }
    [[nodiscard]] std::vector<std::string> tab_titles() const;
    [[nodiscard]] std::size_t current_tab() const { return tab_; }
    void select_tab(std::size_t tab);

    [[nodiscard]] DisplayView view() const;
    [[nodiscard]] bool reverse_order() const { return reverse_order_; }
    // The string id of the Help text for the current monitor (2200..2209) and its caption.
    [[nodiscard]] std::uint32_t help_text() const;
    [[nodiscard]] std::string help_caption() const;

    void set_hardware_disabled(bool disabled);
    void set_leave_black(bool leave_black);
    void select_mode(std::size_t entry);  // index into view().modes
    void set_reverse_order(bool reverse);

    void ok() {}  // the edits stay in the records
    void cancel();

private:
    [[nodiscard]] std::size_t monitor_index() const;
    [[nodiscard]] shell::AdapterRecord* adapter() const;
    [[nodiscard]] const shell::DeviceKind* mode_kind() const;

    const std::vector<shell::SaverMonitor>& monitors_;
    std::vector<shell::AdapterRecord>& adapters_;
    bool& reverse_order_;
    bool one_screen_only_;
    DisplayTexts texts_;
    bool tabbed_;
    std::size_t tab_ = 0;
    std::vector<shell::AdapterRecord> saved_adapters_;
    bool saved_reverse_order_;
};

// "%d by %d, %d bit color" with a mode's width, height and 32 (8-bit-per-channel formats) or 16.
[[nodiscard]] std::string format_mode(const std::string& format, const shell::ModeEntry& mode);

}  // namespace app
