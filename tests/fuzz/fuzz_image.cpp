// Fuzz target: picture files of every format we read, through the same path a texture takes
// (decode, convert the top level, resample it, build its mips, make a normal map of it, write
// it back as DDS). Limits are lowered so
// the fuzzer spends its time on parsing rather than on legitimately large pictures.
#include "gfx/dds.h"
#include "gfx/image_decode.h"
#include "gfx/image_normal_map.h"
#include "gfx/image_resample.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const gfx::ImageLimits limits{1024, 1u << 18};
    std::string error;
    auto decoded = gfx::decode_image(std::span(data, size), error, limits);
    if (!decoded) return 0;
    const gfx::Image& image = decoded->image;
    const auto sized = gfx::resample_level(image.format, image.levels[0], gfx::ImageFormat::A8R8G8B8, 7, 5);
    (void)sized;
    (void)gfx::compute_normal_map(image.format, image.levels[0], 0, gfx::normal_map_channel::luminance, 2.0f);
    gfx::Image top{image.format, {image.levels[0]}};
    gfx::build_mip_chain(top, 0);
    (void)gfx::write_dds(top);
    (void)gfx::write_dds(image);
    return 0;
}
