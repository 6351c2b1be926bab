// Windows saver files, built by the tests: their document plays as the bare document does, and
// each module-key rule takes its resource from its own source (one colour per source).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "media/effect.h"
#include "media/mesh.h"
#include "platform/file_io.h"
#include "platform/resources.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene_fixture.h"
#include "core/crt_random.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "resources/scene_file.h"
#include "support/module_picture_document.h"
#include "support/pe_writer.h"
#include "core/resource_ids.h"

namespace {

using test_support::module_picture_document;

// Plain 0xRRGGBB without alpha, the form that solid() takes and centre() returns.
constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, yellow = 0xFFFF00;

std::vector<std::byte> solid(std::uint32_t rgb)
{
    return scene_test::bmp_picture(8, 8, [rgb](auto, auto) { return rgb; });
}

const ds_string module_name = document::from_utf8(std::string(core::resource_ids::authoring_module));

// Gives each test a directory of its own, so that a module placed beside one test's saver cannot
// be found by another's.
class SaverFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart, and the test's name
        // keeps the tests of one process apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("vistaloom-saver-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; a directory that does
        // not exist is no error here.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Returns the full path for opening. Several tests write one name again and again, each time
    // replacing the saver of the case before.
    std::filesystem::path write(const std::string& name, const std::vector<std::byte>& bytes)
    {
        platform::write_file(dir_ / name, {bytes});
        return dir_ / name;
    }

    // The centre pixel of the frame at 2 s of `file`'s document, played as the saver plays it.
    static std::uint32_t centre(const resources::SceneFile& file)
    {
        scene_test::Stage stage(32, 32);
        // Mode 2 fills the target, so the square picture covers the whole square stage and the
        // centre pixel lies well inside it. Passing the file's sources lets module keys reach the
        // saver and the files beside it.
        stage.load(file.document(), 2, file.sources());
        stage.play_to(2.0);
        // Masks off the alpha byte, so the result compares directly with the colours above.
        return stage.frame().at(16, 16) & 0xFFFFFF;
    }

    std::filesystem::path dir_;
};

// Plays the same document twice, bare and out of a saver, and compares the frames pixel for pixel
// without tolerance. This is done for both the 32-bit and the 64-bit program format.
TEST_F(SaverFile, PlaysExactlyLikeItsBareDocument)
{
    // Red follows x and green follows y, so each pixel has its own colour and a shifted picture
    // would show. The largest values, 63 * 4 = 252 and 47 * 5 = 235, still fit their bytes.
    const auto document = scene_test::make_document(
        {{.picture = scene_test::bmp_picture(64, 48, [](std::uint32_t x, std::uint32_t y) { return x * 4 << 16 | y * 5 << 8 | 0x40; }),
          .camera = true}});
    for (const bool plus : {false, true}) {
        const auto saver =
            write("scene.scr", test_support::PeWriter().add("DDS", core::resource_ids::embedded_document, document).finish(plus).bytes);
        // The camera draws from the one random generator: each run starts it alike.
        const auto frames = [](std::span<const std::byte> bytes, std::shared_ptr<resources::ResourceSources> sources) {
            // Seeds before the stage is made, so whatever the load draws from the generator is the
            // same in both runs too.
            core::crt_srand(1);
            scene_test::Stage stage(32, 32);
            stage.load(bytes, 2, std::move(sources));
            std::vector<gfx::PixelImage> out;
            for (double t : {0.5, 3.0}) {
                stage.play_to(t);
                out.push_back(stage.frame());
            }
            return out;
        };
        // The file is a named object that lives through both runs, so the document and sources
        // taken from it stay good while the stage plays.
        const resources::SceneFile file = resources::SceneFile::open(saver);
        const auto bare = frames(document, nullptr), played = frames(file.document(), file.sources());
        for (std::size_t i = 0; i < bare.size(); ++i)
            ASSERT_EQ(bare[i].pixels, played[i].pixels) << "frame " << i << ", PE32" << (plus ? "+" : "");
    }
}

// Each possible source holds a different colour under the same id, so the centre pixel tells which
// one was used. The order that comes out is the module first, then the document's copy, then the
// saver's own resource.
TEST_F(SaverFile, EachModuleKeyRuleTakesItsOwnSource)
{
    // Builds a saver with two resources: the scene document, and a solid picture under the id that
    // the document's key names.
    const auto saver_with = [&](std::int32_t id, std::uint32_t colour, const std::vector<std::byte>& document) {
        return write("saver.scr", test_support::PeWriter()
                                      .add("DDS", core::resource_ids::embedded_document, document)
                                      .add("DDS", static_cast<std::uint32_t>(id), solid(colour))
                                      .finish()
                                      .bytes);
    };
    // Not in the document and no module: the saver's own resource.
    EXPECT_EQ(centre(resources::SceneFile::open(saver_with(501, red, module_picture_document(501)))), red);
    // In the document and no module: the document's copy beats the saver's.
    EXPECT_EQ(centre(resources::SceneFile::open(saver_with(502, blue, module_picture_document(502, solid(green))))), green);
    // A module beside the saver, its name in other letters: it beats the document's copy.
    const auto saver = saver_with(503, blue, module_picture_document(503, solid(green)));
    // Written before the saver is opened, so the module is there whenever the sources look for it.
    // All three now have a picture 503: yellow here, green in the document, blue in the saver.
    write("Common_Res.DLL", test_support::PeWriter().add("DDS", 503, solid(yellow)).finish().bytes);
    EXPECT_EQ(centre(resources::SceneFile::open(saver)), yellow);
}

