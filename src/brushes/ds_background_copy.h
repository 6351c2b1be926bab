// brushes/ds_background_copy.h: DS_BackgroundCopy, the scene shifted inside the mask.
//
// Inside its mask the brush shows the scene drawn so far moved by the shift (the anchor of
// its rectangle, in picture pixels; positive moves right and down), so one part of the
// picture can be repeated elsewhere. The wrap flags add a whole picture to the offset, which
// the effect's wrapping makes no difference to on its own: they are kept for the documents.
// Effect resource_ids::background_copy_effect ("offset"); it needs the scene, so technique "Main" copies
// nothing.
// Depends on brushes/ds_fx_constructor.h, params. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"
#include "params/media_rectangle.h"

class DS_BackgroundCopy final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_BackgroundCopy();
    DS_BackgroundCopy(const DS_BackgroundCopy&) = default;

    // Record (any version): the shift rectangle, wrap y, wrap x (int32), the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_BackgroundCopy>(*this); }

    void draw(DS_ABRender& layer) override;
    // "offset" over a `width` x `height` picture: the shift in picture widths and heights.
    [[nodiscard]] std::array<float, 2> offset(std::uint32_t width, std::uint32_t height) const;

    MediaRectangle shift;                 // only the anchor counts: the shift in pixels
    MediaParamT<std::int32_t> wrap_y{0};  // non-zero adds 1 to the vertical offset
    MediaParamT<std::int32_t> wrap_x{0};  // non-zero adds 1 to the horizontal offset
};
