/*
 * Turns the adapter records into what the controls show, and turns the user's clicks back into
 * changes of those records. Queries and edits both pass through monitor_index(), which picks the
 * monitor, and adapter(), which finds its record; the mode list and mode selection also share
 * mode_kind(), so an index from view() means the same entry in select_mode(). The records belong
 * to the caller and change at once, so the view has to ask for view() again after an edit. The
 * copies taken at construction serve cancel() alone.
 */
#include "app/display_settings_model.h"

#include <algorithm>

namespace app {

namespace {

// Replaces each "%d" of `format` in turn by the next value; other text stays as it is, so a
// format with too few or too many "%d" still gives a readable line.
std::string fill_numbers(const std::string& format, std::initializer_list<long> values)
{
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Reading past a trailing '%' is prevented by the length test. Once the values run out, a
        // further "%d" is copied as text. With 800, 600 and 32, "%d by %d, %d bit color" becomes
        // "800 by 600, 32 bit color".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != values.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

bool eight_bits_per_channel(gfx::Format f) { return f == gfx::Format::R8G8B8 || f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8; }

}  // namespace

std::string format_mode(const std::string& format, const shell::ModeEntry& mode)
{
    return fill_numbers(format,
                        {static_cast<long>(mode.width), static_cast<long>(mode.height), eight_bits_per_channel(mode.format) ? 32L : 16L});
}

// The saved copies are made in the initializer list, before the body clears leave_black, so
// cancel() can restore the stored choice. The body may call adapter() because the members it reads
// are initialized by then.
DisplaySettingsModel::DisplaySettingsModel(const std::vector<shell::SaverMonitor>& monitors, std::vector<shell::AdapterRecord>& adapters,
                                           bool& reverse_order, bool one_screen_only, DisplayTexts texts)
    : monitors_(monitors),
      adapters_(adapters),
      reverse_order_(reverse_order),
      one_screen_only_(one_screen_only),
      texts_(std::move(texts)),
      tabbed_(adapters.size() >= 2 && !one_screen_only && !monitors.empty()),
      saved_adapters_(adapters),
      saved_reverse_order_(reverse_order)
{
    // The single form has no choice between the saver and nothing: a "leave black" stored by
    // the tabbed form (another monitor layout, or one screen only at the time) would grey out
    // the modes with no control to undo it, so here the monitor shows the saver, and OK stores
    // that. Cancel puts the stored choice back.
    if (!tabbed_) {
        if (shell::AdapterRecord* a = adapter()) a->leave_black = false;
    }
}

std::vector<std::string> DisplaySettingsModel::tab_titles() const
{
    std::vector<std::string> titles;
    if (!tabbed_) return titles;
    // Indexes count from 0 and titles from 1: tab 0 is "Monitor 1" with the default format.
    for (std::size_t m = 0; m < monitors_.size(); ++m) titles.push_back(fill_numbers(texts_.tab_format, {static_cast<long>(m + 1)}));
    return titles;
}

void DisplaySettingsModel::select_tab(std::size_t tab)
{
    if (tabbed_ && tab < monitors_.size()) tab_ = tab;
}

std::size_t DisplaySettingsModel::monitor_index() const
{
    // Without tabs select_tab() changes nothing, so tab_ is still 0 here and the first monitor is
    // shown.
    if (!one_screen_only_) return tab_;
    // The monitor the saver would use alone: the first whose adapter renders in hardware,
    // else the last whose adapter renders in software.
    std::optional<std::size_t> software;
    for (std::size_t m = 0; m < monitors_.size(); ++m) {
        const std::int32_t a = monitors_[m].adapter_index;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one.
        if (a < 0 || static_cast<std::size_t>(a) >= adapters_.size()) continue;
        if (adapters_[static_cast<std::size_t>(a)].hardware_usable) return m;
        // A later software monitor overwrites an earlier one, while hardware returns at once. If
        // monitors 0 and 1 have software only and monitor 2 has neither, the result is 1.
        if (adapters_[static_cast<std::size_t>(a)].software_usable) software = m;
    }
    // 0 is also the answer for an empty monitor list, so callers compare the index with
    // monitors_.size() before using it.
    return software.value_or(0);
}

// Points into the caller's vector, or is null without a monitor or a valid adapter index. Monitors
// with the same adapter index share one record, so an edit for one shows on the other.
shell::AdapterRecord* DisplaySettingsModel::adapter() const
{
    const std::size_t m = monitor_index();
    if (m >= monitors_.size()) return nullptr;
    const std::int32_t a = monitors_[m].adapter_index;
    return a >= 0 && static_cast<std::size_t>(a) < adapters_.size() ? &adapters_[static_cast<std::size_t>(a)] : nullptr;
}

const shell::DeviceKind* DisplaySettingsModel::mode_kind() const
{
    const shell::AdapterRecord* a = adapter();
    if (a == nullptr || a->kinds.empty()) return nullptr;
    // A stored kind beyond the list falls back to the last one: 3 with two kinds gives index 1.
    // The empty test above keeps size() - 1 from wrapping around.
    return &a->kinds[std::min<std::size_t>(a->chosen_kind, a->kinds.size() - 1)];
}

DisplayView DisplaySettingsModel::view() const
{
    DisplayView v;
    const std::size_t m = monitor_index();
    if (m < monitors_.size()) v.adapter_name = monitors_[m].adapter_description;
    const shell::AdapterRecord* a = adapter();
    if (a != nullptr && a->hardware_present && !a->disable_hardware && a->hardware_usable) {
        v.rendering_text = 2210;
    } else if (a != nullptr && a->software_present && a->software_usable) {
        v.rendering_text = 2211;
    } else {
        v.rendering_text = 2212;
    }
    // Does not look at disable_hardware; otherwise checking the box would grey it out and it could
    // not be unchecked.
    v.hardware_enabled = a != nullptr && a->hardware_present && a->hardware_usable;
    v.hardware_disabled = v.hardware_enabled && a->disable_hardware;
    const bool can_show = a != nullptr && ((a->hardware_usable && !a->disable_hardware) || a->software_usable);
    v.usage_enabled = can_show;
    // When nothing can render, the view shows black, but the record keeps its own leave_black
    // value.
    v.leave_black = can_show ? a->leave_black : true;
    v.mode_enabled = !v.leave_black;
    if (a != nullptr) {
        v.modes.push_back(texts_.automatic);
        if (const shell::DeviceKind* kind = mode_kind()) {
            for (std::size_t i = 0; i < kind->modes.size(); ++i) {
                const shell::ModeEntry& mode = kind->modes[i];
                v.modes.push_back(format_mode(texts_.mode_format, mode));
                // Width 0 stands for "Automatic", so no search is made for it. The first match
                // wins, and its index shifts by one for the "Automatic" entry: a match at i = 1
                // selects entry 2. A stored mode that is not in the list leaves entry 0 selected.
                if (v.selected_mode == 0 && a->chosen_width != 0 && mode.width == a->chosen_width && mode.height == a->chosen_height &&
                    mode.format == a->chosen_format) {
                    v.selected_mode = i + 1;
                }
            }
        }
    }
    return v;
}

std::uint32_t DisplaySettingsModel::help_text() const
{
    const std::size_t m = monitor_index();
    const shell::AdapterRecord* a = adapter();
    if (m >= monitors_.size() || monitors_[m].handle == 0 || a == nullptr) return 2206;
    // Tested before the usable cases, so hardware the user switched off gets its own texts even if
    // it could render.
    if (a->hardware_present && a->disable_hardware) {
        if (!a->software_present) return 2209;
        return a->software_usable ? 2207 : 2208;
    }
    if (a->hardware_present) {
        if (a->hardware_usable) return 2200;
        if (!a->software_present) return 2203;
        return a->software_usable ? 2201 : 2202;
    }
    // Only adapters without hardware get here; without software too, they share 2206 with a
    // missing monitor or adapter.
    if (!a->software_present) return 2206;
    return a->software_usable ? 2204 : 2205;
}

std::string DisplaySettingsModel::help_caption() const
{
    const std::size_t m = monitor_index();
    return m < monitors_.size() ? monitors_[m].adapter_description : std::string();
}

void DisplaySettingsModel::set_hardware_disabled(bool disabled)
{
    // The same condition as hardware_enabled in view(), so a click on a greyed control changes
    // nothing.
    if (shell::AdapterRecord* a = adapter(); a != nullptr && a->hardware_present && a->hardware_usable) {
        a->disable_hardware = disabled;
    }
}

void DisplaySettingsModel::set_leave_black(bool leave_black)
{
    // Asking view() keeps the rule for who can show the saver in one place. The single form has no
    // such choice, hence the tabbed_ test.
    if (shell::AdapterRecord* a = adapter(); a != nullptr && tabbed_ && view().usage_enabled) a->leave_black = leave_black;
}

void DisplaySettingsModel::select_mode(std::size_t entry)
{
    shell::AdapterRecord* a = adapter();
    if (a == nullptr) return;
    if (entry == 0) {
        a->chosen_width = 0;
        a->chosen_height = 0;
        a->chosen_format = gfx::Format::Unknown;
        return;
    }
    const shell::DeviceKind* kind = mode_kind();
    // Entry equal to the number of modes is still valid, because entry 0 is "Automatic" and mode k
    // sits at k + 1.
    if (kind == nullptr || entry > kind->modes.size()) return;
    const shell::ModeEntry& mode = kind->modes[entry - 1];
    a->chosen_width = mode.width;
    a->chosen_height = mode.height;
    a->chosen_format = mode.format;
}

void DisplaySettingsModel::set_reverse_order(bool reverse)
{
    if (tabbed_) reverse_order_ = reverse;
}

void DisplaySettingsModel::cancel()
{
    // Assigns through the references, so the caller's own records and flag return to their state
    // before the constructor ran.
    adapters_ = saved_adapters_;
    reverse_order_ = saved_reverse_order_;
}

}  // namespace app
