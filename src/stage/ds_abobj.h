// stage/ds_abobj.h: the two roots of every scene object, its description and its render
// object.
//
// A description (DS_ABObj_Constructor and the levels below it) is what the document stores;
// the slide asks each description for a render object (DS_ABObj), which owns a private copy of
// the description, and then throws the descriptions away. Every frame the slide advances its
// render objects in document order and draws them in reverse order through its layer; an
// object that reads the scene drawn so far says so, and the layer hands it that picture.
// What it does not do: any family's behaviour (sprites, particles, brushes, 3D objects).
// Depends on document (records), stage/ds_abrender.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "document/stream_values.h"
#include "params/field_list.h"
#include "params/field_visitor.h"

class DS_ABRender;
class DS_ABObj;

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 1;

    ~DS_ABObj_Constructor() override = default;

    // Record: the name.
    void read(document::RecordReader& in, std::int32_t version);
    // Writes this level's record ("DS_ABObj_Constructor", version 1, name). Derived levels
    // write their own record and call the level below where their record holds it.
    void write(DS_IOF_Virtual& out) const override;
    // The name; every level below describes its own fields after its base level's.
    virtual void describe(params::FieldVisitor& fields);
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // A new render object owning a copy of this description.
    [[nodiscard]] virtual std::unique_ptr<DS_ABObj> create_render_object() const = 0;
    // A copy of the whole description (each class copies its own members).
    [[nodiscard]] virtual std::unique_ptr<DS_ABObj_Constructor> clone() const = 0;
    // New identities for what the description made (brushes give it a body).
    virtual void renew_identity() {}
    // Asked by a render object on its behalf; no description answers yes yet.
    [[nodiscard]] virtual bool notify_from(DS_ABObj& /*object*/) { return false; }

    ds_string name;  // as the authoring tool shows it, e.g. "Untitled-1.png"; not used for drawing

protected:
    DS_ABObj_Constructor() = default;
    DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;
};

class DS_ABObj {
public:
    explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> description) : description_(std::move(description)) {}
    virtual ~DS_ABObj() = default;
    DS_ABObj(const DS_ABObj&) = delete;
    DS_ABObj& operator=(const DS_ABObj&) = delete;

    // Draws onto the layer through its render interface. Must not allocate or throw.
    virtual void draw(DS_ABRender& layer) = 0;
    // Draws the outline (an editing aid; playback never asks for it).
    virtual void draw_frame(DS_ABRender& /*layer*/, bool /*selected*/) {}
    // Advances to absolute time `time` (seconds). Must not allocate or throw.
    virtual void advance(float time) = 0;
    // The scene size changed: re-derive pixel positions.
    virtual void scene_size_changed() = 0;
    // Before a device reset: let go of default-pool resources (render targets). After it:
    // make them again. The slide calls both for every object it holds.
    virtual void release_device_objects() {}
    virtual void restore_device_objects() {}
    // True when drawing needs the picture drawn so far as a texture.
    [[nodiscard]] virtual bool reads_scene() const { return false; }
    [[nodiscard]] virtual bool hit_test(document::Point /*point*/) const { return false; }
    bool notify_description() { return description_ && description_->notify_from(*this); }

    [[nodiscard]] const DS_ABObj_Constructor* description() const { return description_.get(); }

protected:
    std::unique_ptr<DS_ABObj_Constructor> description_;  // this object's private copy
};
