// vlx compose: a document from a JSON scene description and the files it names.
#include <cstdio>

#include "command.h"
#include "document_file.h"
#include "platform/file_io.h"
#include "scene_json.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx compose SCENE.json -o DOC

Builds the scene document DOC from the description SCENE.json. Files the description names
(pictures, sounds, effects, meshes, masks) are read relative to the description's folder.
A slide's layer picture may be given simply as {"file": "picture.jpg"}. Every picture is
decoded first: one the player could not show (not a picture, cut short, larger than 16384
pixels a side or 64 Mi pixels) is refused with its file and the reason.

The description's format is the one 'vlx dump' writes; docs/scene-description.md describes
every field. DOC is replaced only once wholly written; a DOC that exists and is not a regular
file is refused.
)";

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o"});
    if (args.positional().size() != 1) throw UsageError("expected one scene description");
    const auto out = args.value("-o");
    // Checked before anything is read, so a missing -o fails at once.
    if (!out) throw UsageError("-o DOC is required");
    const std::filesystem::path scene = args.positional()[0];
    const std::vector<std::byte> text = platform::read_file(scene);
    nlohmann::json description;
    // The parser's error gives a position in the text but no file, so it is rethrown with the
    // description's path in front.
    try {
        description =
            nlohmann::json::parse(reinterpret_cast<const char*>(text.data()), reinterpret_cast<const char*>(text.data() + text.size()));
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("'" + scene.string() + "' is not valid JSON: " + e.what());
    }
    // The whole document is built in memory first. If the description or a file it names is
    // refused, the exception leaves before write_file and an existing DOC stays untouched. The
    // parent path is what relative file names start from; it is empty for a bare "scene.json".
    const std::vector<std::byte> document = compose_document(description, scene.parent_path());
    // The order of the tests matters: the type and the key are established before the lookup,
    // since operator[] on a missing key would insert it. The warning doesn't stop the document
    // from being written.
    if (!description.is_object() || !description.contains("slides") || description["slides"].empty()) {
        warn_no_slides("'" + *out + "'");
    }
    platform::write_file(*out, {document});
    std::printf("%s: %zu bytes\n", out->c_str(), document.size());
    return 0;
}

}  // namespace

const Command compose_command{"compose", "build a document from a JSON scene description", help, run};

}  // namespace vlx
