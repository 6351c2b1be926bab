/*
 * Runs the saver's GTK dialogs and ties their controls to models that hold the user's choices.
 * show_settings_dialog is the way in: it starts GTK and runs the settings window, whose buttons
 * open the display and sound dialogs over it. Each dialog takes the same path: load its resource,
 * fill the controls from a model, connect the signals, block in run(), then commit on OK or drop
 * the changes on any other response. Signal handlers get raw pointers to models, views and records
 * on the stack of the function that runs the dialog, so these must stay alive as long as the
 * controls can emit signals.
 */
#include "app/dialog_views.h"

#include <gtk/gtk.h>

#include "app/display_settings_model.h"
#include "app/gtk_dialog.h"
#include "app/sound_dialog_model.h"
#include "core/diagnostics.h"
#include "platform/resources.h"
#include "platform/uri_launcher.h"
#include "core/resource_ids.h"

// Index
//   1. Sound dialog
//   2. Display-settings dialog
//   3. Settings dialog

namespace app {

namespace {

std::string string_resource(std::uint32_t id) { return platform::program_resources().string(id); }

// ---- 1. Sound dialog ----------------------------------------------------------------------

void run_sound_dialog(GtkWindow* owner, SettingsDialogModel& settings)
{
    GtkDialogResource ui(core::resource_ids::sound_dialog);
    // A dialog that cannot be loaded is only reported; the settings window underneath carries on.
    if (!ui.ok()) {
        core::report_media_problem("sound settings", ui.error());
        return;
    }
    // Changes gather in this local model and reach the settings only through
    // store_sound_settings() after OK, so Cancel needs no undo.
    SoundDialogModel model(settings.sound_settings());
    GtkWidget* scale = ui.widget("volume");
    GtkWidget* mute = ui.widget("mute");
    if (scale != nullptr) {
        GtkRange* range = GTK_RANGE(scale);
        gtk_range_set_range(range, SoundDialogModel::slider_min, SoundDialogModel::slider_max);
        // Marks go on both sides of the scale, starting at slider_min; slider_max gets one only
        // when the span is a multiple of tick_frequency.
        for (int tick = SoundDialogModel::slider_min; tick <= SoundDialogModel::slider_max; tick += SoundDialogModel::tick_frequency) {
            gtk_scale_add_mark(GTK_SCALE(scale), tick, GTK_POS_LEFT, nullptr);
            gtk_scale_add_mark(GTK_SCALE(scale), tick, GTK_POS_RIGHT, nullptr);
        }
        // The range has to be set first, because GtkRange clamps a value to its current range. The
        // handler is connected afterwards, so this initial value is not reported back to the
        // model.
        gtk_range_set_value(range, model.slider_position());
        g_signal_connect(
            scale, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer m) {
                // The scale's value is a double; adding 0.5 before the truncating cast rounds
                // positions of zero and above to the nearest step: 49.4 becomes 49.9 and gives 49,
                // 49.6 becomes 50.1 and gives 50.
                static_cast<SoundDialogModel*>(m)->set_slider_position(static_cast<std::int32_t>(gtk_range_get_value(r) + 0.5));
            }),
            &model);
        gtk_widget_grab_focus(scale);
    }
    if (mute != nullptr) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mute), model.muted());
        g_signal_connect(mute, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer m) {
                             static_cast<SoundDialogModel*>(m)->set_muted(gtk_toggle_button_get_active(b) != FALSE);
                         }),
                         &model);
    }
    ui.respond_on_click("ok_button", GTK_RESPONSE_OK);
    ui.respond_on_click("cancel_button", GTK_RESPONSE_CANCEL);
    // The store is attempted only after OK, as && stops at any other response; a false result from
    // it means the write failed.
    if (ui.run(owner) == GTK_RESPONSE_OK && !settings.store_sound_settings(model.result())) {
        core::report_media_problem("sound settings", "the settings file cannot be written");
    }
}

// ---- 2. Display-settings dialog ----------------------------------------------------------

