/*
 * Tells the two resource formats apart by their content and sends each lookup to whichever parser
 * accepted the bytes. Opening a file reads it under a size limit, then parses; a rejected file
 * ends in a FileError carrying the parser's reason.
 */
#include "platform/module_file.h"

#include "platform/file_io.h"

namespace platform {

ModuleFile::ModuleFile(ModuleFile&&) noexcept = default;
ModuleFile& ModuleFile::operator=(ModuleFile&&) noexcept = default;
ModuleFile::~ModuleFile() = default;

ModuleFile ModuleFile::open(const std::filesystem::path& path)
{
    return parse(read_file(path, max_module_bytes), "'" + path.string() + "'");
}

ModuleFile ModuleFile::parse(std::vector<std::byte> bytes, const std::string& name)
{
    // The views are made over the vector's heap block, which moves with the object.
    ModuleFile module;
    module.bytes_ = std::move(bytes);
    std::string error;
    if (looks_like_pe(module.bytes_)) {
        module.pe_ = PeResources::parse(module.bytes_, &error);
        if (!module.pe_) throw FileError(name + " is a damaged Windows program: " + error);
    } else {
        module.archive_ = ResourceArchive::parse(module.bytes_, &error);
        if (!module.archive_) throw FileError(name + " is neither a Windows program nor a resource archive: " + error);
    }
    return module;
}

std::span<const std::byte> ModuleFile::find(std::string_view type, std::uint32_t id) const
{
    if (archive_) return archive_->find(type, id);
    if (!pe_) return {};
    // Windows files RCDATA under the number 10 rather than under a name, so ("RCDATA", 5) searches
    // type 10, entry 5, while "DDS" is searched as text.
    const PeName pe_type = type == resource_types::rcdata ? PeName::number(pe_rt_rcdata) : PeName::text(type);
    return pe_->find(pe_type, PeName::number(id));
}

}  // namespace platform
