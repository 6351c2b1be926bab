/*
 * Gathers what a scene is played from: a view of its document's bytes and the sources its module
 * keys are answered from. open() and from_document() settle the bytes in their owner first and
 * only then take document_ as a view of them, while embedded() views the program's own resource.
 */
#include "resources/scene_file.h"

#include "platform/file_io.h"
#include "platform/resources.h"
#include "core/resource_ids.h"

namespace resources {
namespace {

// A bare name such as "show.dat" has an empty parent path, which becomes ".". The program's folder
// is added only when known and not equal as a path, so two spellings of one folder both stay.
std::vector<std::filesystem::path> module_folders(const std::filesystem::path& beside)
{
    std::vector<std::filesystem::path> folders{beside.empty() ? std::filesystem::path(".") : beside};
    if (auto program = ResourceSources::program_folder(); !program.empty() && program != folders.front()) folders.push_back(program);
    return folders;
}

}  // namespace

SceneFile SceneFile::open(const std::filesystem::path& path)
{
    const std::string name = "'" + path.string() + "'";
    SceneFile file;
    std::vector<std::byte> bytes = platform::read_file(path);
    const auto folders = module_folders(path.parent_path());
    if (!platform::looks_like_pe(bytes)) {
        file.bare_ = std::move(bytes);
        file.document_ = file.bare_;
        file.sources_ = std::make_shared<ResourceSources>(platform::program_resources(), nullptr, folders);
        return file;
    }
    auto saver = std::make_shared<const platform::ModuleFile>(platform::ModuleFile::parse(std::move(bytes), name));
    // The document is a span into the module's bytes, so the module has to live as long as the
    // view does.
    const auto document = saver->find(platform::resource_types::dds, core::resource_ids::embedded_document);
    if (document.empty()) {
        const bool present = document.data() != nullptr;  // found, with no bytes
        throw platform::FileError(name + " is a Windows program " +
                                  (present ? "whose scene document (resource DDS/107) is empty"
                                           : "without a scene document (resource DDS/107); it is not a saver made for this player"));
    }
    file.document_ = document;
    // Copied before the next line moves the pointer away: the file and its sources share one
    // module.
    file.saver_ = saver;
    file.sources_ = std::make_shared<ResourceSources>(platform::program_resources(), std::move(saver), folders);
    return file;
}

SceneFile SceneFile::embedded()
{
    SceneFile file;
    file.document_ = platform::program_resources().find(platform::resource_types::dds, core::resource_ids::embedded_document);
    file.sources_ = ResourceSources::program_only();
    return file;
}

SceneFile SceneFile::from_document(std::vector<std::byte> document)
{
    SceneFile file;
    file.bare_ = std::move(document);
    file.document_ = file.bare_;
    file.sources_ = ResourceSources::program_only();
    return file;
}

}  // namespace resources
