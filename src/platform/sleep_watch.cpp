/*
 * Turns logind's PrepareForSleep signal into a flag that the caller polls. Both constructors go
 * through connect(), which hands GIO the address of pending_ as the callback's data. GIO queues
 * the callback on the main context, so a signal reaches pending_ when that context is iterated, as
 * take_suspend() does before it reads and clears the flag.
 */
#include "platform/sleep_watch.h"

#include <gio/gio.h>

namespace platform {

namespace {

extern "C" void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                                     gpointer user_data)
{
    gboolean starting = FALSE;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &starting);
    // The false that logind sends on waking is ignored, so a suspend not yet taken stays pending.
    if (starting) *static_cast<bool*>(user_data) = true;
}

}  // namespace

SleepWatch::SleepWatch()
{
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (address == nullptr) return;
    connect(address, "org.freedesktop.login1");
    g_free(address);
}

SleepWatch::SleepWatch(const std::string& address, const std::string& sender)
{
    connect(address, sender.empty() ? nullptr : sender.c_str());
}

void SleepWatch::connect(const std::string& address, const char* sender)
{
    const auto flags =
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    bus_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    if (bus_ == nullptr) return;
    subscription_ =
        g_dbus_connection_signal_subscribe(bus_, sender, "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep, &pending_, nullptr);
}

SleepWatch::~SleepWatch()
{
    if (bus_ == nullptr) return;
    // The subscription holds a pointer to pending_, so it has to end before this object does.
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
    // Let GIO finish the callbacks it queued for the closed connection.
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

bool SleepWatch::take_suspend()
{
    if (bus_ == nullptr) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {}
    // Several announcements dispatched by the loop above give a single true.
    const bool suspend = pending_;
    pending_ = false;
    return suspend;
}

}  // namespace platform
