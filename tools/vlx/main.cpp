// vlx: the authoring and inspection tool for scene documents.
//
// vlx compose | dump | render | pack | bench; `vlx COMMAND --help` explains each.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>

#include "app/register_document_classes.h"
#include "command.h"

namespace {

// The order here is the order of the command listing, and main() takes the first entry whose name
// matches, so names must be unique. Only addresses are stored, so the table does not depend on
// when the command objects themselves are initialised.
const vlx::Command* const commands[] = {&vlx::compose_command, &vlx::dump_command,    &vlx::render_command, &vlx::pack_command,
                                        &vlx::bench_command,   &vlx::classes_command, &vlx::sheet_command,  &vlx::video_command};

void print_overview(std::FILE* to)
{
    std::fprintf(to, "usage: vlx COMMAND [ARGS]\n\nCommands:\n");
    // Name and summary are printed by length, so neither has to end in a null character. The name
    // is padded to 8 columns: "pack" is followed by four extra spaces before its summary.
    for (const auto* c : commands)
        std::fprintf(to, "  %-8.*s %.*s\n", static_cast<int>(c->name.size()), c->name.data(), static_cast<int>(c->summary.size()),
                     c->summary.data());
    std::fprintf(to, "\nRun 'vlx COMMAND --help' for a command's arguments.\n");
}

}  // namespace

// Exit codes: 0 for help and version, 2 for a missing or unknown command or bad arguments, 1 for a
// command that threw or output that could not be written; otherwise the command's own status.
int main(int argc, char** argv)
{
    app::register_document_classes();
    if (argc < 2) {
        print_overview(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        if (argc > 2) {
            // "vlx help pack" prints the help of pack; a name that matches no command falls
            // through to the general listing, still with exit code 0.
            for (const auto* c : commands)
                if (c->name == argv[2]) return std::printf("%.*s", static_cast<int>(c->help.size()), c->help.data()), 0;
        }
        print_overview(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("vlx %s\n", VISTALOOM_VERSION);
        return 0;
    }
    for (const auto* c : commands) {
        if (c->name != name) continue;
        // With no further arguments argc is 2 and the span is empty.
        const std::span<char* const> args(argv + 2, static_cast<std::size_t>(argc - 2));
        // Looked for before the command parses anything, so --help works anywhere in the line,
        // even where required options are missing.
        for (const char* a : args) {
            if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
                std::printf("%.*s", static_cast<int>(c->help.size()), c->help.data());
                return 0;
            }
        }
        try {
            const int status = c->run(args);
            // What went to stdout (a description, the paths written) is output too: a full
            // disk or a closed pipe there is a failure, not a success.
            if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                std::fprintf(stderr, "vlx %s: cannot write to the standard output: %s\n", argv[1], std::strerror(errno));
                return 1;
            }
            return status;
        } catch (const vlx::UsageError& e) {
            std::fprintf(stderr, "vlx %s: %s\n(see 'vlx %s --help')\n", argv[1], e.what(), argv[1]);
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vlx %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "vlx: unknown command '%s'\n\n", argv[1]);
    print_overview(stderr);
    return 2;
}
