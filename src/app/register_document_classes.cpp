/*
 * Fills the class registries that scene loading uses to turn a stored name into an object. Each
 * entry pairs a concrete class with the family it is looked up in: slide containers, layers under
 * DS_2D_Light, and scene objects under DS_ABObj_Constructor. Entries exist only after the first
 * call, so it has to come before a document is loaded.
 */
#include "app/register_document_classes.h"

#include "brushes/ds_fire_fx.h"
#include "brushes/ds_light_fx.h"
#include "brushes/ds_water_fx.h"
#include "brushes/ds_waves_fx.h"
#include "brushes/ds_background_copy.h"
#include "brushes/ds_move_fx.h"
#include "brushes/ds_pattern_brush.h"
#include "document/class_registry.h"
#include "scene/ds_2d_light.h"
#include "objects/ds_discharge_constructor.h"
#include "objects/ds_discharge_fx_constructor.h"
#include "objects/ds_flow_constructor.h"
#include "objects/ds_flower_constructor.h"
#include "objects/ds_fog_constructor.h"
#include "objects/ds_lighting_constructor.h"
#include "objects/ds_rain_constructor.h"
#include "objects/ds_stat_obj_constructor.h"
#include "objects/ds_bird_constructor.h"
#include "objects/ds_fish_constructor.h"
#include "objects/ds_ghost_constructor.h"
#include "objects/ds_god_ray_constructor.h"
#include "objects/ds_grass_constructor.h"
#include "objects/ds_sparkle_constructor.h"
#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "scene/ds_slide_container.h"
#include "layers/ds_flame_light.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"

namespace app {

void register_document_classes()
{
    // The lambda runs as the initializer of a function-local static, so one thread registers while
    // others wait. If a registration throws, the static stays uninitialized and the next call
    // starts the list again from the top. Nothing called from inside may call
    // register_document_classes() again, as re-entering the initialization is undefined behaviour.
    [[maybe_unused]] static const bool registered = [] {
        using document::register_class;
        // Slides and layers.
        register_class<DS_SlideContainer, DS_SlideContainer>(u"DS_SlideContainer");
        // The family's base class is registered too, so a document can name a plain DS_2D_Light as
        // a layer.
        register_class<DS_2D_Light, DS_2D_Light>(u"DS_2D_Light");
        register_class<DS_FlameLight, DS_2D_Light>(u"DS_FlameLight");
        // Scene objects: brushes.
        register_class<DS_FireFX, DS_ABObj_Constructor>(u"DS_FireFX");
        register_class<DS_LightFX, DS_ABObj_Constructor>(u"DS_LightFX");
        register_class<DS_WaterFX, DS_ABObj_Constructor>(u"DS_WaterFX");
        register_class<DS_WavesFX, DS_ABObj_Constructor>(u"DS_WavesFX");
        register_class<DS_PatternBrush, DS_ABObj_Constructor>(u"DS_PatternBrush");
        // A separate name from DS_PatternBrush: each stored name leads to its own class.
        register_class<DS_PatternBrushC, DS_ABObj_Constructor>(u"DS_PatternBrushC");
        register_class<DS_BackgroundCopy, DS_ABObj_Constructor>(u"DS_BackgroundCopy");
        register_class<DS_MoveFX, DS_ABObj_Constructor>(u"DS_MoveFX");
        // Scene objects: sprite families.
        register_class<DS_StatObjConstructor, DS_ABObj_Constructor>(u"DS_StatObjConstructor");
        register_class<DS_FlowerConstructor, DS_ABObj_Constructor>(u"DS_FlowerConstructor");
        register_class<DS_DischargeConstructor, DS_ABObj_Constructor>(u"DS_DischargeConstructor");
        register_class<DS_FlowConstructor, DS_ABObj_Constructor>(u"DS_FlowConstructor");
        register_class<DS_RainConstructor, DS_ABObj_Constructor>(u"DS_RainConstructor");
        register_class<DS_FogConstructor, DS_ABObj_Constructor>(u"DS_FogConstructor");
        register_class<DS_LightingConstructor, DS_ABObj_Constructor>(u"DS_LightingConstructor");
        register_class<DS_DischargeFXConstructor, DS_ABObj_Constructor>(u"DS_DischargeFXConstructor");
        register_class<DS_FishConstructor, DS_ABObj_Constructor>(u"DS_FishConstructor");
        register_class<DS_BirdConstructor, DS_ABObj_Constructor>(u"DS_BirdConstructor");
        register_class<DS_GhostConstructor, DS_ABObj_Constructor>(u"DS_GhostConstructor");
        register_class<DS_GodRayConstructor, DS_ABObj_Constructor>(u"DS_GodRayConstructor");
        register_class<DS_SparkleConstructor, DS_ABObj_Constructor>(u"DS_SparkleConstructor");
        register_class<DS_GrassConstructor, DS_ABObj_Constructor>(u"DS_GrassConstructor");
        // Scene objects: 3D objects.
        register_class<DS_ButterflyConstructor, DS_ABObj_Constructor>(u"DS_ButterflyConstructor");
        register_class<DS_ClockConstructor, DS_ABObj_Constructor>(u"DS_ClockConstructor");
        // The string is what documents hold and is independent of the C++ name. Renaming the class
        // must leave the string alone, or existing documents would no longer find it.
        register_class<DS_3D_in_2D_array_Constructor, DS_ABObj_Constructor>(u"DS_3D_in_2D_array_Constructor");
        // Special layers.
        register_class<DS_MatrixCodeLight, DS_2D_Light>(u"DS_MatrixCodeLight");
        register_class<DS_WaterRingLight, DS_2D_Light>(u"DS_WaterRingLight");
        // The spelling is part of the stored name, so it has to stay as it is.
        register_class<FakeUndervater, DS_2D_Light>(u"FakeUndervater");
        register_class<FakeLake2D, DS_2D_Light>(u"FakeLake2D");
        // These layers share the DS_2D_Light family with the plain layer above; under another
        // family, a lookup among layers would miss them.
        register_class<DS_GlassBallLight, DS_2D_Light>(u"DS_GlassBallLight");
        // The value carries no result; it only gives the static something to hold.
        return true;
    }();
}

}  // namespace app
