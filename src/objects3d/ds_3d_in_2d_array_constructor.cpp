#include "objects3d/ds_3d_in_2d_array_constructor.h"

#include <numbers>

#include "document/record_writer.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "params/param_io.h"

void DS_3D_in_2D_array_Constructor::set_direction(std::int32_t degrees)
{
    direction_ = degrees;
    const auto along = [](float a) {
        const gfx::Vector4 v = gfx::vec4_transform({1, 0, 0, 0}, gfx::matrix_rotation_z(a * std::numbers::pi_v<float> / 180.0f));
        return gfx::Vector2{v.x, -v.y};
    };
    drift_ = along(static_cast<float>(degrees));
    sideways_ = along(static_cast<float>(degrees) + 90);
}

void DS_3D_in_2D_array_Constructor::read(document::RecordReader& in, std::int32_t /*version*/)
{
    name = in.read_string();
    params::read_stored(in, count);
    mesh = in.read_file_record();
    image = in.read_file_record();
    params::read_stored(in, size);
    params::read_stored(in, speed);
    params::read_stored(in, wobble);
    params::read_stored(in, wobble_rate);
    params::read_stored(in, tumble);
    set_direction(static_cast<std::int32_t>(in.read_uint()));
    in.read_base<DS_ABObj_Constructor>(*this);
}

void DS_3D_in_2D_array_Constructor::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_3D_in_2D_array_Constructor", current_version);
    out.write_string(name);
    params::write_value(out, count);
    out.write_file_record(mesh);
    out.write_file_record(image);
    for (const auto* value : {&size, &speed, &wobble, &wobble_rate, &tumble}) params::write_value(out, *value);
    out.write_uint(static_cast<std::uint32_t>(direction_));
    DS_ABObj_Constructor::write(out);
}

void DS_3D_in_2D_array_Constructor::describe(params::FieldVisitor& fields)
{
    DS_ABObj_Constructor::describe(fields);
    params::field(fields, "count", count, 0, max_copies);
    fields.bytes("mesh", mesh.data);
    params::field(fields, "mesh_name", mesh.file_name);
    fields.bytes("image", image.data);
    params::field(fields, "image_name", image.file_name);
    params::field(fields, "size", size);
    params::field(fields, "speed", speed);
    params::field(fields, "wobble", wobble);
    params::field(fields, "wobble_rate", wobble_rate);
    params::field(fields, "tumble", tumble);
    std::int32_t degrees = direction_;
    params::field(fields, "direction", degrees);
    set_direction(degrees);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::create_render_object() const
{
    return std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

std::unique_ptr<DS_ABObj_Constructor> DS_3D_in_2D_array_Constructor::clone() const
{
    return std::make_unique<DS_3D_in_2D_array_Constructor>(*this);
}
