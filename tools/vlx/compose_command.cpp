// vlx compose: a document from a JSON scene description and the files it names.
#include <cstdio>
#include <fstream>

#include "command.h"
#include "scene_json.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx compose SCENE.json -o DOC

Builds the scene document DOC from the description SCENE.json. Files the description names
(pictures, sounds, effects, meshes, masks) are read relative to the description's folder.
A slide's layer picture may be given simply as {"file": "picture.jpg"}. The description's
format is the one 'vlx dump' writes; see tools/vlx/scene_json.h for every field.
)";

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o"});
    if (args.positional().size() != 1) throw UsageError("expected one scene description");
    const auto out = args.value("-o");
    if (!out) throw UsageError("-o DOC is required");
    const std::filesystem::path scene = args.positional()[0];
    std::ifstream in(scene);
    if (!in) throw std::runtime_error("cannot read '" + scene.string() + "'");
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(scene.string() + " is not valid JSON: " + e.what());
    }
    const std::vector<std::byte> document = compose_document(description, scene.parent_path());
    write_file_bytes(*out, document);
    std::printf("%s: %zu bytes\n", out->c_str(), document.size());
    return 0;
}

}  // namespace

const Command compose_command{"compose", "build a document from a JSON scene description", help, run};

}  // namespace vlx
