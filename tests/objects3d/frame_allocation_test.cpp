// The per-frame path of the 3D objects allocates nothing: frames of a slide with butterflies, a
// clock and tumbling copies, run with the global operator new counting
// (support/allocation_counter.h). Its own binary, because that replaces operator new for the
// whole process.
#include <gtest/gtest.h>

#include <string>

#include "objects/frame_fixture.h"
#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "support/allocation_counter.h"

namespace {

TEST(Objects3dFrameAllocations, FramesAllocateNothing)
{
    auto butterflies = std::make_shared<DS_ButterflyConstructor>();
    butterflies->count.set_value(5);
    butterflies->size.set_value(40);
    auto clock = std::make_shared<DS_ClockConstructor>();
    clock->size.set_value(30);
    auto leaves = std::make_shared<DS_3D_in_2D_array_Constructor>();
    leaves->count.set_value(10);
    leaves->size.set_value(8);
    leaves->wobble.set_value(40);
    leaves->wobble_rate.set_value(50);
    const std::string tetrahedron =
        "xof 0303txt 0032\nMesh {\n4;\n0;0;0;,\n10;0;0;,\n0;10;0;,\n0;0;10;;\n4;\n3;0,1,2;,\n3;0,1,3;,\n3;0,2,3;,\n3;1,2,3;;\n}\n";
    for (const char ch : tetrahedron) leaves->mesh.data.push_back(static_cast<std::byte>(ch));
    leaves->image.data = objects_test::solid(4, 4, 0xE08020);

    scene_test::Stage stage(objects_test::kWidth, objects_test::kHeight);
    scene_test::SlideSpec slide;
    slide.picture = objects_test::solid(objects_test::kWidth, objects_test::kHeight, objects_test::kGrey);
    slide.objects = {butterflies, clock, leaves};
    stage.load(scene_test::make_document({slide}), 2);
    stage.play_to(1.0);  // warm-up: programs built, the driver settled

    test_support::AllocationCount count;
    stage.play_to(3.0);
    EXPECT_EQ(count.stop(), 0u);
}

}  // namespace
