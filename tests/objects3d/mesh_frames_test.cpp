// 3D objects on headless frames: the layer's mesh slots cull by the frame's flag (a one-sided
// part seen from behind is not drawn, a two-sided one is), and a document with butterflies,
// a clock and tumbling leaves draws the same frames on every run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/mesh.h"
#include "objects/frame_fixture.h"
#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_show_light.h"
#include "core/crt_random.h"
#include "resources/picture_loader.h"
#include "core/resource_ids.h"

namespace {

using objects_test::kGrey;
using objects_test::rgb;

// A render object that hands the layer one square part (16..48 x 12..36 picture pixels, red).
class SquareObject final : public DS_ABObj {
public:
    SquareObject(gfx::Device& device, bool front_winding, bool two_sided, bool counter_clockwise, bool double_sided_slot)
        : DS_ABObj(nullptr), double_sided_slot_(double_sided_slot)
    {
        media::MeshData data;
        for (const auto& [x, y] : {std::pair{16.0f, 12.0f}, {48.0f, 12.0f}, {48.0f, 36.0f}, {16.0f, 36.0f}}) {
            media::MeshVertex v;
            v.x = x, v.y = y, v.u = 0.5f, v.v = 0.5f;
            data.vertices.push_back(v);
        }
        // Clockwise on the screen (y down) is the face turned to the viewer.
        data.indices = front_winding ? std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3} : std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2};
        EXPECT_TRUE(platform::succeeded(media::Mesh::create(device, data, media::compute_bounding_sphere(data), part_.mesh)));
        part_.texture = resources::load_picture(&device, objects_test::solid(4, 4, 0xFF0000)).texture;
        part_.two_sided = two_sided;
        frame_.counter_clockwise = counter_clockwise;
        part_.instances.push_back(&frame_);
    }
    void advance(float) override {}
    void scene_size_changed() override {}
    void draw(DS_ABRender& layer) override
    {
        if (double_sided_slot_)
            layer.draw_double_sided_mesh_part(part_);
        else
            layer.draw_mesh_part(part_);
    }

private:
    bool double_sided_slot_;
    DS_Frame frame_;
    stage::MeshPart part_;
};

TEST(MeshSlots, CullByTheFramesFlagUnlessTwoSided)
{
    struct Case {
        bool front_winding, two_sided, counter_clockwise, double_sided_slot;
        bool drawn;
    };
    const Case cases[] = {
        {true, false, true, false, true},                                      // facing the viewer
        {false, false, true, false, false},                                    // seen from behind
        {false, false, false, false, true},                                    // mirrored frame: the other side faces the viewer
        {true, false, false, false, false}, {false, true, true, false, true},  // two-sided: both faces
        {true, true, false, false, true},   {false, false, true, true, true},  // the double-sided slot draws both faces always
        {true, false, false, true, true},
    };
    for (const Case& c : cases) {
        scene_test::Stage stage(objects_test::kWidth, objects_test::kHeight);
        stage.load(scene_test::make_document({{objects_test::solid(objects_test::kWidth, objects_test::kHeight, kGrey)}}), 2);
        auto& slide = *stage.record().show()->slides()[0];
        slide.objects.push_back(
            std::make_shared<SquareObject>(stage.device(), c.front_winding, c.two_sided, c.counter_clockwise, c.double_sided_slot));
        stage.play_to(2);
        const gfx::PixelImage frame = stage.frame();
        const std::string label = std::to_string(c.front_winding) + std::to_string(c.two_sided) + std::to_string(c.counter_clockwise) +
                                  std::to_string(c.double_sided_slot);
        EXPECT_PIXEL_NEAR(frame, 32, 24, rgb(c.drawn ? 0xFF0000 : kGrey), 6) << label;
        EXPECT_PIXEL_NEAR(frame, 8, 6, rgb(kGrey), 6) << label;
    }
}

// A tetrahedron as a text .x file, for the leaves.
std::vector<std::byte> tetrahedron_x()
{
    const std::string text =
        "xof 0303txt 0032\nMesh {\n4;\n0;0;0;,\n10;0;0;,\n0;10;0;,\n0;0;10;;\n4;\n3;0,1,2;,\n3;0,1,3;,\n3;0,2,3;,\n3;1,2,3;;\n"
        "MeshTextureCoords {\n4;\n0;0;,\n1;0;,\n0;1;,\n1;1;;\n}\n}\n";
    std::vector<std::byte> bytes;
    for (const char ch : text) bytes.push_back(static_cast<std::byte>(ch));
    return bytes;
}

class MeshFrames : public objects_test::FrameTest {};

TEST_F(MeshFrames, TheSameDocumentDrawsTheSameFramesTwice)
{
    auto butterflies = std::make_shared<DS_ButterflyConstructor>();
    butterflies->count.set_value(4);
    butterflies->size.set_value(60);
    butterflies->image.set_value(params::FileKey::authoring_resource(core::resource_ids::butterfly_body_picture));
    auto leaves = std::make_shared<DS_3D_in_2D_array_Constructor>();
    leaves->count.set_value(20);
    leaves->size.set_value(10);
    leaves->wobble.set_value(40);
    leaves->wobble_rate.set_value(30);
    leaves->mesh.data = tetrahedron_x();
    leaves->image.data = objects_test::solid(4, 4, 0xE08020);
    std::vector<gfx::PixelImage> runs[2];
    for (auto& run : runs) {
        core::crt_srand(1);
        run = render_times({butterflies, leaves}, {}, {1.5, 2.5});
    }
    for (std::size_t i = 0; i < runs[0].size(); ++i) EXPECT_TRUE(runs[0][i].pixels == runs[1][i].pixels) << "frame " << i;
    // Something was drawn over the grey picture, and it moved.
    int changed = 0, moved = 0;
    for (std::uint32_t y = 0; y < objects_test::kHeight; ++y) {
        for (std::uint32_t x = 0; x < objects_test::kWidth; ++x) {
            changed += !test_support::color_near(runs[0][0].at(x, y), rgb(kGrey), 4);
            moved += runs[0][0].at(x, y) != runs[0][1].at(x, y);
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_GT(moved, 20);
}

TEST_F(MeshFrames, TheClockFaceCoversItsBox)
{
    auto clock = std::make_shared<DS_ClockConstructor>();
    clock->size.set_value(40);
    clock->placement.anchor_x.set_value(32);
    clock->placement.anchor_y.set_value(24);
    const gfx::PixelImage frame = render({clock}, {}, 1.5);
    // The built-in face: a pale dial inside a brass rim, nothing outside the box.
    int pale = 0;
    for (const auto& [dx, dy] : {std::pair{-8, -8}, {8, -8}, {-8, 8}, {8, 8}}) {
        const gfx::Color c = frame.at(static_cast<std::uint32_t>(32 + dx), static_cast<std::uint32_t>(24 + dy));
        pale += ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xB0;
    }
    EXPECT_GE(pale, 3) << "the hands cover at most one of four diagonal probes";
    EXPECT_PIXEL_NEAR(frame, 2, 2, rgb(kGrey), 6);
    EXPECT_PIXEL_NEAR(frame, 32, 46, rgb(kGrey), 6);
}

}  // namespace