class DisplayDialogView {
public:
    // Keeps references only: ui and model must outlive the view.
    DisplayDialogView(GtkDialogResource& ui, DisplaySettingsModel& model) : ui_(ui), model_(model) {}

    // Call once, before the dialog runs: a second call would connect every handler again. The
    // handlers are in place before the closing refresh(), which relies on refreshing_ to keep them
    // quiet.
    void build()
    {
        GtkWidget* tabs = ui_.widget("tabs");
        if (model_.tabbed()) {
            for (const std::string& title : model_.tab_titles()) {
                GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
                // The pages are empty boxes that serve only as tabs; one shared set of controls is
                // refilled for the chosen monitor. Each page must be shown, since GtkNotebook does
                // not switch to a hidden child.
                gtk_widget_show(page);
                gtk_notebook_append_page(GTK_NOTEBOOK(tabs), page, gtk_label_new(title.c_str()));
            }
            // Connected after the pages are added, so a switch caused by appending them does not
            // reach the model. The page number goes to select_tab() unchanged, so pages must stay
            // in the order of tab_titles().
            g_signal_connect(tabs, "switch-page", G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint page, gpointer v) {
                                 auto* view = static_cast<DisplayDialogView*>(v);
                                 view->model_.select_tab(page);
                                 view->refresh();
                             }),
                             this);
            if (GtkWidget* reverse = ui_.widget("reverse")) {
                // Set here and not in refresh(): the reverse order belongs to all monitors
                // together and does not change with the tab.
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(reverse), model_.reverse_order());
                connect_toggle(reverse, [](DisplaySettingsModel& m, bool on) { m.set_reverse_order(on); });
            }
        } else {
            // The single-adapter form: no tabs, usage or dual-monitor groups, and its own texts.
            for (const char* name : {"tabs", "usage_group", "dual_group"}) {
                if (GtkWidget* w = ui_.widget(name)) gtk_widget_hide(w);
            }
            set_frame_label("adapter_group", ui_.text("single_adapter_title", "Video Adapter"));
            set_frame_label("mode_group", ui_.text("single_mode_title", "Display Mode"));
            if (GtkWidget* hardware = ui_.widget("hardware")) {
                gtk_button_set_label(GTK_BUTTON(hardware), ui_.text("single_hardware_text", "_Disable hardware 3D rendering").c_str());
            }
        }
        if (GtkWidget* hardware = ui_.widget("hardware")) {
            connect_toggle(hardware, [](DisplaySettingsModel& m, bool on) { m.set_hardware_disabled(on); });
        }
        // Only this button of the pair has a handler, so choosing show_saver reaches the model
        // only by turning this one off.
        if (GtkWidget* nothing = ui_.widget("show_nothing")) {
            connect_toggle(nothing, [](DisplaySettingsModel& m, bool on) { m.set_leave_black(on); });
        }
        if (GtkWidget* modes = ui_.widget("modes")) {
            g_signal_connect(modes, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer v) {
                                 auto* view = static_cast<DisplayDialogView*>(v);
                                 const int entry = gtk_combo_box_get_active(box);
                                 // GTK reports -1 when no row is active, as after the list is
                                 // cleared; cast to size_t that would become a huge index.
                                 if (!view->refreshing_ && entry >= 0) view->model_.select_mode(static_cast<std::size_t>(entry));
                             }),
                             this);
        }
        if (GtkWidget* help = ui_.widget("help_button")) {
            g_signal_connect(help, "clicked", G_CALLBACK(+[](GtkButton*, gpointer v) { static_cast<DisplayDialogView*>(v)->show_help(); }),
                             this);
        }
        refresh();
    }

    // Shows the model's view of the current monitor.
    void refresh()
    {
        // GTK emits "toggled" and "changed" from inside the setters below. Without the flag the
        // handlers would write half-filled controls back to the model, and a toggle would call
        // refresh() again from within itself.
        refreshing_ = true;
        const DisplayView v = model_.view();
        if (GtkWidget* w = ui_.widget("adapter_name")) gtk_label_set_text(GTK_LABEL(w), v.adapter_name.c_str());
        if (GtkWidget* w = ui_.widget("rendering")) gtk_label_set_text(GTK_LABEL(w), string_resource(v.rendering_text).c_str());
        if (GtkWidget* w = ui_.widget("hardware")) {
            gtk_widget_set_sensitive(w, v.hardware_enabled);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), v.hardware_disabled);
        }
        for (const char* name : {"usage_group", "show_saver", "show_nothing"}) {
            if (GtkWidget* w = ui_.widget(name)) gtk_widget_set_sensitive(w, v.usage_enabled);
        }
        // Switches the chosen button on but never the other off; the two must be grouped for that.
        if (GtkWidget* w = ui_.widget(v.leave_black ? "show_nothing" : "show_saver")) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
        }
        for (const char* name : {"mode_group", "mode_label", "modes", "mode_note"}) {
            if (GtkWidget* w = ui_.widget(name)) gtk_widget_set_sensitive(w, v.mode_enabled);
        }
        if (GtkWidget* w = ui_.widget("modes")) {
            GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(w);
            // Row i always shows v.modes[i], and the "changed" handler passes the row number to
            // select_mode(), so the rows must not be sorted or filtered here. With no modes the
            // box is left without a selection.
            gtk_combo_box_text_remove_all(box);
            for (const std::string& mode : v.modes) gtk_combo_box_text_append_text(box, mode.c_str());
            if (!v.modes.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(box), static_cast<gint>(v.selected_mode));
        }
        // An early return added above this line would leave the flag set, and the toggles and mode
        // list would then ignore the user.
        refreshing_ = false;
    }

