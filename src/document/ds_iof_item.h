// document/ds_iof_item.h: the base of every class that has a record in the document.
//
// Writing is virtual (each class writes its frame and fields through a DS_IOF_Virtual, see
// document/record_writer.h). Reading is not: every class has a non-virtual
//     void read(document::RecordReader& in, std::int32_t version);
// that fills a freshly constructed object, and the class registry or the record reader calls
// it (document/record_reader.h). Document classes implement both over one list of their
// fields (params/field_list.h), in which a base level's record is one entry.
// Depends on document/ds_iof_virtual.h. No threading concerns of its own.
#pragma once

#include "document/ds_iof_virtual.h"

class DS_IOF_Item {
public:
    virtual ~DS_IOF_Item() = default;

    // Writes this object's complete record: class name, the class's current version, fields.
    virtual void write(DS_IOF_Virtual& out) const = 0;

protected:
    DS_IOF_Item() = default;
    DS_IOF_Item(const DS_IOF_Item&) = default;
    DS_IOF_Item& operator=(const DS_IOF_Item&) = default;
};
