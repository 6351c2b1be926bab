// objects/ds_rain_constructor.h: DS_RainConstructor, falling drops that fade in and out.
//
// A flow (objects/ds_flow_constructor.h) whose sprites start with a random alpha factor and
// fade at their fade rate; a drop that has faded out starts again at a new random place and
// fades back in. By default drops fall straight down at 2000 pixels a second (times their
// size factor, 0.5 to 1), turned with the flow and a further 270 degrees.
// Depends on objects/ds_flow_constructor.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_flow_constructor.h"
#include "params/field_list.h"

class DS_RainConstructor : public DS_FlowConstructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_RainConstructor();
    DS_RainConstructor(const DS_RainConstructor&) = default;
    ~DS_RainConstructor() override = default;

    // Record: a complete DS_FlowConstructor record (the version is not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Flow start, then drop start: a random alpha factor and the drop's turn.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Flow step, then drop fade.
    void advance_sprite(SpriteRecord& sprite) override;

    core::Matrix drop_matrix;  // extra turn of drops along the flow: 3 pi / 2 about z

private:
    void drop_start(SpriteRecord& sprite) const;
};
