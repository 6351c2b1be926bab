/*
 * Reduces an adapter's modes to a sorted list, and picks a device kind, a full-screen mode, the
 * next mode after a failure and a depth format. Results that name a mode or kind are indices into
 * the vectors of the record passed in, so they hold only while those vectors keep their order.
 * Nothing is stored between calls; a caller steps through fallbacks by passing next_mode's answer
 * back as current.
 */
#include "shell/mode_rules.h"

#include <algorithm>

namespace shell {

using platform::DisplayMode;

namespace {

bool is_16bit(gfx::Format format)
{
    return format == gfx::Format::R5G6B5 || format == gfx::Format::X1R5G5B5 || format == gfx::Format::A1R5G5B5 ||
           format == gfx::Format::A4R4G4B4 || format == gfx::Format::X4R4G4B4;
}

std::uint32_t area(const ModeEntry& mode) { return mode.width * mode.height; }  // unsigned 32-bit product

}  // namespace

ListedModes list_modes(gfx::Format desktop_format, const std::vector<DisplayMode>& adapter_modes)
{
    ListedModes listed;
    listed.formats.push_back(desktop_format);
    for (const DisplayMode& mode : adapter_modes) {
        if (mode.format != gfx::Format::X8R8G8B8) continue;
        if (mode.width < 640 || mode.height < 400) continue;
        const bool known = std::any_of(listed.modes.begin(), listed.modes.end(), [&](const DisplayMode& m) {
            return m.width == mode.width && m.height == mode.height && m.format == mode.format;
        });
        if (known) continue;
        // Refresh is stored as 0, so 1920x1080 at 60 Hz and at 144 Hz become one entry.
        listed.modes.push_back({mode.width, mode.height, 0, mode.format});
        if (std::find(listed.formats.begin(), listed.formats.end(), mode.format) == listed.formats.end()) {
            listed.formats.push_back(mode.format);
        }
    }
    // No two entries compare equal after the duplicate check, so the unstable sort still gives one
    // fixed order.
    std::sort(listed.modes.begin(), listed.modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.format > b.format;
    });
    return listed;
}

std::uint32_t choose_fullscreen_mode(const DeviceKind& kind, const AdapterRecord& adapter)
{
    const auto& modes = kind.modes;
    std::optional<std::uint32_t> chosen;
    // A non-zero width marks a user's choice. If that mode is not in the list, the other rules are
    // not tried and index 0 is returned.
    if (adapter.chosen_width != 0) {
        for (std::uint32_t i = 0; i < modes.size(); ++i) {
            if (modes[i].width == adapter.chosen_width && modes[i].height == adapter.chosen_height &&
                modes[i].format == adapter.chosen_format) {
                chosen = i;
                break;
            }
        }
    } else if (kind.device_type == gfx::DeviceKind::Software) {
        for (std::uint32_t i = 0; i < modes.size(); ++i) {
            if (modes[i].height == 400) continue;
            // The lowest height wins; on a tie a later mode replaces a choice that is not 16-bit.
            // With 640x400, 640x480, 720x480 and 800x600, all 32-bit, the result is 720x480.
            if (!chosen || modes[i].height < modes[*chosen].height) {
                chosen = i;
            } else if (modes[i].height == modes[*chosen].height && !is_16bit(modes[*chosen].format)) {
                chosen = i;
            }
        }
    } else {
        for (std::uint32_t i = 0; i < modes.size(); ++i) {
            if (modes[i].width != adapter.desktop_mode.width || modes[i].height != adapter.desktop_mode.height) continue;
            if (platform::is_32bit_colour(modes[i].format)) {
                chosen = i;
                break;
            }
            if (!chosen) chosen = i;
        }
    }
    return chosen.value_or(0);
}

std::optional<std::uint32_t> choose_device_kind(const AdapterRecord& adapter, bool allow_reference, bool windowed)
{
    std::optional<std::uint32_t> chosen;
    for (std::uint32_t k = 0; k < adapter.kinds.size(); ++k) {
        const DeviceKind& kind = adapter.kinds[k];
        if (windowed && !kind.windowed_capable) continue;
        // Usable hardware ends the search even after a Software kind was remembered, so the order
        // of the kinds cannot put Software ahead of it.
        if (kind.device_type == gfx::DeviceKind::Hardware && !adapter.disable_hardware) return k;
        if (kind.device_type == gfx::DeviceKind::Software && !chosen) chosen = k;
        if (kind.device_type == gfx::DeviceKind::Reference && allow_reference && !chosen) chosen = k;
    }
    return chosen;
}

std::optional<std::uint32_t> next_mode(const DeviceKind& kind, std::uint32_t current)
{
    const auto& modes = kind.modes;
    if (current >= modes.size()) return std::nullopt;
    const ModeEntry& now = modes[current];
    const bool now_32 = platform::is_32bit_colour(now.format);
    std::optional<std::uint32_t> best;
    for (std::uint32_t i = 0; i < modes.size(); ++i) {
        if (i == current) continue;
        const ModeEntry& mode = modes[i];
        const bool mode_32 = platform::is_32bit_colour(mode.format);
        // Dropping to a lower colour depth at the same size beats any smaller mode, and returns
        // even when best is already set.
        if (now_32 && !mode_32 && mode.width == now.width && mode.height == now.height) return i;
        // The area must be strictly smaller, so a chain of fallbacks cannot come back to a mode
        // already tried and must end. 1280x600 (768000) counts as smaller than 1024x768 (786432)
        // though it is wider.
        if (area(mode) >= area(now)) continue;
        if (!best) {
            best = i;
            continue;
        }
        const ModeEntry& b = modes[*best];
        const bool best_32 = platform::is_32bit_colour(b.format);
        if (best_32 && area(b) > area(mode)) continue;
        if (area(mode) > area(b) || (mode_32 && !best_32)) best = i;
    }
    return best;
}

gfx::Format choose_depth_format(std::uint32_t d, std::uint32_t s, const std::function<bool(gfx::Format)>& accepted)
{
    struct Candidate {
        gfx::Format format;
        bool fits;
    };
    const Candidate candidates[] = {
        {gfx::Format::D16, d <= 16 && s == 0},   {gfx::Format::D15S1, d <= 15 && s <= 1},   {gfx::Format::D24X8, d <= 24 && s == 0},
        {gfx::Format::D24S8, d <= 24 && s <= 8}, {gfx::Format::D24X4S4, d <= 24 && s <= 4}, {gfx::Format::D32, d <= 32 && s == 0},
    };
    for (const Candidate& c : candidates) {
        // accepted is asked only about formats that fit. A minimum of 16 depth bits and 1 stencil
        // bit gives D24S8 if accepted; 32 and 1 fit no candidate and give Unknown.
        if (c.fits && accepted(c.format)) return c.format;
    }
    return gfx::Format::Unknown;
}

}  // namespace shell
