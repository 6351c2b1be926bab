#include "objects/ds_base_sprite_prop.h"

#include <cmath>

#include "document/record_writer.h"
#include "params/param_io.h"
#include "stage/doc_res_manager.h"

namespace {
constexpr std::size_t min_file_record = 16;
}

void DS_BaseSpriteProp::read(document::RecordReader& in, std::int32_t version)
{
    in.read_base<DS_ViewObjCtrl>(*this);
    params::read_stored(in, count);
    if (version <= 2) params::read_stored(in, speed);
    params::read_stored(in, size);
    params::read_notify(in, transparency);
    params::read_stored(in, blend_mode);
    params::read_stored(in, colour);
    fade_speed = in.read_float();
    alpha_factor_min = in.read_float();
    alpha_factor_max = in.read_float();
    size_factor_min = in.read_float();
    size_factor_max = in.read_float();
    if (version == 1) {
        in.read_list(min_file_record, [&] { legacy_frames.push_back(in.read_file_record()); });
        legacy_second_image = in.read_file_record();
    } else {
        main_image.read(in);
        second_image.read(in);
    }
    spare_count = in.read_uint();
    spare_rate = in.read_float();
    frame_count = in.read_uint();
    frame_rate = in.read_float();
    animated = in.read_bool();
    if (version == 1) {
        in.read_list(4, [&] { legacy_delays.push_back(in.read_float()); });
        return;
    }
    if (version >= 4) image_mode = in.read_int();
    if (version >= 5) {
        params::read_stored(in, flip_vertical);
        params::read_stored(in, flip_horizontal);
    }
    if (version >= 6) params::read_stored(in, static_geometry);
}

void DS_BaseSpriteProp::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_BaseSpriteProp", current_version);
    DS_ViewObjCtrl::write(out);
    params::write_value(out, count);
    params::write_value(out, size);
    params::write_value(out, transparency);
    params::write_value(out, blend_mode);
    params::write_value(out, colour);
    for (float v : {fade_speed, alpha_factor_min, alpha_factor_max, size_factor_min, size_factor_max}) out.write_float(v);
    main_image.write(out);
    second_image.write(out);
    out.write_uint(spare_count);
    out.write_float(spare_rate);
    out.write_uint(frame_count);
    out.write_float(frame_rate);
    out.write_bool(animated);
    out.write_int(image_mode);
    params::write_value(out, flip_vertical);
    params::write_value(out, flip_horizontal);
    params::write_value(out, static_geometry);
}

void DS_BaseSpriteProp::describe(params::FieldVisitor& fields)
{
    using params::field;
    DS_ViewObjCtrl::describe(fields);
    field(fields, "count", count, 0, kMaxSprites);
    field(fields, "size", size);
    field(fields, "transparency", transparency, 0, 100);
    field(fields, "blend_mode", blend_mode);
    field(fields, "colour", colour);
    field(fields, "fade_speed", fade_speed);
    field(fields, "alpha_factor_min", alpha_factor_min);
    field(fields, "alpha_factor_max", alpha_factor_max);
    field(fields, "size_factor_min", size_factor_min);
    field(fields, "size_factor_max", size_factor_max);
    field(fields, "main_image", main_image, params::KeyKind::Picture);
    field(fields, "second_image", second_image, params::KeyKind::Picture);
    field(fields, "spare_count", spare_count);
    field(fields, "spare_rate", spare_rate);
    field(fields, "frame_count", frame_count, 1, kMaxFrames);
    field(fields, "frame_rate", frame_rate, 0.0f);
    field(fields, "animated", animated);
    field(fields, "image_mode", image_mode);
    field(fields, "flip_vertical", flip_vertical);
    field(fields, "flip_horizontal", flip_horizontal);
    field(fields, "static_geometry", static_geometry);
}

std::uint32_t DS_BaseSpriteProp::next_frame(std::uint32_t index) const { return frame_count == 0 ? 0 : (index + 1) % frame_count; }

void DS_BaseSpriteProp::refresh_colour(SpriteRecord& sprite) const
{
    const float alpha = static_cast<float>(transparency.output()) * sprite.alpha_factor;
    // Truncated toward zero, then its low byte: a factor above 1 wraps as the stored scenes
    // expect, and a value no integer holds gives 0.
    const std::uint32_t a = std::isfinite(alpha) && std::fabs(alpha) < 2.0e9f
                                ? static_cast<std::uint32_t>(static_cast<std::int32_t>(alpha)) & 0xFFu
                                : 0u;
    const std::uint32_t bgr = colour.value();
    sprite.colour = a << 24 | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

void DS_BaseSpriteProp::set_half_extents(SpriteRecord& sprite, float e)
{
    if (sprite.aspect < 1) {
        sprite.half_width = e;
        sprite.half_height = sprite.aspect * e;
    } else {
        sprite.half_height = e;
        sprite.half_width = e / sprite.aspect;
    }
}

void DS_BaseSpriteProp::complete_legacy_images(DS_DocResManager& manager)
{
    if (main_image.key().name.empty() && !legacy_frames.empty())
        main_image.store_without_notify(manager.add_animated_image(legacy_frames, legacy_delays));
    if (!legacy_second_image.data.empty()) second_image.store_without_notify(manager.add_still_image(legacy_second_image));
    legacy_frames.clear();
    legacy_delays.clear();
}
