// vlx/command.h: what every vlx subcommand offers, and the small argument parser they share.
//
// A subcommand is a name, a one-line summary, a help text and a run function taking the
// arguments after its name. Run functions return the process exit code: 0 success, 1 a
// failure of the work itself (with a message on stderr), 2 a usage error.
// Depends on the standard library. Single-threaded.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vlx {

struct Command {
    std::string_view name;
    std::string_view summary;
    std::string_view help;
    int (*run)(std::span<char* const> args);
};

// Thrown by argument parsing; main prints it with the command's usage hint and exits with 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--name value" options and positional arguments, in one pass. Options not listed in
// `with_value` or `flags` are usage errors, as are missing values.
class Arguments {
public:
    Arguments(std::span<char* const> args, std::vector<std::string_view> with_value, std::vector<std::string_view> flags = {});

    [[nodiscard]] const std::vector<std::string>& positional() const { return positional_; }
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
    [[nodiscard]] bool flag(std::string_view option) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string, std::less<>> values_;
};

// "WxH" with both sides 1..16384.
struct Size {
    unsigned width = 0;
    unsigned height = 0;
};
[[nodiscard]] Size parse_size(std::string_view text);
// A comma-separated list of non-negative seconds.
[[nodiscard]] std::vector<double> parse_times(std::string_view text);
// A whole number in [low, high].
[[nodiscard]] long parse_integer(std::string_view text, std::string_view what, long low, long high);

extern const Command compose_command;
extern const Command dump_command;
extern const Command render_command;
extern const Command pack_command;
extern const Command bench_command;
extern const Command classes_command;
extern const Command sheet_command;
extern const Command video_command;

}  // namespace vlx
