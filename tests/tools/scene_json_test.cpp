// Scene descriptions: compose then dump gives the description back, and the reverse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "document_file.h"
#include "scene/scene_document.h"
#include "png_file.h"
#include "scene_json.h"

namespace {

using nlohmann::json;

// Holds a scratch folder with one usable picture, two unusable ones and a sound, which the
// descriptions in the tests refer to by file name. The process id in the folder's name keeps test
// processes that run at the same time apart. Within one process the tests share the name, so
// TearDown has to clear the folder before the next SetUp fills it again.
class SceneJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("vlx-json-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // A real (if tiny) picture: compose refuses files that do not decode.
        const auto png = vlx::encode_png(2, 2, std::vector<std::uint8_t>(16, 0x80));
        // The bytes are a PNG although the name ends in .jpg, so the tests that use a.jpg also
        // need the picture to be recognised by its content. The 16 bytes encoded are 2 x 2 pixels
        // of four bytes.
        std::ofstream(dir_ / "a.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(dir_ / "text.png", std::ios::binary) << "not really a picture";
        // Half a PNG still starts with a valid signature, so a check of the first bytes would let
        // it through; the decoding has to fail.
        std::ofstream(dir_ / "cut.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size() / 2));
        // These are 11 bytes, the size the round trip test expects to read back for this sound.
        std::ofstream(dir_ / "tune.ogg", std::ios::binary) << "sound bytes";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// The first slide sets its fields and names a picture by file; the second leaves nearly everything
// out, to show the defaults, and names its picture by key. In this raw string the doubled
// backslashes are JSON escapes, so the parsed path has single ones.
const char* const description = R"({
  "slides": [
    { "name": "Slide 0", "fade_in": 2, "fade_out": 3, "display_time": 7, "option": 3,
      "layer": { "class": "DS_2D_Light", "picture": { "file": "a.jpg" },
                 "camera": { "enabled": 1, "zoom": 150, "speed": 25 } } },
    { "name": "Zweite Folie – ü", "layer": { "picture": { "name": "common_res.dll", "stamp": 62 } } }
  ],
  "sounds": [ { "name": "Tune", "path": "C:\\music\\tune.ogg", "file": "tune.ogg" } ],
  "resources": {
    "frame_times": [ { "key": { "name": "anim", "stamp": 4 }, "times": [ 0.25, 0.5 ] } ],
    "other_files": [ { "key": { "name": "fx.vfx", "stamp": 9 },
                       "files": [ { "resource_id": 0, "module": "", "file_name": "fx.vfx", "file": "a.jpg" } ] } ],
    "painted_images": [ { "guid": "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "name": "mask", "flag": false,
                          "image_name": "mask.dds", "file": "a.jpg" } ]
  }
})";

TEST_F(SceneJson, ComposeThenDumpGivesTheDescriptionBack)
{
    const auto doc = vlx::compose_document(json::parse(description), dir_);
    // The dump gets a folder of its own, so the second compose below reads the files the dump
    // wrote there and not the originals in dir_.
    const json dumped = vlx::dump_document(doc, dir_ / "out");
    ASSERT_EQ(dumped["slides"].size(), 2u);
    const json& s0 = dumped["slides"][0];
    EXPECT_EQ(s0["fade_in"], 2);
    EXPECT_EQ(s0["fade_out"], 3);
    EXPECT_EQ(s0["display_time"], 7);
    EXPECT_EQ(s0["option"], 3);
    // Parsed JSON is compared, not text, so the order of the keys does not matter.
    EXPECT_EQ(s0["layer"]["camera"], json::parse(R"({"enabled": 1, "zoom": 150, "speed": 25})"));
    // A picture given by file comes back as a key: the file's name with stamp 1. The file itself
    // moves to the resources, where the images list is checked for the same name.
    EXPECT_EQ(s0["layer"]["picture"], json::parse(R"({"name": "a.jpg", "stamp": 1})"));
    EXPECT_EQ(dumped["slides"][1]["name"], "Zweite Folie – ü");
    EXPECT_EQ(dumped["slides"][1]["fade_in"], 1) << "defaults of the class";
    EXPECT_EQ(dumped["slides"][1]["display_time"], 10);
    EXPECT_EQ(dumped["sounds"][0]["path"], "C:\\music\\tune.ogg");
    EXPECT_EQ(dumped["resources"]["images"][0]["key"]["name"], "a.jpg");
    EXPECT_EQ(dumped["resources"]["frame_times"][0]["times"], json::parse("[0.25, 0.5]"));
    EXPECT_EQ(dumped["resources"]["painted_images"][0]["flag"], false);

    // The dump composes to the very same document.
    std::ofstream(dir_ / "out" / "scene.json") << dumped.dump(2);
    const auto again = vlx::compose_document(dumped, dir_ / "out");
    // Comparing the composed documents themselves is stricter than comparing two dumps, which
    // could both leave out the same thing.
    EXPECT_EQ(again, doc);
    // Without a folder to write to, the dump gives the sound's size in place of a file: 11, the
    // length of "sound bytes".
    EXPECT_EQ(vlx::dump_document(again, std::nullopt)["sounds"][0]["bytes"], 11);
}

TEST_F(SceneJson, TheEmbeddedDocumentRoundTrips)
{
    const auto embedded = scene::embedded_document();
    // An empty document would make the comparison at the end pass without showing anything, so the
    // test stops here.
    ASSERT_FALSE(embedded.empty());
    const json dumped = vlx::dump_document(embedded, dir_ / "emb");
    const auto composed = vlx::compose_document(dumped, dir_ / "emb");
    // The form of std::equal with both ends also compares the lengths, so a shorter or longer
    // result fails instead of being read past its end.
    EXPECT_TRUE(std::equal(composed.begin(), composed.end(), embedded.begin(), embedded.end()));
}

TEST_F(SceneJson, MistakesAreNamedWithTheirPlace)
{
    // `message` is a part of the expected error text, not the whole of it, so a case pins down the
    // place or the reason and leaves the rest of the wording free.
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"slides": [{"fade_in": "one"}]})", "scene.slides[0].fade_in"},
        {R"({"slides": [{"layer": {"class": "DS_Flame"}}]})", "unknown layer class"},
        {R"({"slides": [{"layer": {"picture": {"file": "nope.png"}}}]})", "nope.png"},
        {R"({"slides": {}})", "expected a list"},
        {R"([1, 2])", "expected an object"},
        // Values outside a field's range, and keys no field has, are refused by name.
        {R"({"slides": [{"fade_in": -5}]})", "scene.slides[0].fade_in: is -5, outside the range from 0 to 4294967295"},
        {R"({"slides": [{"display_time": 1.5}]})", "scene.slides[0].display_time: is 1.5, expected a whole number"},
        {R"({"slides": [{"dispaly_time": 3}]})", "scene.slides[0].dispaly_time: is not a known key here"},
        {R"({"slides": [{"layer": {"camera": {"zooom": 130}}}]})", "scene.slides[0].layer.camera.zooom: is not a known key"},
        {R"({"slides": [{"layer": {"picture": {"name": "a", "stmp": 1}}}]})", "scene.slides[0].layer.picture.stmp"},
        {R"({"slides": [{"objects": [{"name": "x"}]}]})", "scene.slides[0].objects[0]: names no \"class\""},
        {R"({"slides": [{"objects": [{"class": "DS_Nothing"}]}]})", "unknown scene-object class 'DS_Nothing'"},
        {R"({"sounds": [{"name": 3}]})", "scene.sounds[0].name: has the wrong type"},
        {R"({"slide": []})", "scene.slide: is not a known key"},
        // Pictures the player could not show are refused with their file and place.
        {R"({"slides": [{"layer": {"picture": {"file": "text.png"}}}]})",
         "scene.slides[0].layer.picture.file: picture 'text.png' cannot be used: "},
        {R"({"resources": {"images": [{"key": {"name": "k", "stamp": 1}, "files": [{"file": "cut.png"}]}]}})",
         "scene.resources.images[0].files[0]: picture 'cut.png' cannot be used: "},
        {R"({"resources": {"painted_images": [{"guid": "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "file": "text.png"}]}})",
         "scene.resources.painted_images[0]: picture 'text.png' cannot be used: "},
    };
    for (const Case& c : cases) {
        // The try block is inside the loop, so a refused case does not keep the later ones from
        // running. Just std::runtime_error is caught: a syntax error in a case's own JSON is
        // another type, which leaves the loop and fails the test.
        try {
            (void)vlx::compose_document(json::parse(c.json), dir_);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneJson, AnUnreadableDocumentIsRefusedClearly)
{
    // The document must be longer than 300 bytes, and the two calls must give views of the same
    // bytes, because the range is built from an iterator of each.
    std::vector<std::byte> truncated(scene::embedded_document().begin(), scene::embedded_document().begin() + 300);
    // The dump may fail with whatever exception the reading meets, while check_document has to
    // turn the failure into a std::runtime_error. The whole document passing the same check shows
    // that the cut is the cause.
    EXPECT_THROW((void)vlx::dump_document(truncated, std::nullopt), std::exception);
    EXPECT_THROW(vlx::check_document(truncated, "cut.vld"), std::runtime_error);
    EXPECT_NO_THROW(vlx::check_document(scene::embedded_document(), "embedded"));

    // Zeros read as a document with empty class names: no slide show at all, not an empty one.
    const std::vector<std::byte> zeros(4096);
    try {
        vlx::check_document(zeros, "'zeros.vld'");
        ADD_FAILURE() << "a file of zeros was accepted";
    } catch (const std::runtime_error& e) {
        // The name was passed with its quotes and appears in the message just as given;
        // check_document adds none of its own.
        EXPECT_NE(std::string(e.what()).find("'zeros.vld' is not a playable scene document: the document holds no slide show"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
