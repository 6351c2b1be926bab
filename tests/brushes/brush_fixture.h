// tests/brushes/brush_fixture.h: brushes drawn on a headless frame over a picture of our own,
// with a painted mask over the right half.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "brushes/ds_fx_constructor.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene/scene_fixture.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace brush_test {

inline constexpr std::uint32_t kWidth = 64, kHeight = 40;

// A TGA whose alpha is alpha(x, y): the painted masks of these tests.
inline std::vector<std::byte> tga_mask(std::uint32_t w, std::uint32_t h,
                                       const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& alpha)
{
    return scene_test::tga_picture(w, h, [&](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint32_t>(alpha(x, y)) << 24; });
}

// The right half of the picture is masked in.
inline std::vector<std::byte> right_half_mask()
{
    return tga_mask(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) { return x >= kWidth / 2 ? 255 : 0; });
}

// A one-slide document: `picture` under the camera-less base layer, `brush` over it with the
// right-half mask, (when given) a document effect under key ("probe.fx", 1), and still
// `pictures` the brush names.
inline std::vector<std::byte> brush_document(const std::vector<std::byte>& picture, std::shared_ptr<DS_FX_Constructor> brush,
                                             std::string_view effect = {}, bool with_mask = true,
                                             const std::vector<scene_test::NamedPicture>& pictures = {})
{
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    const params::FileKey picture_key{u"picture.bmp", 1};
    document::FileRecord record;
    record.data = picture;
    resources.add_image_entry(picture_key, {record});
    slide->layer->background_picture.store_without_notify(picture_key);
    if (with_mask) {
        PaintedImage mask;
        mask.image.data = right_half_mask();
        resources.add_painted_image(brush->mask_key, std::move(mask));
    }
    for (const scene_test::NamedPicture& p : pictures) {
        document::FileRecord file;
        file.file_name = p.key.name;  // the texture cache tells files apart by name
        file.data = p.bytes;
        resources.add_image_entry(p.key, {file});
    }
    if (!effect.empty()) {
        document::FileRecord fx;
        fx.data.resize(effect.size());
        std::memcpy(fx.data.data(), effect.data(), effect.size());
        resources.add_other_entry({u"probe.fx", 1}, {fx});
    }
    slide->descriptions.push_back(std::move(brush));
    show.slides().push_back(slide);
    return scene::save_scene_document(show, resources);
}

inline std::vector<std::byte> grey_picture()
{
    return scene_test::bmp_picture(kWidth, kHeight, [](std::uint32_t, std::uint32_t) { return 0x404040u; });
}

// Stripes, so that bending the picture shows.
inline std::vector<std::byte> striped_picture()
{
    return scene_test::bmp_picture(kWidth, kHeight,
                                   [](std::uint32_t x, std::uint32_t y) { return ((x + y) / 3) % 2 == 0 ? 0xE0E0E0u : 0x202020u; });
}

inline gfx::PixelImage frame_at(const std::vector<std::byte>& document, double time)
{
    scene_test::Stage stage(kWidth, kHeight);
    stage.load(document);
    stage.play_to(time);
    return stage.frame();
}

}  // namespace brush_test
