/*
 * Carries one slide from its record to drawable objects and back. Reading fills the layer and a
 * list of descriptions; preparation then turns these into render objects, which updating and
 * releasing visit after the layer. Restoring covers the objects alone, since the slide show
 * restores the layer itself just before. Writing works before or after preparation, because it
 * gathers from both lists.
 */
#include "scene/ds_slide_container.h"

#include "document/record_writer.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

DS_SlideContainer::DS_SlideContainer() = default;
DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_SlideContainer::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_SlideContainer", current_version, *this); }

void DS_SlideContainer::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_SlideContainer::fields(params::FieldList& f)
{
    f.param("fade_in", fade_in, params::Apply::stored);
    f.param("fade_out", fade_out, params::Apply::stored);
    f.param("display_time", display_time, params::Apply::stored);
    f.param("option", option, params::Apply::stored);
    f.param("name", name, params::Apply::stored);
    // The layer and the objects: records the tool reaches through the class registries.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    layer = in.read_polymorphic<DS_2D_Light>();
                    in.read_polymorphic_list(descriptions);
                },
            .write = [this](DS_IOF_Virtual& out) { write_layer_and_objects(out); }});
}

void DS_SlideContainer::write_layer_and_objects(DS_IOF_Virtual& out) const
{
    if (layer) {
        layer->write(out);
    } else {
        // A slide without a layer still writes a readable record: the base layer's defaults.
        DS_2D_Light().write(out);
    }
    // Works on a copy, so the clones added below never enter the member list. With three
    // descriptions, an unprepared slide writes those three; once prepared, the list is empty and
    // the three come from the render objects.
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> all = descriptions;
    for (const auto& object : objects) {
        if (object && object->description()) all.push_back(object->description()->clone());
    }
    document::write_record_list(out, all);
}

void DS_SlideContainer::release_device_objects()
{
    if (layer) layer->release_device_objects();
    for (const auto& object : objects) object->release_device_objects();
}

void DS_SlideContainer::release_shown_objects()
{
    if (layer) layer->release_shown_objects();
    // Objects have one release for both hiding and device loss; only the layer tells the two
    // apart.
    for (const auto& object : objects) object->release_device_objects();
}

void DS_SlideContainer::restore_object_device_objects()
{
    for (const auto& object : objects) object->restore_device_objects();
}

void DS_SlideContainer::prepare_after_loading()
{
    if (layer) {
        layer->prepare_after_loading();
        // A placeholder size: activation sets the back buffer's size before the layer is drawn.
        layer->set_size(1, 1);
    }
    for (const auto& description : descriptions) {
        if (description) objects.push_back(description->create_render_object());
    }
    // Without this, saving would write each object twice, once from here and once from its render
    // object.
    descriptions.clear();
}

void DS_SlideContainer::update(float time)
{
    if (layer) layer->update(time);
    for (const auto& object : objects) object->advance(time);
}
