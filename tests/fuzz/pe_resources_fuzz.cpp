// Fuzz target: the PE resource reader (a saver file comes from whoever passed it on) and the
// module file over it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_io.h"
#include "platform/module_file.h"
#include "platform/pe_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = std::as_bytes(std::span(data, size));
    if (auto pe = platform::PeResources::parse(bytes)) {
        for (const auto& r : pe->resources()) (void)pe->find(r.type, r.name).size();
    }
    try {
        const auto module = platform::ModuleFile::parse({bytes.begin(), bytes.end()}, "'fuzz'");
        (void)module.find("DDS", 107).size();
        (void)module.find("RCDATA", 90).size();
    } catch (const platform::FileError&) {
    }
    return 0;
}
