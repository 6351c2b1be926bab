#include "stage/ds_abobj.h"

#include "document/record_writer.h"

void DS_ABObj_Constructor::read(document::RecordReader& in, std::int32_t /*version*/)
{
    ds_string stored;
    in.stream().read_string(stored);
    name = std::move(stored);
}

void DS_ABObj_Constructor::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_ABObj_Constructor", current_version);
    out.write_string(name);
}

void DS_ABObj_Constructor::describe(params::FieldVisitor& fields) { params::field(fields, "name", name); }
