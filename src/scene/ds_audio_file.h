// scene/ds_audio_file.h: DS_AudioFile, one sound file that a document carries.
//
// A display name, the path the authoring tool stored (rewritten to the extracted copy when
// the sound is played) and the file's bytes. Extracting and playing the sound belongs to the
// application's sound playlist.
// Depends on document. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "params/field_list.h"
#include "params/field_visitor.h"

class DS_AudioFile final : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 1;

    // Record: name (string), then a named blob: the bytes and the path.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields);
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    ds_string name;                   // display name
    ds_string path;                   // full path of the sound file
    std::vector<std::byte> contents;  // empty: nothing embedded
};
