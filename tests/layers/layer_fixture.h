// tests/layers/layer_fixture.h: special layers played on a headless device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/buffer_writer.h"
#include "gfx/device.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_fixture.h"
#include "support/record_bytes.h"

namespace layer_test {

using test_support::record_of;

// A one-slide document whose layer is `layer` over a w x h picture coloured by `colour`.
inline std::vector<std::byte> one_slide(std::shared_ptr<DS_2D_Light> layer, std::uint32_t w, std::uint32_t h,
                                        const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour)
{
    scene_test::SlideSpec slide;
    slide.picture = scene_test::bmp_picture(w, h, colour);
    slide.fade_in = 0;
    slide.fade_out = 0;
    slide.display = 1000;
    slide.layer = std::move(layer);
    return scene_test::make_document({slide});
}

// The loaded layer of the stage's only slide, as a T.
template <class T>
T& loaded_layer(scene_test::Stage& stage)
{
    return dynamic_cast<T&>(*stage.record().show()->slides().at(0)->layer);
}

inline int red(gfx::Color c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int green(gfx::Color c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int blue(gfx::Color c) { return static_cast<int>(c & 0xFF); }
inline int luma(gfx::Color c) { return (red(c) * 299 + green(c) * 587 + blue(c) * 114) / 1000; }

// Mean luma over a rectangle of the image.
inline double mean_luma(const gfx::PixelImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1)
{
    double sum = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) sum += luma(image.at(x, y));
    return sum / static_cast<double>((x1 - x0) * (y1 - y0));
}

}  // namespace layer_test
