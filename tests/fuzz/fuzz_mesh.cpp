// Fuzz target: .x mesh files, text and binary, through the whole conversion.
#include "media/mesh_x.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    (void)media::load_x_mesh(std::span(data, size), error);
    return 0;
}
