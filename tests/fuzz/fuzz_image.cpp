// Fuzz target: picture files of every format we read, through the same path a texture takes
// (decode, convert the top level, resample it, build its mips, make a normal map of it, write
// it back as DDS). Limits are lowered so
// the fuzzer spends its time on parsing rather than on legitimately large pictures.
#include "media/dds.h"
#include "media/image_decode.h"
#include "media/image_normal_map.h"
#include "media/image_resample.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const media::ImageLimits limits{1024, 1u << 18};
    std::string error;
    auto decoded = media::decode_image(std::span(data, size), error, limits);
    if (!decoded) return 0;
    const media::Image& image = decoded->image;
    const auto sized = media::resample_level(image.format, image.levels[0], media::ImageFormat::A8R8G8B8, 7, 5);
    (void)sized;
    (void)media::compute_normal_map(image.format, image.levels[0], 0, media::normal_map_channel::luminance, 2.0f);
    media::Image top{image.format, {image.levels[0]}};
    media::build_mip_chain(top, 0);
    (void)media::write_dds(top);
    (void)media::write_dds(image);
    return 0;
}
