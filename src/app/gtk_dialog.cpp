/*
 * Builds one dialog from a GtkBuilder description and runs it modally. The constructor stops at
 * the first failure and leaves dialog_ null with a message in error_, so callers check ok() before
 * run(). Views then fetch controls by name, attach responses to buttons, and get the chosen
 * response back from run(). The object must outlive the widgets it hands out, because its
 * destructor destroys the window.
 */
#include "app/gtk_dialog.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/resources.h"

namespace app {

GtkDialogResource::GtkDialogResource(std::uint32_t id)
{
    const auto bytes = platform::program_resources().find("DIALOG", id);
    if (bytes.empty()) {
        error_ = "the program has no dialog " + std::to_string(id);
        return;
    }
    builder_ = gtk_builder_new();
    GError* error = nullptr;
    if (gtk_builder_add_from_string(builder_, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &error) == 0) {
        error_ = "dialog " + std::to_string(id) + ": " + (error != nullptr ? error->message : "does not build");
        if (error != nullptr) g_error_free(error);
        return;
    }
    GObject* dialog = gtk_builder_get_object(builder_, "dialog");
    // The description must name its top-level object "dialog", and that object must be a
    // GtkDialog, since run() and the click handler cast to it.
    if (dialog == nullptr || !GTK_IS_DIALOG(dialog)) {
        error_ = "dialog " + std::to_string(id) + " has no dialog window";
        return;
    }
    dialog_ = GTK_WIDGET(dialog);
}

GtkDialogResource::~GtkDialogResource()
{
    // GTK itself holds a reference to a top-level window, so releasing the builder alone would
    // leave the dialog alive.
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    if (builder_ != nullptr) g_object_unref(builder_);
}

GtkWidget* GtkDialogResource::widget(const char* name) const
{
    GObject* object = builder_ != nullptr ? gtk_builder_get_object(builder_, name) : nullptr;
    // A name that belongs to an object other than a widget, such as a list store, also gives null.
    return object != nullptr && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

std::string GtkDialogResource::text(const char* name, const std::string& fallback) const
{
    GtkWidget* label = widget(name);
    return label != nullptr && GTK_IS_LABEL(label) ? gtk_label_get_label(GTK_LABEL(label)) : fallback;
}

void GtkDialogResource::respond_on_click(const char* button, int response)
{
    GtkWidget* widget = this->widget(button);
    if (widget == nullptr || !GTK_IS_BUTTON(widget)) return;
    // The response travels on the button because the handler's one user-data pointer already
    // carries the dialog.
    g_object_set_data(G_OBJECT(widget), "vistaloom-response", GINT_TO_POINTER(response));
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer dialog) {
                         gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "vistaloom-response")));
                     }),
                     dialog_);
}

int GtkDialogResource::run(GtkWindow* parent, std::uint64_t foreign_parent)
{
    if (parent != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog_), parent);
    }
#ifdef GDK_WINDOWING_X11
    else if (foreign_parent != 0) {
        // The control panel's window belongs to another program: keep above it through X11.
        gtk_widget_realize(dialog_);
        // The dialog was realized first because it has no GdkWindow before that, and the hint is
        // set on that window.
        GdkDisplay* display = gtk_widget_get_display(dialog_);
        if (GDK_IS_X11_DISPLAY(display)) {
            GdkWindow* host = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(foreign_parent));
            // Null means that the X11 window no longer exists; the dialog then opens without a
            // parent.
            if (host != nullptr) {
                gdk_window_set_transient_for(gtk_widget_get_window(dialog_), host);
                g_object_unref(host);
            }
        }
    }
#endif
    gtk_widget_show(dialog_);
    // Blocks in a nested main loop. The window survives the response, so controls can still be
    // read until the destructor runs.
    return gtk_dialog_run(GTK_DIALOG(dialog_));
}

}  // namespace app