// Sizes tell whose picture was served: 8 pixels wide is the saver's, 128 is the program's. The
// broken mesh begins with a proper .x header, so the damage lies in what follows it.
TEST_F(SaverFile, TheSaversResourcesStandInForOursAndOursForWhatItCannotServe)
{
    const auto saver = write("saver.scr", test_support::PeWriter()
                                              .add("DDS", core::resource_ids::embedded_document, module_picture_document(501))
                                              .add("DDS", core::resource_ids::noise_picture, solid(red))  // 8 x 8, ours is 512
                                              .add("DDS", 6, test_support::bytes_of("not a picture"))
                                              .add("DDS", 68, test_support::bytes_of("xof 0303txt 0032 broken"))
                                              .finish()
                                              .bytes);
    const resources::SceneFile file = resources::SceneFile::open(saver);
    const auto device = test_support::make_headless_device(16, 16);
    const resources::CurrentScope scope(device.get(), nullptr);
    // Declared after the device and the scope, so the document and its manager are destroyed
    // first, while both still exist.
    scene::SceneDocument doc = scene::load_scene_document(file.document(), file.sources());
    EXPECT_EQ(doc.resources->program_texture(core::resource_ids::noise_picture).width, 8u) << "the saver's noise picture";
    const auto body = DS_DocResManager::first_texture(doc.resources->textures(params::FileKey::module_resource(module_name, 6)));
    EXPECT_TRUE(body.texture) << "ours stands in for the saver's broken picture";
    EXPECT_EQ(body.width, 128u);
    EXPECT_TRUE(doc.resources->mesh(params::FileKey::module_resource(module_name, 68))) << "ours stands in for the broken mesh";
}

TEST_F(SaverFile, EffectsThisBuildCannotMakeFallBackToOursAndOursAreUsedAsTheyAre)
{
    // A compiled effect (the fx_2_0 token, then anything) and our own text format.
    std::vector<std::byte> compiled = {std::byte{0x01}, std::byte{0x09}, std::byte{0xFF}, std::byte{0xFE}, std::byte{0}, std::byte{0}};
    // The program's own effect 76 is the usable one; the assertion makes sure there are real bytes
    // to put into the saver and to compare with later.
    const auto light = platform::program_resources().find(platform::resource_types::rcdata, 76);
    ASSERT_FALSE(light.empty());
    const auto saver = write("saver.scr", test_support::PeWriter()
                                              .add("DDS", core::resource_ids::embedded_document, module_picture_document(501))
                                              .add(platform::pe_rt_rcdata, 90, compiled)
                                              .add(platform::pe_rt_rcdata, 97, test_support::bytes_of("technique broken {"))
                                              .add(platform::pe_rt_rcdata, 91, light)  // a usable effect under another id
                                              .finish()
                                              .bytes);
    const resources::SceneFile file = resources::SceneFile::open(saver);
    const auto device = test_support::make_headless_device(16, 16);
    const resources::CurrentScope scope(device.get(), nullptr);
    scene::SceneDocument doc = scene::load_scene_document(file.document(), file.sources());
    const auto key = [](std::int32_t id) { return params::FileKey::module_resource(module_name, id); };
    EXPECT_TRUE(doc.resources->effect(key(90))) << "compiled: ours of the same id";
    EXPECT_TRUE(doc.resources->effect(key(97))) << "damaged: ours of the same id";
    ASSERT_TRUE(doc.resources->effect(key(91)));
    // A non-null effect does not say whose it is, because the program could serve its own. So the
    // bytes kept for key 91 are compared with those of effect 76, which the saver carries under
    // that id; the four-iterator form also compares the lengths.
    const auto& used = doc.resources->raw_files().at(key(91)).back().data;
    EXPECT_TRUE(std::equal(used.begin(), used.end(), light.begin(), light.end())) << "the saver's usable effect is used as it is";
}

TEST_F(SaverFile, HostileSaverFilesEndWithAMessageNamingTheFile)
{
    const auto document = module_picture_document(501);
    const auto good = test_support::PeWriter().add("DDS", core::resource_ids::embedded_document, document).finish();
    auto damaged = good.bytes;
    // A resource directory has a 16-byte header and then 8-byte entries, so bytes 20 to 23 are the
    // first entry's offset, lowest byte first. They become 0x80000000: the top bit marks a
    // subdirectory, and offset 0 is the root itself.
    damaged[good.root_directory + 23] = std::byte{0x80};  // the first type's directory is the root
    for (int i = 0; i < 3; ++i) damaged[good.root_directory + 20 + static_cast<std::size_t>(i)] = std::byte{0};
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        const char* says;
    };
    // Each case has one thing wrong. The first, for example, holds a good document, but under id
    // 106 where 107 is looked for.
    const Case cases[] = {
        {"no resource 107", test_support::PeWriter().add("DDS", 106, document).finish().bytes, "without a scene document"},
        {"an empty resource 107", test_support::PeWriter().add("DDS", 107, {}).finish().bytes, "is empty"},
        {"a truncated file", {good.bytes.begin(), good.bytes.begin() + 0x100}, "damaged Windows program"},
        {"a looping directory", damaged, "loop"},
    };
    for (const Case& c : cases) {
        const auto path = write("hostile.scr", c.bytes);
        // Opening alone must report the problem; no document is loaded or played here.
        try {
            (void)resources::SceneFile::open(path);
            // Does not end the test, so the remaining cases are still tried. An exception of
            // another type is not caught here and fails the test at once.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const platform::FileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path.string()), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        }
    }
}

}  // namespace
