/*
 * Probes adapters, device kinds and display formats and records the combinations the application
 * can use. enumerate_adapters() narrows the formats first, through the system check,
 * find_behaviour() and, when wanted, find_depth_format(), then joins the remaining ones with the
 * adapter's modes. It also fills in the caller's monitor list: monitors and adapters refer to each
 * other by index, so reordering either list afterwards breaks the links.
 */
#include "shell/adapter_enumeration.h"

#include "shell/mode_rules.h"

namespace shell {

std::uint32_t find_behaviour(const gfx::Caps& caps, gfx::Format format, const DevicePreferences& preferences,
                             const AcceptDeviceFn& accept_device)
{
    std::uint32_t found = 0;
    if (caps.hardware_transform_and_lighting) {
        const std::uint32_t tries[] = {behaviour::pure_device | behaviour::hardware_vp, behaviour::hardware_vp, behaviour::mixed_vp};
        for (std::uint32_t b : tries) {
            // The pure variant is not even offered to the application when the caps lack it.
            if ((b & behaviour::pure_device) != 0 && !caps.pure_device) continue;
            if (platform::succeeded(accept_device(caps, b, format))) {
                found = b;
                break;
            }
        }
    }
    // Reached both when the caps have no hardware transform and lighting and when the application
    // refused every hardware try.
    if (found == 0 && platform::succeeded(accept_device(caps, behaviour::software_vp, format))) {
        found = behaviour::software_vp;
    }
    // Added after the choice, so accept_device is not asked about this flag. A result of 0 stays
    // 0, because callers read it as no usable behaviour.
    if (found != 0 && preferences.multithreaded) found |= behaviour::multithreaded;
    return found;
}

gfx::Format find_depth_format(const Direct3D& d3d, std::uint32_t adapter, gfx::DeviceKind type, gfx::Format format,
                              const DevicePreferences& preferences)
{
    // The minimum bit counts steer the choice, and the callback tells which depth formats this
    // adapter accepts with the given format.
    return choose_depth_format(preferences.min_depth_bits, preferences.min_stencil_bits,
                               [&](gfx::Format depth) { return d3d.check_depth_stencil(adapter, type, format, format, depth); });
}

std::vector<AdapterRecord> enumerate_adapters(const Direct3D& d3d, std::vector<SaverMonitor>& monitors,
                                              const DevicePreferences& preferences, const AcceptDeviceFn& accept_device)
{
    std::vector<AdapterRecord> adapters;
    const std::uint32_t count = d3d.adapter_count();
    for (std::uint32_t a = 0; a < count; ++a) {
        AdapterRecord record;
        record.identifier = d3d.adapter_identifier(a);
        record.desktop_mode = d3d.adapter_display_mode(a);

        const std::uint32_t handle = d3d.adapter_monitor(a);
        // A handle of 0 matches no monitor and leaves monitor_index at -1. The first monitor with
        // the handle wins.
        for (std::size_t m = 0; handle != 0 && m < monitors.size(); ++m) {
            if (monitors[m].handle == handle) {
                record.monitor_index = static_cast<std::int32_t>(m);
                monitors[m].adapter_index = static_cast<std::int32_t>(a);
                break;
            }
        }

        const ListedModes listed = list_modes(record.desktop_mode.format, d3d.adapter_modes(a));

        std::vector<gfx::DeviceKind> types = {gfx::DeviceKind::Hardware, gfx::DeviceKind::Software};
        if (preferences.allow_reference) types.push_back(gfx::DeviceKind::Reference);
        for (gfx::DeviceKind type : types) {
            const auto caps = d3d.device_caps(a, type);
            if (!caps) continue;
            DeviceKind kind;
            kind.device_type = type;
            kind.caps = *caps;
            kind.name = kind_name(type);

            struct UsableFormat {
                gfx::Format format;
                std::uint32_t behaviour;
                gfx::Format depth;
            };
            std::vector<UsableFormat> usable;
            for (gfx::Format f : listed.formats) {
                if (!d3d.check_device_type(a, type, f, f, false)) continue;
                // Present means that the system accepts some format for this kind, even if the
                // application refuses it below; usable is set later and needs at least one
                // recorded mode.
                if (type == gfx::DeviceKind::Hardware) record.hardware_present = true;
                if (type == gfx::DeviceKind::Software) record.software_present = true;
                const std::uint32_t b = find_behaviour(*caps, f, preferences, accept_device);
                if (b == 0) continue;
                gfx::Format depth = gfx::Format::Unknown;
                if (preferences.use_depth_buffer) {
                    depth = find_depth_format(d3d, a, type, f, preferences);
                    // With a depth buffer wanted, a format without a matching depth format is
                    // dropped; otherwise Unknown is stored and the format stays.
                    if (depth == gfx::Format::Unknown) continue;
                }
                usable.push_back({f, b, depth});
            }
            // Modes form the outer loop so that kind.modes keeps the order of listed.modes. Once
            // max_modes entries are stored, the remaining modes are passed over.
            for (const platform::DisplayMode& mode : listed.modes) {
                for (const UsableFormat& u : usable) {
                    if (u.format != mode.format || kind.modes.size() >= DeviceKind::max_modes) continue;
                    kind.modes.push_back({mode.width, mode.height, mode.format, u.behaviour, u.depth});
                }
            }
            // A window shares the desktop's format, so the kind can run windowed only if that
            // format passed the checks above.
            for (const UsableFormat& u : usable) {
                if (u.format == record.desktop_mode.format) kind.windowed_capable = true;
            }
            // This also drops a kind that was just marked as able to run windowed, if no listed
            // mode uses its formats.
            if (kind.modes.empty()) continue;
            if (type == gfx::DeviceKind::Hardware) record.hardware_usable = true;
            if (type == gfx::DeviceKind::Software) record.software_usable = true;
            record.kinds.push_back(std::move(kind));
        }
        // Added even when no kind was usable, so that a record's position equals the adapter
        // number stored in the monitor's adapter_index.
        adapters.push_back(std::move(record));
    }
    return adapters;
}

}  // namespace shell
