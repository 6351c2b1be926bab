// objects/ds_discharge_constructor.h: DS_DischargeConstructor, a still image whose strip
// frames show in random order.
//
// An electric arc flickering through its variants: a static image (see
// objects/ds_stat_obj_constructor.h) whose next strip frame is a random frame other than the
// current one. A strip of fewer than two frames has no other frame and stays at frame 0.
// Depends on objects/ds_stat_obj_constructor.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_stat_obj_constructor.h"
#include "params/field_list.h"

class DS_DischargeConstructor : public DS_StatObjConstructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_DischargeConstructor() = default;
    DS_DischargeConstructor(const DS_DischargeConstructor&) = default;
    ~DS_DischargeConstructor() override = default;

    // Record: a complete DS_StatObjConstructor record only.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // A random frame other than `index`.
    [[nodiscard]] std::uint32_t next_frame(std::uint32_t index) const override;
};
