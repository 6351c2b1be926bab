// Every registered scene-object class goes through a scene description and back: composed
// with its defaults or with fields set, dumped, and composed again to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "document/class_registry.h"
#include "scene_json.h"
#include "scene/ds_2d_light.h"
#include "stage/ds_abobj.h"

namespace {

using nlohmann::json;

// Gives each test a temporary folder. Descriptions are composed relative to it, and dumps go to
// its "out" subfolder.
class ObjectClassesJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("vlx-objects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // compose -> dump -> compose gives the same document; returns the dumped objects.
    json round_trip(const json& objects)
    {
        const json scene = {{"slides", json::array({{{"name", "S"}, {"objects", objects}}})}};
        const auto composed = vlx::compose_document(scene, dir_);
        const json dumped = vlx::dump_document(composed, dir_ / "out");
        // The second compose takes "out" as its base, because that is where the dump put its
        // files. The comparison is between composed documents, not JSON, so fields that the first
        // description left to their defaults count too.
        EXPECT_EQ(vlx::compose_document(dumped, dir_ / "out"), composed);
        return dumped["slides"][0]["objects"];
    }

    std::filesystem::path dir_;
};

TEST_F(ObjectClassesJson, EveryClassRoundTripsWithItsDefaults)
{
    json objects = json::array();
    for (const auto& [name, reader] : document::ClassRegistry<DS_ABObj_Constructor>::instance().entries())
        objects.push_back({{"class", document::to_utf8(name)}});
    // With an empty registry every check below would pass without testing a class.
    ASSERT_FALSE(objects.empty());
    const json dumped = round_trip(objects);
    // Must hold before the loop, which indexes `dumped` by the positions in `objects`; the order
    // has to survive as well.
    ASSERT_EQ(dumped.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(dumped[i]["class"], objects[i]["class"]);
}

TEST_F(ObjectClassesJson, AStaticImageKeepsEveryFieldItWasGiven)
{
    const json image = json::parse(R"({
        "class": "DS_StatObjConstructor", "name": "Moon", "count": 2, "size": 500, "transparency": 48,
        "blend_mode": 1, "colour": "#3366FF", "size_factor_min": 0.5, "flip_horizontal": 1, "static_geometry": 1,
        "placement": { "left": -35, "right": 49, "top": 464, "bottom": 964, "anchor_x": 7, "anchor_y": 714 },
        "angle": 90, "main_image": { "name": "common_res.dll", "stamp": 95 }
    })");
    const json dumped = round_trip(json::array({image}))[0];
    // Walks only the keys given, so the dump may hold more fields at the top level. "placement"
    // and "main_image" are compared as whole objects and may not gain any.
    for (const auto& [key, value] : image.items()) EXPECT_EQ(dumped[key], value) << key;
}

}  // namespace

// A slide has one layer, so each class gets a slide of its own. round_trip puts all its objects in
// a single slide without a layer, which is why the steps are repeated here.
TEST_F(ObjectClassesJson, EveryLayerClassRoundTripsWithItsDefaults)
{
    json slides = json::array();
    for (const auto& [name, reader] : document::ClassRegistry<DS_2D_Light>::instance().entries())
        slides.push_back({{"name", document::to_utf8(name)}, {"layer", {{"class", document::to_utf8(name)}}}, {"objects", json::array()}});
    // Ensures that several layer classes are registered, so the loop at the end has something to
    // compare.
    ASSERT_GT(slides.size(), 1u);
    const json scene = {{"slides", slides}};
    const auto composed = vlx::compose_document(scene, dir_);
    const json dumped = vlx::dump_document(composed, dir_ / "out");
    EXPECT_EQ(vlx::compose_document(dumped, dir_ / "out"), composed);
    for (std::size_t i = 0; i < slides.size(); ++i) EXPECT_EQ(dumped["slides"][i]["layer"]["class"], slides[i]["layer"]["class"]);
}
