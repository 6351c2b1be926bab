// The per-frame path of the sprite families allocates nothing: frames of a slide holding every
// family (the glowing discharge with the program's own picture and effect), and counts that drop and come back within what the sets already
// hold, are run with the global operator new counting (support/allocation_counter.h). Its own binary, because that replaces operator new
// for the whole process.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "objects/ds_bird_constructor.h"
#include "objects/ds_discharge_constructor.h"
#include "objects/ds_ghost_constructor.h"
#include "objects/ds_god_ray_constructor.h"
#include "objects/ds_grass_constructor.h"
#include "objects/ds_sparkle_constructor.h"
#include "objects/ds_discharge_fx_constructor.h"
#include "objects/ds_flower_constructor.h"
#include "objects/ds_fog_constructor.h"
#include "objects/ds_lighting_constructor.h"
#include "objects/ds_rain_constructor.h"
#include "objects/ds_sprite_array_obj.h"
#include "scene/ds_slide_show_light.h"
#include "support/allocation_counter.h"

namespace {

using objects_test::solid;

TEST(SpriteFrameAllocations, FramesAndCountChangesWithinTheSetsAllocateNothing)
{
    const params::FileKey white_key{u"white.bmp", 1};
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> objects;
    auto flow = std::make_shared<DS_FlowConstructor>();
    flow->speed = 40;
    flow->turbulence.set_value(2);
    flow->turbulence_rate.set_value(8);
    flow->orientation.set_value(2);
    auto discharge = std::make_shared<DS_DischargeConstructor>();
    discharge->animated = true;
    discharge->frame_count = 3;
    discharge->frame_rate = 30;
    const std::shared_ptr<DS_ParticleSystemCtrl> all[] = {
        std::make_shared<DS_RainConstructor>(),    flow,
        std::make_shared<DS_FogConstructor>(),     std::make_shared<DS_LightingConstructor>(),
        std::make_shared<DS_FlowerConstructor>(),  discharge,
        std::make_shared<DS_StatObjConstructor>(), std::make_shared<DS_DischargeFXConstructor>(),
        std::make_shared<DS_FishConstructor>(),    std::make_shared<DS_BirdConstructor>(),
        std::make_shared<DS_GhostConstructor>(),   std::make_shared<DS_GodRayConstructor>(),
        std::make_shared<DS_SparkleConstructor>(), std::make_shared<DS_GrassConstructor>()};
    for (const auto& d : all) {
        d->main_image.store_without_notify(white_key);
        d->second_image.store_without_notify(white_key);
        d->count.set_value(20);
        d->size.set_value(6);
        d->fade_speed = 0.8f;
        objects.push_back(d);
    }
    scene_test::Stage stage(objects_test::kWidth, objects_test::kHeight);
    scene_test::SlideSpec slide;
    slide.picture = solid(objects_test::kWidth, objects_test::kHeight, objects_test::kGrey);
    slide.objects = objects;
    stage.load(scene_test::make_document({slide}, {{white_key, solid(4, 4, 0xFFFFFF), {}, {}}}), 2);
    stage.play_to(1.0);  // warm-up: programs built, the driver settled

    const auto& rendered = stage.record().show()->current_slide()->objects;
    test_support::AllocationCount count;
    stage.play_to(2.0);
    for (const auto& object : rendered) dynamic_cast<ParticleGeomArray&>(*object).sprite_description().count.set_value(5);
    stage.play_to(2.5);
    for (const auto& object : rendered) dynamic_cast<ParticleGeomArray&>(*object).sprite_description().count.set_value(20);
    stage.play_to(3.0);
    EXPECT_EQ(count.stop(), 0u);
}

}  // namespace
