// Every special layer survives a lost device: it gives back what the reset needs and draws
// again afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "layer_fixture.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"

namespace {

// Plays five kinds of layer on a stage, resets the device halfway, and checks that the frame drawn
// afterwards still holds light. Device objects are released before the reset, which fails while
// default-pool resources are alive, and restored before the next play_to.
TEST(SpecialLayers, DrawAgainAfterTheDeviceIsLostAndReset)
{
    // The table holds factories, so each pass makes a fresh layer for its own stage.
    const std::pair<const char*, std::function<std::shared_ptr<DS_2D_Light>()>> kinds[] = {
        {"falling code", [] { return std::make_shared<DS_MatrixCodeLight>(); }},
        {"water rings", [] { return std::make_shared<DS_WaterRingLight>(); }},
        {"glass ball", [] { return std::make_shared<DS_GlassBallLight>(); }},
        {"lake", [] { return std::make_shared<FakeLake2D>(); }},
        {"under water", [] { return std::make_shared<FakeUndervater>(); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        scene_test::Stage stage(128, 64);
        stage.load(layer_test::one_slide(make(), 128, 64, [](std::uint32_t x, std::uint32_t) { return 0x204060u + x; }));
        stage.play_to(0.5);
        stage.record().release_device_objects();
        EXPECT_TRUE(platform::succeeded(stage.device().reset(stage.device().present_parameters()))) << "no default-pool resource is left";
        stage.record().restore_device_objects();
        stage.play_to(1.5);
        // The darkest column of the bare picture has a luma of about 58, so a mean of 10 leaves
        // room for layers that darken it.
        EXPECT_GT(layer_test::mean_luma(stage.frame(), 0, 0, 128, 64), 10.0) << "a picture, not a black screen";
    }
}

}  // namespace
