#include "params/media_rectangle.h"

#include <initializer_list>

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
