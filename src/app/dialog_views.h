// app/dialog_views.h: the GTK3 views of the settings, display-settings and sound dialogs.
//
// Thin: each view builds its dialog from the program's dialog description (a GtkBuilder file
// in the resources: "DIALOG"/106 settings, 201 display settings, 2214 sound), shows what its
// model says, passes every change to the model and closes with OK or Cancel. All rules live in
// the models (app/settings_dialog_model.h, display_settings_model.h, sound_dialog_model.h).
// The dialog is modal; with a parent window id (/c:ID) it is kept above that X11 window.
// Escape and closing the window are Cancel.
//
// Depends on GTK3 (X11 backend for the parent window). Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings_dialog_model.h"
#include "shell/adapter_record.h"
#include "shell/saver_monitor.h"

namespace app {

struct SettingsDialogContext {
    SettingsDialogModel* model = nullptr;
    const std::vector<shell::SaverMonitor>* monitors = nullptr;
    std::vector<shell::AdapterRecord>* adapters = nullptr;
    bool* reverse_order = nullptr;
    bool one_screen_only = false;
    std::string title;                // the caption
    std::string website;              // the product's address, without the query
    std::uint64_t parent_window = 0;  // X11 window id; 0 = none
};

enum class DialogOutcome { Ok, Cancel, NoDisplay };

// Shows the settings dialog until OK or Cancel. NoDisplay when GTK cannot open a display
// (or the dialog description is missing); `why` then says which.
DialogOutcome show_settings_dialog(const SettingsDialogContext& context, std::string* why = nullptr);

}  // namespace app
