/*
 * Makes a still image's strip jump about at random by overriding next_frame alone, with no stored
 * fields beyond the base record.
 */
#include "objects/ds_discharge_constructor.h"

#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

void DS_DischargeConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_DischargeConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_DischargeConstructor", current_version, *this);
}

void DS_DischargeConstructor::fields(params::FieldList& f) { f.base<DS_StatObjConstructor>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_DischargeConstructor::clone() const { return std::make_unique<DS_DischargeConstructor>(*this); }

std::uint32_t DS_DischargeConstructor::next_frame(std::uint32_t index) const
{
    // With one frame the loop below would never leave index 0, and with none the remainder would
    // divide by zero.
    if (frame_count < 2) return 0;
    // The generator runs through every value, so this ends within a few draws.
    for (;;) {
        // With 4 frames and index 2, a draw of 6 is rejected and 7 gives frame 3.
        const auto frame = static_cast<std::uint32_t>(core::crt_rand()) % frame_count;
        if (frame != index) return frame;
    }
}