private:
    using Toggle = void (*)(DisplaySettingsModel&, bool);

    // One handler serves all toggles: the function for each button is stored on the button itself
    // and looked up when it is toggled. It must be a plain function, so lambdas passed here cannot
    // capture. A button holds one such function; connecting it twice would replace the first and
    // run the second twice.
    void connect_toggle(GtkWidget* button, Toggle apply)
    {
        g_object_set_data(G_OBJECT(button), "vistaloom-toggle", reinterpret_cast<gpointer>(apply));
        g_signal_connect(button, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer v) {
                             auto* view = static_cast<DisplayDialogView*>(v);
                             if (view->refreshing_) return;
                             auto toggle = reinterpret_cast<Toggle>(g_object_get_data(G_OBJECT(b), "vistaloom-toggle"));
                             toggle(view->model_, gtk_toggle_button_get_active(b) != FALSE);
                             // A toggle may change what the model enables or selects elsewhere, so
                             // all controls are filled again.
                             view->refresh();
                         }),
                         this);
    }

    void set_frame_label(const char* frame, const std::string& label)
    {
        if (GtkWidget* w = ui_.widget(frame)) gtk_frame_set_label(GTK_FRAME(w), label.c_str());
    }

    void show_help()
    {
        // The text goes through "%s" so that a percent sign in it is not taken as a format.
        // gtk_dialog_run() blocks until the box is answered but does not destroy it.
        GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(ui_.dialog()), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                                string_resource(model_.help_text()).c_str());
        gtk_window_set_title(GTK_WINDOW(box), model_.help_caption().c_str());
        gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
    }

    GtkDialogResource& ui_;
    DisplaySettingsModel& model_;
    bool refreshing_ = false;  // the view is being filled: control signals are not user changes
};

// The context's monitors, adapters and reverse_order are dereferenced unchecked, so they must not
// be null. Closing the window counts as Cancel, and the model hears exactly one of ok() and
// cancel().
void run_display_dialog(GtkWindow* owner, const SettingsDialogContext& context)
{
    GtkDialogResource ui(core::resource_ids::display_dialog);
    if (!ui.ok()) {
        core::report_media_problem("display settings", ui.error());
        return;
    }
    // The texts must be complete before the model is built, as it receives them in its
    // constructor.
    DisplayTexts texts;
    texts.tab_format = ui.text("tab_format", texts.tab_format);
    texts.automatic = ui.text("automatic", texts.automatic);
    texts.mode_format = ui.text("mode_format", texts.mode_format);
    DisplaySettingsModel model(*context.monitors, *context.adapters, *context.reverse_order, context.one_screen_only, texts);
    DisplayDialogView view(ui, model);
    view.build();
    ui.respond_on_click("ok_button", GTK_RESPONSE_OK);
    ui.respond_on_click("cancel_button", GTK_RESPONSE_CANCEL);
    if (ui.run(owner) == GTK_RESPONSE_OK) {
        model.ok();
    } else {
        model.cancel();
    }
}

}  // namespace

