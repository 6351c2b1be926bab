/*
 * Enters the slide class and the layer class in the document registry, each heading its own
 * family.
 */
#include "scene/register_scene_classes.h"

#include "document/class_registry.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"

namespace scene {

void register_classes()
{
    document::register_class<DS_SlideContainer, DS_SlideContainer>(u"DS_SlideContainer");
    document::register_class<DS_2D_Light, DS_2D_Light>(u"DS_2D_Light");
}

}  // namespace scene
