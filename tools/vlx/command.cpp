/*
 * Turns the raw argument strings of a subcommand into checked values. Arguments sorts them in one
 * pass into positional texts and a map of options, and a command then hands the option texts to
 * the parse functions for sizes, times and whole numbers. Bad input ends in a UsageError whose
 * text names the option or value at fault, so callers need no checks of their own.
 */
#include "command.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vlx {

Arguments::Arguments(std::span<char* const> args, std::vector<std::string_view> with_value, std::vector<std::string_view> flags)
{
    auto listed = [](const std::vector<std::string_view>& list, std::string_view s) {
        for (auto item : list)
            if (item == s) return true;
        return false;
    };
    // A lone "-" and "-5" count as positional. The argument after an option with a value is taken
    // as it stands, even if it starts with a dash.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-x" and "--name" are options; "-5" would be a number.
        const bool option = arg.size() > 1 && arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1])) == 0;
        if (option) {
            if (listed(flags, arg)) {
                values_[std::string(arg)] = "";
            } else if (listed(with_value, arg)) {
                if (i + 1 >= args.size()) throw UsageError(std::string(arg) + " needs a value");
                // Steps over the value so that it isn't read again as an argument. An option given
                // twice keeps its last value.
                values_[std::string(arg)] = args[++i];
            } else {
                throw UsageError("unknown option '" + std::string(arg) + "'");
            }
        } else {
            positional_.emplace_back(arg);
        }
    }
}

// A flag that was given yields an empty text here, not nullopt; nullopt means the option was
// absent.
std::optional<std::string> Arguments::value(std::string_view option) const
{
    auto it = values_.find(option);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool Arguments::flag(std::string_view option) const { return values_.find(option) != values_.end(); }

long parse_integer(std::string_view text, std::string_view what, long low, long high)
{
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports overflow through ec and stops at the first character that doesn't fit, so
    // "12x" fails on the end test. It accepts neither leading spaces nor a plus sign.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + std::string(text) + "'");
    return value;
}

Size parse_size(std::string_view text)
{
    // Splits at the first x; a second one, as in "1920x1080x2", is left in the height and refused
    // there.
    const auto x = text.find('x');
    if (x == std::string_view::npos) throw UsageError("--size wants WxH, for example 1920x1080");
    return {static_cast<unsigned>(parse_integer(text.substr(0, x), "the width", 1, 16384)),
            static_cast<unsigned>(parse_integer(text.substr(x + 1), "the height", 1, 16384))};
}

std::vector<double> parse_times(std::string_view text)
{
    std::vector<double> times;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string item(text.substr(0, comma));
        std::size_t used = 0;
        double t = -1;
        try {
            t = std::stod(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // `used` must reach the end of the item, so "1.5s" fails with 3 of 4 characters read. The
        // empty item in "1,,2" and texts such as "nan" are refused as well.
        if (used != item.size() || item.empty() || !std::isfinite(t) || t < 0 || t > 1e6)
            throw UsageError("--at wants seconds from 0, separated by commas, not '" + item + "'");
        times.push_back(t);
        // A comma at the very end leaves an empty rest, which ends the loop: "1,2," gives two
        // times.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    if (times.empty()) throw UsageError("--at needs at least one time");
    return times;
}

}  // namespace vlx
