/*
 * Maps the description to and from its record through one ordered field list, and creates render
 * objects from copies of itself. Plain values are listed directly, while the two embedded files
 * and the direction use hooks with their own read, write and describe steps. Reading or describing
 * the direction ends in set_direction, which keeps the two unit vectors in step with the stored
 * degrees.
 */
#include "objects3d/ds_3d_in_2d_array_constructor.h"

#include <numbers>

#include "objects3d/ds_3d_in_2d_array.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

void DS_3D_in_2D_array_Constructor::set_direction(std::int32_t degrees)
{
    // The degrees are kept as given, not reduced to one turn, so the record gets back the same
    // number.
    direction_ = degrees;
    // Rotates the x axis by a degrees and negates y because the screen's y runs down: 90 turns (1,
    // 0) into (0, 1), which becomes (0, -1), upwards.
    const auto along = [](float a) {
        const core::Vector4 v = core::vec4_transform({1, 0, 0, 0}, core::matrix_rotation_z(a * std::numbers::pi_v<float> / 180.0f));
        return core::Vector2{v.x, -v.y};
    };
    drift_ = along(static_cast<float>(degrees));
    // At 0 degrees the drift is (1, 0) and the sideways vector (0, -1), which match the members'
    // initial values.
    sideways_ = along(static_cast<float>(degrees) + 90);
}

namespace {

// A file the record carries itself (file record: id, module, bytes, file name); the tool sees
// its bytes under `name` and its file name under `name`_name.
params::Hook file_hook(const std::string& name, document::FileRecord& file)
{
    // The three functions hold a reference to file, so the record must outlive the hook; the name
    // is copied.
    return {.read = [&file](document::RecordReader& in) { in.stream().read_file_record(file); },
            .write = [&file](DS_IOF_Virtual& out) { out.write_file_record(file); },
            .describe =
                [name, &file](params::FieldVisitor& fields) {
                    fields.bytes(name, file.data);
                    params::field(fields, name + "_name", file.file_name);
                }};
}

}  // namespace

void DS_3D_in_2D_array_Constructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_3D_in_2D_array_Constructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_3D_in_2D_array_Constructor", current_version, *this);
}

void DS_3D_in_2D_array_Constructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_3D_in_2D_array_Constructor::fields(params::FieldList& f)
{
    f.value("name", name);  // the name twice: here and in the base level
    f.param("count", count, params::Apply::stored, {.min = 0, .max = max_copies});
    f.hook(file_hook("mesh", mesh));
    f.hook(file_hook("image", image));
    f.param("size", size, params::Apply::stored);
    f.param("speed", speed, params::Apply::stored);
    f.param("wobble", wobble, params::Apply::stored);
    f.param("wobble_rate", wobble_rate, params::Apply::stored);
    f.param("tumble", tumble, params::Apply::stored);
    // Degrees, stored unsigned; setting it turns the copies.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    // The signed degrees travel as unsigned: -90 is written as 4294967206, and the
                    // cast back restores -90.
                    std::uint32_t degrees = static_cast<std::uint32_t>(direction_);
                    in.stream().read_uint(degrees);
                    set_direction(static_cast<std::int32_t>(degrees));
                },
            .write = [this](DS_IOF_Virtual& out) { out.write_uint(static_cast<std::uint32_t>(direction_)); },
            .describe =
                [this](params::FieldVisitor& fields) {
                    // The visitor gets a local copy, since changing direction_ directly would
                    // leave drift_ and sideways_ at the old angle.
                    std::int32_t degrees = direction_;
                    params::field(fields, "direction", degrees);
                    set_direction(degrees);
                }});
    f.base<DS_ABObj_Constructor>(*this);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::create_render_object() const
{
    return std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

std::unique_ptr<DS_ABObj_Constructor> DS_3D_in_2D_array_Constructor::clone() const
{
    return std::make_unique<DS_3D_in_2D_array_Constructor>(*this);
}
