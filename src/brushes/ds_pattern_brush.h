// brushes/ds_pattern_brush.h: DS_PatternBrush, a tiled picture painted into the mask.
//
// The pattern image is repeated across the layer's picture, one tile being the image's own
// pixel size times the zoom, turned by the angle, mirrored by the flips and moved by the
// offset; an image of several frames plays them in turn, each for its duration of brush
// time. Effect resource_ids::pattern_effect ("Pattern", "scale", "offset", "coord_transf"); brush
// time runs at 1 per second. DS_PatternBrushC is the same brush under a second class name.
// Depends on brushes/ds_fx_constructor.h, params. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"

class DS_PatternBrush : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_PatternBrush();
    DS_PatternBrush(const DS_PatternBrush&) = default;
    ~DS_PatternBrush() override;

    // Record (any version): pattern image link, flip vertical, flip horizontal, angle (stored
    // directly), zoom, offset x, offset y (uint32, notifying), the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_PatternBrush>(*this); }

    // The base step, then the pattern's frames: from an animated module picture when the
    // image names the resource module (".dll", in any case, as the resource manager reads
    // module keys), else from the ordinary texture list of its key.
    void load_device_resources(std::shared_ptr<gfx::Texture> mask) override;
    // The base advance, then the next frame once the current one has had its duration.
    void advance(float time) override;
    void draw(DS_ABRender& layer) override;

    // "coord_transf" for `width` x `height` picture pixels: the repeats (negated by the
    // flips) times the turn by the angle. Keeps the repeats in the members, as draw does.
    [[nodiscard]] std::array<float, 4> coordinate_transform(std::uint32_t width, std::uint32_t height);

    DS_ImageFileLink pattern_image;
    MediaParamT<std::int32_t> flip_vertical{0};
    MediaParamT<std::int32_t> flip_horizontal{0};
    MediaParamT<std::uint32_t> angle{0};                // degrees
    UINTSclaleTo<float> zoom{100, 0.01f, 0.0f};         // tile size / image size
    UINTSclaleTo<float> offset_x{0, -0.01f, 0.0f};      // tiles
    UINTSclaleTo<float> offset_y{0, 0.01f, 0.0f};       // tiles
    std::vector<std::shared_ptr<gfx::Texture>> frames;  // one for a still picture
    std::vector<float> frame_durations;                 // brush time; empty for a still one
    std::uint32_t image_width = 0, image_height = 0;    // pixels
    float image_aspect = 1;                             // height / width, stored only
    float horizontal_repeat = 1, vertical_repeat = 1;   // tiles across the picture, last draw
    std::uint32_t frame_index = 0;
    float frame_start = 0;  // brush time the frame began
};

// The pattern brush under its second name: a frame of its own holding nothing, then a whole
// "DS_PatternBrush" record.
class DS_PatternBrushC final : public DS_PatternBrush {
public:
    static constexpr std::int32_t current_version = 1;

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_PatternBrushC>(*this); }
};
