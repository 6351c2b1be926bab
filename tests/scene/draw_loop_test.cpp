// The slide's frame loop: objects advance in document order, draw in reverse, and objects that
// read the scene get the picture drawn so far through the layer's off-screen chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/ds_abobj.h"
#include "scene/ds_slide_show_light.h"
#include "scene_fixture.h"

namespace {

std::vector<std::string> g_log;  // what the test objects did, in order

// A render object for the test: logs its calls, and either paints a colour over a corner or
// copies the scene drawn so far (when it reads the scene) over the whole target.
class TestObject final : public DS_ABObj {
public:
    TestObject(std::string name, bool reads, gfx::Color colour) : DS_ABObj(nullptr), name_(std::move(name)), reads_(reads), colour_(colour)
    {
    }
    void advance(float) override { g_log.push_back("advance " + name_); }
    void scene_size_changed() override {}
    void release_device_objects() override { g_log.push_back("release " + name_); }
    void restore_device_objects() override { g_log.push_back("restore " + name_); }
    [[nodiscard]] bool reads_scene() const override { return reads_; }
    void draw(DS_ABRender& render) override
    {
        g_log.push_back("draw " + name_);
        auto& layer = static_cast<DS_2D_Light&>(render);
        if (reads_) {
            seen = layer.background_texture().get();
            stage::TexturedScreenQuad quad;
            quad.vertices = {{{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                              {64, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                              {0, 48, 0, 1, 0xFFFFFFFF, 0, 1},
                              {64, 48, 0, 1, 0xFFFFFFFF, 1, 1}}};
            quad.texture = seen;
            layer.draw_textured_screen_quad(quad);
        } else {
            layer.draw_coloured_screen_quad(stage::make_screen_quad(0, 0, 16, 16, colour_));
        }
    }
    gfx::Texture* seen = nullptr;

private:
    std::string name_;
    bool reads_;
    gfx::Color colour_;
};

class DrawLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        const auto picture = scene_test::bmp_picture(64, 48, [](std::uint32_t x, std::uint32_t) { return x < 32 ? 0xFF0000u : 0x0000FFu; });
        stage_.load(scene_test::make_document({{picture}}), 0);
    }
    DS_SlideContainer& slide() { return *stage_.record().show()->slides()[0]; }
    scene_test::Stage stage_{64, 48};
};

TEST_F(DrawLoop, ObjectsAdvanceInDocumentOrderAndDrawInReverse)
{
    for (const char* name : {"A", "B", "C"}) slide().objects.push_back(std::make_shared<TestObject>(name, false, 0xFF00FF00));
    stage_.play_to(0.0);
    // Activating the slide makes its objects' device objects first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"restore A", "restore B", "restore C", "advance A", "advance B", "advance C", "draw C",
                                               "draw B", "draw A"}));
    const gfx::PixelImage frame = stage_.frame();
    EXPECT_PIXEL_NEAR(frame, 4, 4, 0xFF00FF00u, 4);
    EXPECT_PIXEL_NEAR(frame, 20, 30, 0xFFFF0000u, 4);
}

TEST_F(DrawLoop, AnObjectThatReadsTheSceneGetsThePictureDrawnSoFar)
{
    // Document order: a reader first (drawn last), then a painter (drawn first, so the reader
    // copies its corner too).
    auto reader = std::make_shared<TestObject>("reader", true, 0);
    slide().objects.push_back(reader);
    slide().objects.push_back(std::make_shared<TestObject>("painter", false, 0xFF00FF00));
    stage_.play_to(0.0);
    ASSERT_NE(reader->seen, nullptr);
    EXPECT_EQ(reader->seen, slide().layer->target_pair().current_texture().get());
    const gfx::PixelImage frame = stage_.frame();
    EXPECT_PIXEL_NEAR(frame, 20, 30, 0xFFFF0000u, 8);
    EXPECT_PIXEL_NEAR(frame, 50, 30, 0xFF0000FFu, 8);
    EXPECT_PIXEL_NEAR(frame, 6, 6, 0xFF00FF00u, 8);
    // The chain ended: the next frame without readers draws straight to the screen again.
    slide().objects.clear();
    stage_.play_to(0.1);
    EXPECT_PIXEL_NEAR(stage_.frame(), 6, 6, 0xFFFF0000u, 8);
}

TEST_F(DrawLoop, ReleaseAndRestoreRebuildTheRenderTargets)
{
    slide().objects.push_back(std::make_shared<TestObject>("A", false, 0xFF00FF00));
    stage_.play_to(0.0);
    ASSERT_TRUE(slide().layer->target_pair().valid());
    stage_.record().release_device_objects();
    EXPECT_FALSE(slide().layer->target_pair().valid());
    EXPECT_TRUE(platform::succeeded(stage_.device().reset(stage_.device().present_parameters()))) << "no default-pool resource is left";
    stage_.record().restore_device_objects();
    EXPECT_TRUE(slide().layer->target_pair().valid());
    EXPECT_EQ(g_log, (std::vector<std::string>{"restore A", "advance A", "draw A", "release A", "restore A"}))
        << "objects hear of the reset too";
    stage_.play_to(0.5);
    EXPECT_PIXEL_NEAR(stage_.frame(), 50, 30, 0xFF0000FFu, 8) << "managed pictures survive the reset";
}

}  // namespace
