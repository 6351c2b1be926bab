/*
 * Loads, saves and describes one embedded sound through a single field list, so the three
 * operations cannot drift apart in field order.
 */
#include "scene/ds_audio_file.h"

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

void DS_AudioFile::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_AudioFile::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_AudioFile", current_version, *this); }

void DS_AudioFile::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_AudioFile::fields(params::FieldList& f)
{
    f.value("name", name);
    // The file travels as a named blob: its bytes, then the path it had.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    document::NamedBlob blob;
                    in.stream().read_named_blob(blob);
                    // If the reader has ended, the local blob is dropped, so contents and path
                    // keep their former values together.
                    if (in.ended()) return;
                    contents = std::move(blob.data);
                    path = std::move(blob.name);
                },
            .write =
                [this](DS_IOF_Virtual& out) {
                    // The temporary blob takes copies of the bytes and the path, so saving leaves
                    // the members intact but briefly holds the sound in memory twice.
                    out.write_named_blob(document::NamedBlob{contents, path});
                },
            .describe =
                [this](params::FieldVisitor& fields) {
                    params::field(fields, "path", path);
                    fields.bytes("file", contents);
                }});
}
