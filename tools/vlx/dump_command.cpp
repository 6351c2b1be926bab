// vlx dump: a document as its JSON scene description.
#include <cstdio>
#include <fstream>

#include "command.h"
#include "scene_json.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx dump DOC [-o DIR]

Prints the scene description of the document DOC. With -o, writes DIR/scene.json and every
file the document embeds into DIR/files/, so that 'vlx compose DIR/scene.json -o COPY' gives
the same document back. Without -o, embedded files are shown by their size only.
)";

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o"});
    if (args.positional().size() != 1) throw UsageError("expected one document");
    const std::filesystem::path doc = args.positional()[0];
    const std::vector<std::byte> bytes = read_file_bytes(doc);
    std::optional<std::filesystem::path> dir;
    if (auto o = args.value("-o")) dir = *o;
    nlohmann::json description;
    try {
        description = dump_document(bytes, dir);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot read '" + doc.string() + "': " + e.what());
    }
    const std::string text = description.dump(2) + "\n";
    if (!dir) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::ofstream out(*dir / "scene.json");
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write '" + (*dir / "scene.json").string() + "'");
    std::printf("%s\n", (*dir / "scene.json").c_str());
    return 0;
}

}  // namespace

const Command dump_command{"dump", "print a document as its JSON scene description", help, run};

}  // namespace vlx
