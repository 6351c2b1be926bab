#include "scene/ds_slide_container.h"

#include "document/record_writer.h"
#include "params/param_io.h"

DS_SlideContainer::DS_SlideContainer() = default;
DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::read(document::RecordReader& in, std::int32_t /*version*/)
{
    params::read_stored(in, fade_in);
    params::read_stored(in, fade_out);
    params::read_stored(in, display_time);
    params::read_stored(in, option);
    params::read_stored(in, name);
    layer = in.read_polymorphic<DS_2D_Light>();
    in.read_polymorphic_list(descriptions);
}

void DS_SlideContainer::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_SlideContainer", current_version);
    params::write_value(out, fade_in);
    params::write_value(out, fade_out);
    params::write_value(out, display_time);
    params::write_value(out, option);
    params::write_value(out, name);
    if (layer) {
        layer->write(out);
    } else {
        // A slide without a layer still writes a readable record: the base layer's defaults.
        DS_2D_Light().write(out);
    }
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> all = descriptions;
    for (const auto& object : objects) {
        if (object && object->description()) all.push_back(object->description()->clone());
    }
    document::write_record_list(out, all);
}

void DS_SlideContainer::describe(params::FieldVisitor& fields)
{
    params::field(fields, "name", name);
    params::field(fields, "fade_in", fade_in);
    params::field(fields, "fade_out", fade_out);
    params::field(fields, "display_time", display_time);
    params::field(fields, "option", option);
}

void DS_SlideContainer::release_device_objects()
{
    if (layer) layer->release_device_objects();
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
        layer->set_size(1, 1);
    }
    for (const auto& description : descriptions) {
        if (description) objects.push_back(description->create_render_object());
    }
    descriptions.clear();
}

void DS_SlideContainer::update(float time)
{
    if (layer) layer->update(time);
    for (const auto& object : objects) object->advance(time);
}
