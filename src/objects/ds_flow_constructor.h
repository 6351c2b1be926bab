// objects/ds_flow_constructor.h: DS_FlowConstructor, sprites streaming in one direction.
//
// Snow, leaves, bubbles, stars: each sprite moves along the flow direction at a speed
// proportional to its size factor (a cheap depth effect), wobbles sideways by a random
// turbulence, and wraps around the rectangle, or bounces inside it on an axis the rectangle
// does not span. Its orientation turns sprites to the flow or mirrors them by their motion.
// A controller on the direction recomputes the flow vectors whenever it changes (and when a
// copy binds its own).
// Depends on objects/ds_particle_system_ctrl.h, params. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math.h"
#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"
#include "params/media_param_t.h"
#include "params/param_binder.h"
#include "params/scaled_param.h"

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 3;

    DS_FlowConstructor();
    // Copies every member and binds the copy's own direction controller.
    DS_FlowConstructor(const DS_FlowConstructor& other);
    ~DS_FlowConstructor() override = default;

    // Record: direction, turbulence, rate, speed, orientation (version 2: 0 or 1; from 3:
    // plain), then the DS_BaseSpriteProp record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Flow start: a random wobble, a random point of the rectangle, the flow's shape.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Flow step: move, bounce or wrap at the edges, mirror by the motion, new wobbles.
    void advance_sprite(SpriteRecord& sprite) override;

    MediaParamT<std::uint32_t> direction{0};                   // degrees counter-clockwise from +x
    MediaFloat<unsigned int> turbulence{0, 3.0f, 0.0f};        // output: wobble strength A
    MediaFloat<unsigned int> turbulence_rate{0, 0.25f, 0.0f};  // output: new wobbles a second R
    float speed = 0;                                           // pixels a second at size factor 1
    MediaParamT<std::int32_t> orientation{0};                  // 0 upright, 1 along the flow, 2/3 mirrored
    core::Matrix flow_matrix = core::Matrix::identity();       // rotation about z by 360 - direction
    core::Vector4 flow{};                                      // D: the flow velocity at size factor 1
    core::Vector4 across{};                                    // P: the unit vector across the flow

protected:
    // Half extents at size factor x size / 2, the colour, and the axes of the orientation.
    void flow_shape(SpriteRecord& sprite) const;

private:
    void on_direction(std::uint32_t degrees);

    ParamBinder<DS_FlowConstructor> binder_{*this};
};
