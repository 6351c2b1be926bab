/*
 * Reads, writes and describes the root level of a scene object's description by passing one shared
 * field list to the params helpers.
 */
#include "stage/ds_abobj.h"

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

void DS_ABObj_Constructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_ABObj_Constructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_ABObj_Constructor", current_version, *this); }

void DS_ABObj_Constructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

// A field's position here is its position in the record.
void DS_ABObj_Constructor::fields(params::FieldList& f) { f.value("name", name); }
