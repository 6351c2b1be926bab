/*
 * Draws the scene shifted inside the brush's mask. draw turns the pixel shift into fractions of
 * the picture through offset, hands them to the effect and leaves the drawing to the base class.
 * read, write and describe share the one list in fields, so the record has a single definition.
 */
#include "brushes/ds_background_copy.h"

#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/ds_abrender.h"
#include "core/resource_ids.h"

DS_BackgroundCopy::DS_BackgroundCopy() : DS_FX_Constructor(0, 1.0f, core::resource_ids::background_copy_effect) {}

void DS_BackgroundCopy::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_BackgroundCopy::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_BackgroundCopy", current_version, *this); }

void DS_BackgroundCopy::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_BackgroundCopy::fields(params::FieldList& f)
{
    // The order here is the record's order, with wrap_y before wrap_x; swapping lines would
    // misread existing documents.
    f.group("shift", shift);
    f.param("wrap_y", wrap_y, params::Apply::stored);
    f.param("wrap_x", wrap_x, params::Apply::stored);
    f.base<DS_FX_Constructor>(*this);
}

std::array<float, 2> DS_BackgroundCopy::offset(std::uint32_t width, std::uint32_t height) const
{
    // Both sizes must be non-zero, which draw checks first. An anchor of 200 in a picture 800 wide
    // gives 0.25, or 1.25 with wrap_x set.
    float x = static_cast<float>(shift.anchor_x.value()) / static_cast<float>(width);
    float y = static_cast<float>(shift.anchor_y.value()) / static_cast<float>(height);
    if (wrap_y.value() != 0) y += 1;
    if (wrap_x.value() != 0) x += 1;
    return {x, y};
}

void DS_BackgroundCopy::draw(DS_ABRender& layer)
{
    const std::uint32_t w = layer.picture_width(), h = layer.picture_height();
    if (w == 0 || h == 0) return;
    const std::array<float, 2> xy = offset(w, h);
    // Set before feed_and_draw, so this draw uses the shift for the current picture size.
    effect().set_float_array("offset", xy.data(), 2);
    feed_and_draw(layer);
}
