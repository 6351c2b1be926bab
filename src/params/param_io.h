// params/param_io.h: a parameter's value inside a class record.
//
// read_notify reads the wire form into a copy of the current value and applies it with
// set_value, so controllers hear of it exactly when it is a change (and a read past the end
// of the document changes nothing). read_stored stores without notifying, for the fields a
// class stores directly. write_value writes the same wire form.
// Wire forms: int32 for int, uint32 for unsigned, three floats for a core::Vector3, point, string,
// and for a file key its name then an int64 stamp.
// Depends on document/record_reader.h, params/media_param.h (and its core::Vector3),
// params/file_key.h. Single-threaded.
#pragma once

#include "document/record_reader.h"
#include "params/file_key.h"
#include "params/media_param.h"

namespace params {

inline void read_wire(document::RecordReader& in, std::int32_t& value) { in.stream().read_int(value); }
inline void read_wire(document::RecordReader& in, std::uint32_t& value) { in.stream().read_uint(value); }
inline void read_wire(document::RecordReader& in, document::Point& value) { in.stream().read_point(value); }
inline void read_wire(document::RecordReader& in, ds_string& value)
{
    ds_string text;  // a stored empty string must give an empty value
    in.stream().read_string(text);
    if (!in.ended()) value = std::move(text);
}
inline void read_wire(document::RecordReader& in, core::Vector3& value)
{
    in.stream().read_float(value.x);
    in.stream().read_float(value.y);
    in.stream().read_float(value.z);
}
inline void read_wire(document::RecordReader& in, FileKey& value)
{
    read_wire(in, value.name);
    in.stream().read_int64(value.stamp);
}

inline void write_wire(DS_IOF_Virtual& out, const std::int32_t& value) { out.write_int(value); }
inline void write_wire(DS_IOF_Virtual& out, const std::uint32_t& value) { out.write_uint(value); }
inline void write_wire(DS_IOF_Virtual& out, const document::Point& value) { out.write_point(value); }
inline void write_wire(DS_IOF_Virtual& out, const ds_string& value) { out.write_string(value); }
inline void write_wire(DS_IOF_Virtual& out, const core::Vector3& value)
{
    out.write_float(value.x);
    out.write_float(value.y);
    out.write_float(value.z);
}
inline void write_wire(DS_IOF_Virtual& out, const FileKey& value)
{
    out.write_string(value.name);
    out.write_int64(value.stamp);
}

template <class T>
void read_notify(document::RecordReader& in, MediaParamTB<T>& param)
{
    T value = param.value();
    read_wire(in, value);
    param.set_value(value);
}

template <class T>
void read_stored(document::RecordReader& in, MediaParamTB<T>& param)
{
    T value = param.value();
    read_wire(in, value);
    param.store_without_notify(value);
}

template <class T>
void write_value(DS_IOF_Virtual& out, const MediaParamTB<T>& param)
{
    write_wire(out, param.value());
}

}  // namespace params
