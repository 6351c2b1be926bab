#include "params/media_rectangle.h"

#include <initializer_list>
#include <utility>

#include "params/param_io.h"

void MediaRectangle::read(document::RecordReader& in)
{
    using Field = MediaParamTB<std::int32_t>*;
    for (const Field field : std::initializer_list<Field>{&left, &right, &top, &bottom, &anchor_x, &anchor_y}) {
        params::read_stored(in, *field);
    }
}

void MediaRectangle::write(DS_IOF_Virtual& out) const
{
    using Field = const MediaParamTB<std::int32_t>*;
    for (const Field field : std::initializer_list<Field>{&left, &right, &top, &bottom, &anchor_x, &anchor_y}) {
        params::write_value(out, *field);
    }
}

void MediaRectangle::describe(params::FieldVisitor& fields)
{
    const std::pair<const char*, MediaParamTB<std::int32_t>*> values[] = {
        {"left", &left}, {"right", &right}, {"top", &top}, {"bottom", &bottom}, {"anchor_x", &anchor_x}, {"anchor_y", &anchor_y}};
    for (const auto& [name, parameter] : values) {
        std::int32_t value = parameter->value();
        params::field(fields, name, value);
        parameter->store_without_notify(value);
    }
}
