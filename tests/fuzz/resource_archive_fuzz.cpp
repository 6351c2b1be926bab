// Fuzz target: the program's resource archive reader (the archive of a packed saver comes from
// whoever made the copy).
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = std::as_bytes(std::span(data, size));
    if (auto archive = platform::ResourceArchive::parse(bytes)) {
        for (const auto& entry : archive->entries()) (void)archive->find(entry.type, entry.id).size();
    }
    return 0;
}
