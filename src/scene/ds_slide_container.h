// scene/ds_slide_container.h: DS_SlideContainer, one slide: timing, a layer and objects.
//
// A slide fades in from black for `fade_in` seconds, shows for `display_time` seconds and
// fades out for `fade_out` seconds. Its layer paints the whole screen; its scene objects are
// read as descriptions and turned into render objects once, right after loading.
// What it does not do: decide when it is shown (the slide show does).
// Depends on scene/ds_2d_light.h, stage/ds_abobj.h, params, document.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "params/field_list.h"
#include "params/field_visitor.h"
#include "params/media_param_t.h"
#include "scene/ds_2d_light.h"
#include "stage/ds_abobj.h"

class DS_SlideContainer : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 1;

    DS_SlideContainer();
    ~DS_SlideContainer() override;
    DS_SlideContainer(const DS_SlideContainer&) = delete;
    DS_SlideContainer& operator=(const DS_SlideContainer&) = delete;

    // Record: fade-in, fade-out, display time, option, name, the layer (a record of the
    // layer family) and the object descriptions (records of the scene-object family).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The slide's own fields; its layer and objects are records of their families.
    virtual void describe(params::FieldVisitor& fields);
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // The layer's and every render object's; the layer's restore runs at activation.
    virtual void release_device_objects();
    void restore_object_device_objects();
    // The slide stops being shown: its layer and render objects let go of what they made for
    // drawing; activation makes it again.
    void release_shown_objects();

    // Prepares the layer (at size 1 x 1), turns the descriptions into render objects in
    // document order and drops the descriptions.
    void prepare_after_loading();
    // Advances the layer, then every object in document order.
    void update(float time);
    // Seconds from the start of its fade-in to the end of its fade-out.
    [[nodiscard]] std::uint32_t cycle_seconds() const { return fade_in.value() + display_time.value() + fade_out.value(); }

    MediaParamT<std::uint32_t> fade_in{1};                            // whole seconds
    MediaParamT<std::uint32_t> fade_out{1};                           // whole seconds
    MediaParamT<std::uint32_t> display_time{10};                      // whole seconds between the fades
    MediaParamT<std::int32_t> option{0};                              // stored and written back, not used by playback
    MediaParamTB<ds_string> name;                                     // e.g. "Slide 0"
    std::shared_ptr<DS_2D_Light> layer;                               // null when the document named no known layer
    std::vector<std::shared_ptr<DS_ABObj>> objects;                   // render objects
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> descriptions;  // until prepared

private:
    // The layer's record, then the list of object records: the descriptions not yet turned
    // into render objects and those the render objects own.
    void write_layer_and_objects(DS_IOF_Virtual& out) const;
};
