// vlx pack: a copy of the saver that carries another document as its embedded one.
#include <filesystem>
#include <stdexcept>

#include "command.h"
#include "document_file.h"
#include "platform/resources.h"
#include "scene_json.h"
#include "core/resource_ids.h"

namespace vlx {
namespace {

// main() prints this text as it stands and adds no newline, so the line breaks here, the last one
// included, are what the user sees.
constexpr std::string_view help = R"(usage: vlx pack DOC -o SAVER [--saver PROGRAM]

Writes SAVER: a copy of the saver program that plays DOC in place of its built-in scene.
PROGRAM is the saver to copy; by default the 'vistaloom' beside this vlx, or, in a build
tree, the one in apps/vistaloom/. The document travels in a resource archive appended to the
copy; every other resource still comes from the program itself. Packing an already packed
saver replaces its document. DOC is loaded first, so a file that is not a playable document
is refused. DOC may be a Windows saver (.scr): its document is packed together with the
pictures, effects and meshes it takes from the saver file's resources, giving a Linux saver
that plays it.

SAVER is replaced only once wholly written; a SAVER that exists and is not a regular file (a
device, a FIFO, a directory) is refused, and a symbolic link is followed.
)";

// The saver beside this program (an installed pair), else where a build tree puts it.
std::filesystem::path default_saver()
{
    // With an error_code the filesystem calls report failure through it instead of throwing, which
    // lets the message below point to --saver.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find this program's folder; name the saver with --saver PROGRAM");
    // For a program at /b/tools/vlx/vlx the candidates are /b/tools/vlx/vistaloom and then
    // /b/apps/vistaloom/vistaloom: three parent steps lead from the program file to the root of
    // the build tree.
    const std::filesystem::path candidates[] = {self.parent_path() / "vistaloom",
                                                self.parent_path().parent_path().parent_path() / "apps" / "vistaloom" / "vistaloom"};
    for (const auto& candidate : candidates) {
        // A candidate that does not exist simply gives false here, so the search moves on to the
        // next one.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    throw std::runtime_error("cannot find the saver program ('" + candidates[0].string() + "' nor '" + candidates[1].string() +
                             "'); name it with --saver PROGRAM");
}

// Everything that can refuse the job (arguments, finding the saver, loading and checking the
// document) comes before the write at the end, so a refused document leaves an existing output
// untouched.
int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o", "--saver"});
    if (args.positional().size() != 1) throw UsageError("expected one document");
    const auto out = args.value("-o");
    if (!out) throw UsageError("-o SAVER is required");
    const std::string doc = args.positional()[0];
    // default_saver() runs only without --saver, so its failure to find a program cannot stop a
    // call that names one.
    const std::filesystem::path saver = args.value("--saver") ? std::filesystem::path(*args.value("--saver")) : default_saver();

    const resources::SceneFile file = scene_file(doc);
    check_document(file.document(), document_name(doc), file.sources());
    // A saver's document takes in what it uses of the saver's resources, which the copy lacks.
    const std::vector<std::byte> document = file.saver() != nullptr
                                                ? self_contained_document(file.document(), file.sources())
                                                : std::vector<std::byte>(file.document().begin(), file.document().end());

    // Keep whatever else an earlier pack appended; replace only the document.
    platform::ResourceArchiveWriter archive;
    // A saver without an appended archive, or with one that does not parse, leaves the new archive
    // empty at this point.
    if (auto appended = platform::read_appended_archive(saver)) {
        if (auto old = platform::ResourceArchive::parse(*appended)) {
            for (const auto& e : old->entries()) archive.add(e.type, e.id, old->find(e.type, e.id));
        }
    }
    // Added after the copied entries, because an earlier pack's document sits among them under
    // this same type and id.
    archive.add(platform::resource_types::dds, core::resource_ids::embedded_document, document);
    // The program is read without its old archive; otherwise packing a packed saver would leave
    // the old archive in the middle of the file with the new one behind it.
    platform::write_program_with_archive(*out, platform::read_file_without_appended_archive(saver), archive.finish());
    std::printf("%s: %s with %s (%zu bytes)\n", out->c_str(), saver.c_str(), doc.c_str(), document.size());
    return 0;
}

}  // namespace

// main() reaches run() only through this object, listed in its command table.
const Command pack_command{"pack", "a copy of the saver that plays another document", help, run};

}  // namespace vlx