// ---- 3. Settings dialog -------------------------------------------------------------------

DialogOutcome show_settings_dialog(const SettingsDialogContext& context, std::string* why)
{
    // Unlike gtk_init(), this returns FALSE when the display cannot be opened instead of ending
    // the process, so the caller can react. It must precede any widget.
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        if (why != nullptr) *why = "GTK cannot open the display";
        return DialogOutcome::NoDisplay;
    }
    GtkDialogResource ui(core::resource_ids::settings_dialog);
    // A resource that fails to load also gives NoDisplay; only *why tells the two cases apart.
    if (!ui.ok()) {
        if (why != nullptr) *why = ui.error();
        return DialogOutcome::NoDisplay;
    }
    SettingsDialogModel& model = *context.model;
    gtk_window_set_title(GTK_WINDOW(ui.dialog()), context.title.c_str());
    if (GtkWidget* position = ui.widget("picture_position")) {
        // The row number is the picture position itself, so the rows must follow app_settings.h: 0
        // stretch, 1 fit, 2 fill.
        gtk_combo_box_set_active(GTK_COMBO_BOX(position), model.picture_position());
        g_signal_connect(position, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer m) {
                             static_cast<SettingsDialogModel*>(m)->set_picture_position(gtk_combo_box_get_active(box));
                         }),
                         &model);
        gtk_widget_grab_focus(position);
    }
    // A GTK signal carries one user pointer, while the button handlers need both the window and
    // the context. This local record bundles them and lasts through the blocking run() below.
    struct Owner {
        GtkWindow* window;
        const SettingsDialogContext* context;
    } owner{GTK_WINDOW(ui.dialog()), &context};
    if (GtkWidget* display = ui.widget("display_button")) {
        g_signal_connect(display, "clicked", G_CALLBACK(+[](GtkButton*, gpointer o) {
                             const auto* self = static_cast<Owner*>(o);
                             run_display_dialog(self->window, *self->context);
                         }),
                         &owner);
    }
    if (GtkWidget* sound = ui.widget("sound_button")) {
        g_signal_connect(sound, "clicked", G_CALLBACK(+[](GtkButton*, gpointer o) {
                             const auto* self = static_cast<Owner*>(o);
                             run_sound_dialog(self->window, *self->context->model);
                         }),
                         &owner);
    }
    if (GtkWidget* website = ui.widget("website_button")) {
        g_signal_connect(website, "clicked", G_CALLBACK(+[](GtkButton*, gpointer o) {
                             const auto* self = static_cast<Owner*>(o);
                             std::string reason;
                             if (!platform::open_uri(SettingsDialogModel::website_address(self->context->website), &reason)) {
                                 core::report_media_problem("web site", reason);
                             }
                         }),
                         &owner);
    }
    ui.respond_on_click("ok_button", GTK_RESPONSE_OK);
    ui.respond_on_click("cancel_button", GTK_RESPONSE_CANCEL);
    // This outermost dialog has no GTK owner, so it passes nullptr and hands over the context's
    // parent_window instead.
    if (ui.run(nullptr, context.parent_window) == GTK_RESPONSE_OK) {
        // Ok means that the user confirmed, not that the values were saved: a failed write is
        // reported here and the outcome stays the same.
        if (!model.ok()) core::report_media_problem("settings", "the settings file cannot be written");
        return DialogOutcome::Ok;
    }
    model.cancel();
    return DialogOutcome::Cancel;
}

}  // namespace app
