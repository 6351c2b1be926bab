// app/gtk_dialog.h: GtkDialogResource, one dialog built from a dialog description.
//
// Owns the GtkBuilder (and so every object it made) and destroys the dialog window with it.
// widget() looks a named object up and fails loudly in the log only; a view treats a missing
// control as one it need not fill. run() shows the dialog modally, above `parent` (a GTK
// window, or a foreign X11 window id) and returns the response.
//
// Depends on GTK3. Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GtkBuilder GtkBuilder;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace app {

class GtkDialogResource {
public:
    // The description "DIALOG"/`id` of the program's resources; ok() is false when it is
    // missing or does not build (then `error()` says why).
    explicit GtkDialogResource(std::uint32_t id);
    ~GtkDialogResource();
    GtkDialogResource(const GtkDialogResource&) = delete;
    GtkDialogResource& operator=(const GtkDialogResource&) = delete;

    [[nodiscard]] bool ok() const { return dialog_ != nullptr; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] GtkWidget* dialog() const { return dialog_; }
    [[nodiscard]] GtkWidget* widget(const char* name) const;
    // A hidden label's text (the formats of generated texts); `fallback` when absent.
    [[nodiscard]] std::string text(const char* name, const std::string& fallback) const;

    // Makes the named button close the dialog with `response`.
    void respond_on_click(const char* button, int response);

    // Shows the dialog modally until a response; above `parent` or, failing that, the X11
    // window `foreign_parent`.
    int run(GtkWindow* parent, std::uint64_t foreign_parent = 0);

private:
    GtkBuilder* builder_ = nullptr;
    GtkWidget* dialog_ = nullptr;
    std::string error_;
};

}  // namespace app
