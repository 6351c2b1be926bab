// The table of module keys in docs/module-keys.md against the program's own resources: the
// table lists every entry of the resource manifest, and every picture, mesh and effect it lists
// is answered and loads on a headless device.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "media/effect.h"
#include "gfx/texture.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "support/headless_device.h"

namespace {

struct Row {
    std::int64_t id;
    std::string type;
    std::string holds;
    std::string named_by;
};

std::vector<Row> table_rows()
{
    std::ifstream in(VISTALOOM_SOURCE_DIR "/docs/module-keys.md");
    std::vector<Row> rows;
    const std::regex row(R"(^\| (\d+) \| (\w+) \| ([^|]*) \| ([^|]*) \|)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) rows.push_back({std::stoll(m[1].str()), m[2].str(), m[3].str(), m[4].str()});
    }
    return rows;
}

// (id, type) of every manifest line that packs an entry.
std::set<std::pair<std::int64_t, std::string>> manifest_entries()
{
    std::ifstream in(VISTALOOM_SOURCE_DIR "/resources/manifest.txt");
    std::set<std::pair<std::int64_t, std::string>> entries;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, type, name, file;
        if (!(fields >> id >> type >> name >> file) || id == "-" || id.front() == '#' || file == "-") continue;
        entries.emplace(std::stoll(id), type);
    }
    return entries;
}

TEST(ModuleKeys, TheTableListsEveryEntryOfTheManifest)
{
    std::set<std::pair<std::int64_t, std::string>> table;
    for (const Row& row : table_rows()) table.emplace(row.id, row.type);
    const auto manifest = manifest_entries();
    ASSERT_GT(manifest.size(), 10u) << "the manifest was not found or not understood";
    EXPECT_EQ(table, manifest);
}

TEST(ModuleKeys, EveryPictureMeshAndEffectOfTheTableLoads)
{
    const std::vector<Row> rows = table_rows();
    ASSERT_GT(rows.size(), 10u) << "the table was not found or not understood";
    const auto device = test_support::make_headless_device(16, 16);
    const resources::CurrentScope scope(device.get(), nullptr);
    DS_DocResManager resources;  // on the device current when it is made
    for (const Row& row : rows) {
        const params::FileKey key = params::FileKey::authoring_resource(static_cast<std::uint32_t>(row.id));
        if (row.type == "RCDATA") {
            EXPECT_NE(resources.effect(key), nullptr) << "effect " << row.id;
        } else if (row.holds.find("mesh (`.x`") != std::string::npos) {
            EXPECT_NE(resources.mesh(key), nullptr) << "mesh " << row.id;
        } else if (row.type == "DDS" && row.named_by != "the saver") {
            const TextureRecord picture = DS_DocResManager::first_texture(resources.textures(key));
            EXPECT_NE(picture.texture, nullptr) << "picture " << row.id;
            EXPECT_GT(picture.width, 0u) << "picture " << row.id;
        }
    }
}

}  // namespace
