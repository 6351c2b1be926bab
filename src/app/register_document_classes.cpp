#include "app/register_document_classes.h"

#include "brushes/ds_light_fx.h"
#include "brushes/ds_water_fx.h"
#include "brushes/ds_waves_fx.h"
#include "document/class_registry.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"

namespace app {

void register_document_classes()
{
    [[maybe_unused]] static const bool registered = [] {
        using document::register_class;
        // Slides and layers.
        register_class<DS_SlideContainer, DS_SlideContainer>(u"DS_SlideContainer");
        register_class<DS_2D_Light, DS_2D_Light>(u"DS_2D_Light");
        // Scene objects: brushes.
        register_class<DS_LightFX, DS_ABObj_Constructor>(u"DS_LightFX");
        register_class<DS_WaterFX, DS_ABObj_Constructor>(u"DS_WaterFX");
        register_class<DS_WavesFX, DS_ABObj_Constructor>(u"DS_WavesFX");
        return true;
    }();
}

}  // namespace app
