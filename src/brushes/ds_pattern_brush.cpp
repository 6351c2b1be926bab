/*
 * Tiles a picture, possibly an animated one, through the painted mask. load_device_resources()
 * fills the frame list, the durations and the image size; advance() steps frame_index by the brush
 * time; draw() feeds the current frame and the tiling transform, then ends with feed_and_draw().
 * The frame index stays valid because loading resets it and trims the durations to the frames.
 */
#include "brushes/ds_pattern_brush.h"

#include <cmath>
#include <numbers>

#include "media/effect.h"
#include "core/math.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/ds_abrender.h"
#include "core/resource_ids.h"

DS_PatternBrush::DS_PatternBrush() : DS_FX_Constructor(50, 0.02f, core::resource_ids::pattern_effect) {}

DS_PatternBrush::~DS_PatternBrush() = default;

void DS_PatternBrush::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_PatternBrush::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_PatternBrush", current_version, *this); }

void DS_PatternBrush::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_PatternBrush::fields(params::FieldList& f)
{
    f.link("pattern_image", pattern_image, params::KeyKind::Picture);
    f.param("flip_vertical", flip_vertical, params::Apply::stored);
    f.param("flip_horizontal", flip_horizontal, params::Apply::stored);
    f.param("angle", angle, params::Apply::stored);
    // The minimum of 1 matters because coordinate_transform() divides by the zoom's output.
    f.param("zoom", zoom, params::Apply::notify, {.min = 1});
    f.param("offset_x", offset_x, params::Apply::notify);
    f.param("offset_y", offset_y, params::Apply::notify);
    f.base<DS_FX_Constructor>(*this);
}

void DS_PatternBrush::load_device_resources(std::shared_ptr<gfx::Texture> mask)
{
    DS_FX_Constructor::load_device_resources(std::move(mask));
    // Cleared before the manager is looked up, so without one the image height stays 0 and draw()
    // does nothing.
    frames.clear();
    frame_durations.clear();
    image_width = image_height = 0;
    frame_index = 0;
    DS_DocResManager* resources = resources::current_resource_manager();
    if (resources == nullptr) return;
    const params::FileKey& key = pattern_image.key();
    // Module pictures go through the call for animated ones; other keys use the ordinary texture
    // lookup.
    const TextureList& list = key.is_module() ? resources->animated_module_picture(key) : resources->textures(key);
    frames = list.frames;
    frame_durations = list.frame_times;
    // A list whose frames could not be made on this device has nothing to draw.
    if (!frames.empty()) {
        image_width = list.width;
        image_height = list.height;
    }
    image_aspect = list.aspect;
    // Durations without their frames would send the index past the frame list.
    if (frame_durations.size() > frames.size()) frame_durations.resize(frames.size());
}

void DS_PatternBrush::advance(float time)
{
    DS_FX_Constructor::advance(time);
    const float t = brush_time();
    // Brush time that has fallen behind the frame's start would hold the frame until it caught up,
    // so the frame's timing restarts from the present.
    if (t - frame_start < 0) frame_start = t;
    // At most one frame is stepped per call, and the new frame counts from t: with durations of
    // 0.1, a gap of 0.25 still moves on by one. The index wraps at the number of durations, so
    // with 3 frames and 2 durations only the first two are shown.
    if (!frame_durations.empty() && frame_durations[frame_index] < t - frame_start) {
        frame_start = t;
        frame_index = (frame_index + 1) % static_cast<std::uint32_t>(frame_durations.size());
    }
}

std::array<float, 4> DS_PatternBrush::coordinate_transform(std::uint32_t width, std::uint32_t height)
{
    const float z = zoom.output();
    // Counts how often the image fits across the picture: 1920 over an image 256 wide is 7.5
    // repeats at zoom output 1 and 3.75 at 2. The members stay positive; a flip only negates the
    // local copies. The image size must not be 0 here.
    horizontal_repeat = static_cast<float>(width) / (static_cast<float>(image_width) * z);
    vertical_repeat = static_cast<float>(height) / (static_cast<float>(image_height) * z);
    const float su = flip_horizontal.value() != 0 ? -horizontal_repeat : horizontal_repeat;
    const float sv = flip_vertical.value() != 0 ? -vertical_repeat : vertical_repeat;
    const float r = static_cast<float>(angle.value()) * std::numbers::pi_v<float> / 180.0f;
    const core::Matrix m = core::matrix_multiply(core::matrix_scaling(su, sv, 1), core::matrix_rotation_z(r));
    // Only the upper left 2 x 2 part is needed, given row by row; the offset goes to the effect
    // separately.
    return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]};
}

void DS_PatternBrush::draw(DS_ABRender& layer)
{
    // Height 0 means no frames were loaded. Leaving here also avoids the divisions by the image
    // size below.
    if (image_height == 0) return;
    media::Effect& fx = effect();
    if (!frames.empty()) fx.set_texture("Pattern", frames[frame_index]);
    const std::array<float, 4> transform = coordinate_transform(layer.picture_width(), layer.picture_height());
    // This is the image's own aspect, 512 x 256 giving (2, 1), and is a separate parameter from
    // the "Scale" that feed_and_draw() sets from the picture's aspect.
    const float scale[2] = {static_cast<float>(image_width) / static_cast<float>(image_height), 1.0f};
    const float offset[2] = {offset_x.output(), offset_y.output()};
    fx.set_float_array("scale", scale, 2);
    fx.set_float_array("offset", offset, 2);
    fx.set_float_array("coord_transf", transform.data(), 4);
    feed_and_draw(layer);
}

void DS_PatternBrushC::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_PatternBrushC::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_PatternBrushC", current_version, *this); }

// Adds no fields of its own: the record is just a DS_PatternBrush part under another name.
void DS_PatternBrushC::fields(params::FieldList& f) { f.base<DS_PatternBrush>(*this); }
