#include "app/register_document_classes.h"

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
        // Scene objects.
        return true;
    }();
}

}  // namespace app
