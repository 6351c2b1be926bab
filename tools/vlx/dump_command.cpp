// vlx dump: a document as its JSON scene description.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "command.h"
#include "document/document_error.h"
#include "document_file.h"
#include "platform/file_io.h"
#include "scene_json.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx dump DOC [-o DIR]

Prints the scene description of the document DOC. With -o, writes DIR/scene.json and every
file the document embeds into DIR/files/, so that 'vlx compose DIR/scene.json -o COPY' gives
the same document back. Without -o, embedded files are shown by their size only. DIR is made
when it does not exist; files in it are replaced only once wholly written. The description's
format is described in docs/scene-description.md. DOC may be a Windows saver (.scr): the
pictures, effects and meshes its document takes from the saver file's resources are written
too, so the description composes into a document that plays the same without the saver.
)";

// The folder -o names, made when missing; an error that names it when it cannot be used.
void prepare_folder(const std::filesystem::path& dir)
{
    // The error_code forms keep the filesystem calls from throwing their own exceptions, so that
    // failures reach the user as a FileError naming the folder.
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
        throw platform::FileError("cannot write into '" + dir.string() +
                                  "': it is not a folder; -o names the folder for scene.json and files/");
    // Creates DIR itself on the way to DIR/files. Folders that already exist are not an error, so
    // dumping twice into the same place works.
    std::filesystem::create_directories(dir / "files", ec);
    if (ec) throw platform::FileError("cannot write into '" + dir.string() + "': " + ec.message());
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o"});
    if (args.positional().size() != 1) throw UsageError("expected one document");
    const std::string doc = args.positional()[0];
    const resources::SceneFile file = scene_file(doc);
    // Stays empty without -o. That one state decides both whether dump_document is given a folder
    // and where the description goes.
    std::optional<std::filesystem::path> dir;
    if (auto o = args.value("-o")) {
        dir = *o;
        // Done before the dump, which is handed the folder, so an unusable one is reported before
        // the document is decoded.
        prepare_folder(*dir);
    }
    nlohmann::json description;
    // Document errors carry no path, so it is added here. Other exceptions, such as a failed
    // write, pass through unchanged.
    try {
        description = dump_document(file.document(), dir, file.sources());
    } catch (const document::DocumentError& e) {
        throw std::runtime_error("cannot read '" + doc + "': " + e.what());
    }
    // The warning goes to stderr, which keeps standard output valid JSON when it is piped into
    // another program.
    if (description["slides"].empty()) warn_no_slides(document_name(doc));
    const std::string text = description.dump(2) + "\n";
    if (!dir) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const std::filesystem::path json = *dir / "scene.json";
    // Written after dump_document has returned, so a dump that throws leaves no new scene.json
    // behind. The span only views `text`, which therefore has to live until the call returns.
    platform::write_file(json, {std::as_bytes(std::span(text))});
    std::printf("%s\n", json.c_str());
    return 0;
}

}  // namespace

const Command dump_command{"dump", "print a document as its JSON scene description", help, run};

}  // namespace vlx
