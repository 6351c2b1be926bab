// vlx pack: a copy of the saver that carries another document as its embedded one.
#include <filesystem>
#include <stdexcept>

#include "command.h"
#include "platform/resources.h"
#include "scene_json.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx pack DOC -o SAVER [--saver PROGRAM]

Writes SAVER: a copy of the saver program (PROGRAM, by default the 'vistaloom' beside this
vlx) that plays DOC in place of its built-in scene. The document travels in a resource
archive appended to the copy; every other resource still comes from the program itself.
Packing an already packed saver replaces its document. DOC is loaded first, so a file that is
not a playable document is refused.
)";

std::filesystem::path default_saver()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find this program's folder; name the saver with --saver");
    return self.parent_path() / "vistaloom";
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o", "--saver"});
    if (args.positional().size() != 1) throw UsageError("expected one document");
    const auto out = args.value("-o");
    if (!out) throw UsageError("-o SAVER is required");
    const std::filesystem::path doc = args.positional()[0];
    const std::filesystem::path saver = args.value("--saver").value_or(default_saver().string());

    const std::vector<std::byte> document = read_file_bytes(doc);
    check_document(document, doc.string());

    // Keep whatever else an earlier pack appended; replace only the document.
    platform::ResourceArchiveWriter archive;
    if (auto appended = platform::read_appended_archive(saver)) {
        if (auto old = platform::ResourceArchive::parse(*appended)) {
            for (const auto& e : old->entries()) archive.add(e.type, e.id, old->find(e.type, e.id));
        }
    }
    archive.add(platform::resource_types::dds, platform::embedded_document_id, document);
    platform::write_program_with_archive(*out, platform::read_file_without_appended_archive(saver), archive.finish());
    std::printf("%s: %s with %s (%zu bytes)\n", out->c_str(), saver.c_str(), doc.c_str(), document.size());
    return 0;
}

}  // namespace

const Command pack_command{"pack", "a copy of the saver that plays another document", help, run};

}  // namespace vlx
