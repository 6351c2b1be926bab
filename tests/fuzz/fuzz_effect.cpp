// Fuzz target: effect files through the parser (compiling the GLSL needs a GL context and is
// the driver's business).
#include "media/effect_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    (void)media::parse_effect(std::span(data, size), error);
    return 0;
}
