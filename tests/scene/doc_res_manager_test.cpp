// The document's resource manager: its record by version, frames, module keys, painted images.
#include <gtest/gtest.h>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_writer.h"
#include "scene_fixture.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "support/record_bytes.h"

namespace {

using document::FileRecord;

// The tests tell pictures apart by their size, so one colour does for all of them.
FileRecord picture_record(std::uint32_t w, std::uint32_t h, const char16_t* name = u"p.bmp")
{
    FileRecord r;
    r.file_name = name;
    r.data = scene_test::bmp_picture(w, h, [](auto, auto) { return 0x336699u; });
    return r;
}

// The name comes first, then the 64-bit stamp. In a key for a module's resource the stamp holds
// the resource id, as in {"common_res.dll", 62}.
void write_key(document::BufferWriter& out, const params::FileKey& key)
{
    out.write_string(key.name);
    out.write_int64(key.stamp);
}

// One key can own several files: for a picture they are its frames, in order.
struct Entry {
    params::FileKey key;
    std::vector<FileRecord> files;
};

// A manager record of `version` with the given tables.
std::vector<std::byte> manager_record(std::int32_t version, const std::vector<Entry>& images,
                                      const std::vector<std::pair<params::FileKey, std::vector<float>>>& times,
                                      const std::vector<Entry>& others, bool painted)
{
    // The tables follow each other without any marker, each led by its count, so their order here
    // must be the one the manager reads.
    document::BufferWriter out;
    document::write_frame(out, u"DS_DocResManager", version);
    auto entries = [&](const std::vector<Entry>& list) {
        document::write_count(out, list.size());
        for (const Entry& e : list) {
            write_key(out, e.key);
            document::write_count(out, e.files.size());
            for (const auto& f : e.files) out.write_file_record(f);
        }
    };
    entries(images);
    document::write_count(out, times.size());
    for (const auto& [key, t] : times) {
        write_key(out, key);
        document::write_list(out, t, [&](float v) { out.write_float(v); });
    }
    // The version decides where the record ends: 1 stops after the frame times, 2 adds the other
    // files, and 3 adds the painted images. Tables passed in for an older version are left out.
    if (version != 1) entries(others);
    if (version != 1 && version != 2) {
        // The count is written even when it is 0, because a version 3 reader expects it.
        document::write_count(out, painted ? 1 : 0);
        if (painted) {
            document::write_guid(out, platform::guid_from_text(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
            out.write_string(u"mask");
            out.write_bool(false);
            document::NamedBlob blob;
            blob.data = scene_test::bmp_picture(8, 4, [](auto, auto) { return 0xFFFFFFu; });
            blob.name = u"mask.bmp";
            out.write_named_blob(blob);
        }
    }
    return out.take();
}

class ResourceManager : public ::testing::Test {
protected:
    void SetUp() override { device_ = test_support::make_headless_device(16, 16); }
    // The managers are locals of the test bodies, so they and their textures are gone before the
    // device is.
    void TearDown() override { device_.reset(); }
    std::unique_ptr<gfx::Device> device_;
};

TEST_F(ResourceManager, ReadsEachVersionsTablesAndWritesThemBack)
{
    // Declared before the manager, so it is destroyed after it. The manager is handed only the
    // record's bytes and gets no device of its own.
    const resources::CurrentScope current(device_.get(), nullptr);
    const params::FileKey pic{u"p.bmp", 1}, effect{u"fx.vfx", 2};
    FileRecord effect_file;
    effect_file.file_name = u"fx.vfx";
    effect_file.data = {std::byte{'x'}};
    for (std::int32_t version : {1, 2, 3}) {
        // The same tables go in for each version; the differing counts below come from what
        // manager_record() leaves out.
        const auto bytes = manager_record(version, {{pic, {picture_record(20, 10)}}}, {}, {{effect, {effect_file}}}, true);
        auto m = test_support::read_fixed<DS_DocResManager>(bytes);
        // Version 1 holds just the picture; from version 2 on the effect file is there as well.
        EXPECT_EQ(m->raw_files().size(), version == 1 ? 1u : 2u) << "version " << version;
        EXPECT_EQ(m->painted_images().size(), version == 3 ? 1u : 0u) << "version " << version;
        const TextureRecord first = DS_DocResManager::first_texture(m->textures(pic));
        EXPECT_TRUE(first.texture);
        EXPECT_EQ(first.width, 20u);
        EXPECT_EQ(first.height, 10u);
        // The aspect is height over width: 10 / 20 = 0.5.
        EXPECT_FLOAT_EQ(first.aspect, 0.5f);
        if (version == 3) {
            document::BufferWriter again;
            m->write(again);
            EXPECT_EQ(again.bytes(), bytes) << "a version 3 record is written back as read";
            const auto mask = m->painted_image_texture(platform::guid_from_text(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
            EXPECT_TRUE(mask.texture);
            EXPECT_EQ(mask.width, 8u);
        }
    }
}

TEST_F(ResourceManager, FramesTakeTheirKeysFrameTimesOnlyWhenThereAreSeveral)
{
    const resources::CurrentScope current(device_.get(), nullptr);
    const params::FileKey animated{u"a.bmp", 1}, still{u"s.bmp", 1};
    // The third frame alone is 6 by 3, so the reported width shows which frame set it. The still
    // picture gets a frame time of 9.0 that must be dropped, as it has a single frame.
    const auto bytes =
        manager_record(3, {{animated, {picture_record(4, 4), picture_record(4, 4), picture_record(6, 3)}}, {still, {picture_record(5, 5)}}},
                       {{animated, {0.1f, 0.2f, 0.3f}}, {still, {9.0f}}}, {}, false);
    auto m = test_support::read_fixed<DS_DocResManager>(bytes);
    const TextureList& a = m->textures(animated);
    EXPECT_EQ(a.frames.size(), 3u);
    EXPECT_EQ(a.frame_times, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(a.width, 6u) << "size of the last frame made";
    const TextureList& s = m->textures(still);
    EXPECT_EQ(s.frames.size(), 1u);
    EXPECT_TRUE(s.frame_times.empty());
}

TEST_F(ResourceManager, ModuleKeysResolveFromTheDocumentsCopiesThenFallBack)
{
    const resources::CurrentScope current(device_.get(), nullptr);
    FileRecord copy = picture_record(12, 6, u"");
    // The copy has no file name; it is found by its module and resource id, which match the name
    // and stamp of the key below.
    copy.file_name.clear();
    copy.module = u"common_res.dll";
    copy.resource_id = 62;
    const params::FileKey module62{u"common_res.dll", 62};
    auto m = test_support::read_fixed<DS_DocResManager>(manager_record(3, {{module62, {copy}}}, {}, {}, false));
    const TextureRecord found = DS_DocResManager::first_texture(m->textures(module62));
    EXPECT_TRUE(found.texture) << "no module needed";
    EXPECT_EQ(found.width, 12u);

    // Not in the document, no module anywhere and no program resource of that id: the module
    // path (the test ignores case), and an empty picture of the size a failed module picture
    // reports.
    const TextureRecord missing = DS_DocResManager::first_texture(m->textures({u"COMMON_RES.DLL", 5}));
    EXPECT_FALSE(missing.texture);
    EXPECT_EQ(missing.width, 800u);
    EXPECT_EQ(missing.height, 600u);
    // Not in the document, no module, but the program has the picture: the program answers.
    const TextureRecord program = DS_DocResManager::first_texture(m->textures({u"common_res.dll", 89}));
    EXPECT_TRUE(program.texture);
    EXPECT_EQ(program.width, 512u);  // the water ripple map

    // Not in the document, no module: the program's own picture of that id answers.
    const TextureRecord built_in = DS_DocResManager::first_texture(m->textures({u"common_res.dll", 95}));
    EXPECT_TRUE(built_in.texture) << "the program's discharge segment";
    EXPECT_EQ(built_in.width, 256u);
    // Effects fall back to the program's own resources in the same way as pictures.
    EXPECT_TRUE(m->effect({u"common_res.dll", 97})) << "and its glow effect";

    // An unknown file key is simply empty.
    const TextureRecord unknown = DS_DocResManager::first_texture(m->textures({u"nowhere.png", 3}));
    EXPECT_FALSE(unknown.texture);
    // The two kinds of miss differ: an unknown file key reports a width of 0 and an aspect of 1,
    // while a missing module picture reports 800 by 600.
    EXPECT_EQ(unknown.width, 0u);
    EXPECT_FLOAT_EQ(unknown.aspect, 1.0f);
}

TEST_F(ResourceManager, EmbeddedPicturesNeverShareATextureByName)
{
    const resources::CurrentScope current(device_.get(), nullptr);
    // The first two keys share a file name and differ in their stamp; the last two hold files
    // without names. All four widths differ, so a texture shared by mistake would show as a wrong
    // width.
    auto m = test_support::read_fixed<DS_DocResManager>(manager_record(3,
                                                                       {{{u"p.bmp", 1}, {picture_record(4, 2)}},
                                                                        {{u"p.bmp", 2}, {picture_record(8, 2)}},
                                                                        {{u"a", 1}, {picture_record(6, 2, u"")}},
                                                                        {{u"b", 1}, {picture_record(10, 2, u"")}}},
                                                                       {}, {}, false));
    EXPECT_EQ(m->textures({u"p.bmp", 1}).width, 4u);
    EXPECT_EQ(m->textures({u"p.bmp", 2}).width, 8u);
    EXPECT_EQ(m->textures({u"a", 1}).width, 6u) << "files without names are still different files";
    EXPECT_EQ(m->textures({u"b", 1}).width, 10u);
}

TEST_F(ResourceManager, BrokenFilesGiveEmptyResultsNotErrors)
{
    const resources::CurrentScope current(device_.get(), nullptr);
    FileRecord junk;
    junk.file_name = u"junk.png";
    // Three bytes are too short even for the PNG signature of eight, and they make no effect or
    // mesh either, so one record serves all three kinds of failure.
    junk.data = {std::byte{1}, std::byte{2}, std::byte{3}};
    auto m = test_support::read_fixed<DS_DocResManager>(
        manager_record(3, {{{u"junk.png", 1}, {junk}}}, {}, {{{u"fx", 1}, {junk}}, {{u"mesh.x", 1}, {junk}}}, false));
    EXPECT_FALSE(DS_DocResManager::first_texture(m->textures({u"junk.png", 1})).texture);
    EXPECT_FALSE(m->effect({u"fx", 1}));
    EXPECT_FALSE(m->effect({u"fx", 1})) << "a failure is remembered, not retried every frame";
    EXPECT_FALSE(m->mesh({u"mesh.x", 1}));
    EXPECT_FALSE(m->effect({u"common_res.dll", 9999})) << "no module and no program resource";
    // The record was written without painted images, so there is no guid that could be found.
    EXPECT_FALSE(m->painted_image_texture(platform::Guid{}).texture);
}

TEST_F(ResourceManager, TheProgramsNoisePictureHasAFullMipChain)
{
    const resources::CurrentScope current(device_.get(), nullptr);
    // No record is read here: the program's pictures are there without a document.
    DS_DocResManager m;
    TextureRecord noise = m.program_texture(2);
    ASSERT_TRUE(noise.texture);
    EXPECT_EQ(noise.width, 512u);
    // Halving 512 down to 1 gives 512, 256, 128, 64, 32, 16, 8, 4, 2 and 1, which is 10 levels.
    EXPECT_EQ(noise.texture->level_count(), 10u);
    // The record returned here is a temporary that ends with the statement, so afterwards noise is
    // the only holder again.
    EXPECT_EQ(m.program_texture(2).texture, noise.texture) << "shared while held";
    // A weak pointer watches the texture without keeping it alive; a shared one would make the
    // check below fail.
    const std::weak_ptr<gfx::Texture> made = noise.texture;
    // Assigning an empty record drops the last reference.
    noise = {};
    EXPECT_TRUE(made.expired()) << "not kept once nobody holds it";
    // The first texture is gone by now, so this call cannot hand it out and has to make a new one.
    const TextureRecord again = m.program_texture(2);
    ASSERT_TRUE(again.texture) << "made again";
    EXPECT_EQ(again.width, 512u);
    EXPECT_FALSE(m.program_texture(54).texture) << "the editing markers are not part of this program";
}

}  // namespace
