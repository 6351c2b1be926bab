/*
 * Stores the settings shared by sprite descriptions through one ordered field list, and turns them
 * into values for single sprites. Reading a version 1 record only parks its pictures and delays in
 * the legacy members, so complete_legacy_images has to run with a resource manager before the
 * image links can stand for them. The colour and extent helpers write into the sprite record they
 * are given and leave the description unchanged.
 */
#include "objects/ds_base_sprite_prop.h"

#include <cmath>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/doc_res_manager.h"

namespace {
constexpr std::size_t min_file_record = 16;
}

void DS_BaseSpriteProp::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_BaseSpriteProp::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_BaseSpriteProp", current_version, *this); }

void DS_BaseSpriteProp::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_BaseSpriteProp::fields(params::FieldList& f)
{
    // The base record comes first, and the order of these calls is the stored layout: moving one,
    // or adding one without a version bound, would put older records out of step.
    f.base<DS_ViewObjCtrl>(*this);
    f.param("count", count, params::Apply::stored, {.min = 0, .max = kMaxSprites});
    f.param("speed", speed, params::Apply::stored, {.until = 2});  // the clock rate; the view level holds it since
    f.param("size", size, params::Apply::stored);
    f.param("transparency", transparency, params::Apply::notify, {.min = 0, .max = 100});
    f.param("blend_mode", blend_mode, params::Apply::stored);
    f.colour("colour", colour, params::Apply::stored);
    f.value("fade_speed", fade_speed);
    f.value("alpha_factor_min", alpha_factor_min);
    f.value("alpha_factor_max", alpha_factor_max);
    f.value("size_factor_min", size_factor_min);
    f.value("size_factor_max", size_factor_max);
    // Version 1 carries its pictures as a list of files and a file; complete_legacy_images
    // turns them into links once a resource manager is there.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    in.read_list(min_file_record, [&] { legacy_frames.push_back(in.read_file_record()); });
                    in.stream().read_file_record(legacy_second_image);
                }},
           {.until = 1});
    f.link("main_image", main_image, params::KeyKind::Picture, {.since = 2});
    f.link("second_image", second_image, params::KeyKind::Picture, {.since = 2});
    f.value("spare_count", spare_count);
    f.value("spare_rate", spare_rate);
    f.value("frame_count", frame_count, {.min = 1, .max = kMaxFrames});
    f.value("frame_rate", frame_rate, {.min = 0});
    f.value("animated", animated);
    // The delays lie after the frame fields in a version 1 record, apart from their pictures,
    // hence a second hook.
    f.hook({.read = [this](document::RecordReader& in) { in.read_list(4, [&] { legacy_delays.push_back(in.read_float()); }); }},
           {.until = 1});
    f.value("image_mode", image_mode, {.since = 4});
    f.param("flip_vertical", flip_vertical, params::Apply::stored, {.since = 5});
    f.param("flip_horizontal", flip_horizontal, params::Apply::stored, {.since = 5});
    f.param("static_geometry", static_geometry, params::Apply::stored, {.since = 6});
}

// With 4 frames, index 3 wraps to 0; the zero test keeps the remainder from dividing by zero.
std::uint32_t DS_BaseSpriteProp::next_frame(std::uint32_t index) const { return frame_count == 0 ? 0 : (index + 1) % frame_count; }

void DS_BaseSpriteProp::refresh_colour(SpriteRecord& sprite) const
{
    // An output of 255 with factor 1.5 gives 382.5, cut to 382, whose low byte is 126.
    const float alpha = static_cast<float>(transparency.output()) * sprite.alpha_factor;
    // Truncated toward zero, then its low byte: a factor above 1 wraps as the stored scenes
    // expect, and a value no integer holds gives 0.
    const std::uint32_t a =
        std::isfinite(alpha) && std::fabs(alpha) < 2.0e9f ? static_cast<std::uint32_t>(static_cast<std::int32_t>(alpha)) & 0xFFu : 0u;
    const std::uint32_t bgr = colour.value();
    // Red and blue change places: tint 0x0000FF with alpha 255 becomes 0xFFFF0000.
    sprite.colour = a << 24 | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

void DS_BaseSpriteProp::set_half_extents(SpriteRecord& sprite, float e)
{
    // Aspect is height over width: with e = 50, aspect 0.5 gives 50 by 25 and aspect 2 gives 25 by
    // 50. The signs are set afresh, so a caller that mirrors by a negative half width must do so
    // afterwards.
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
    // A main image link that already has a name wins over the legacy frames.
    if (main_image.key().name.empty() && !legacy_frames.empty())
        main_image.store_without_notify(manager.add_animated_image(legacy_frames, legacy_delays));
    if (!legacy_second_image.data.empty()) second_image.store_without_notify(manager.add_still_image(legacy_second_image));
    legacy_frames.clear();
    legacy_delays.clear();
}
