#include "scene/ds_audio_file.h"

#include "document/record_writer.h"

void DS_AudioFile::read(document::RecordReader& in, std::int32_t /*version*/)
{
    name = in.read_string();
    document::NamedBlob blob = in.read_named_blob();
    contents = std::move(blob.data);
    path = std::move(blob.name);
}

void DS_AudioFile::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_AudioFile", current_version);
    out.write_string(name);
    document::NamedBlob blob;
    blob.data = contents;
    blob.name = path;
    out.write_named_blob(blob);
}

void DS_AudioFile::describe(params::FieldVisitor& fields)
{
    params::field(fields, "name", name);
    params::field(fields, "path", path);
    fields.bytes("file", contents);
}
