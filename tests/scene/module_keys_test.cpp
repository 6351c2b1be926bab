// The table of module keys in docs/module-keys.md against the program's own resources: every
// picture, mesh and effect the table lists is answered, and loads on a headless device.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "gfx/effect.h"
#include "gfx/texture.h"
#include "stage/current.h"
#include "stage/doc_res_manager.h"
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

TEST(ModuleKeys, EveryPictureMeshAndEffectOfTheTableLoads)
{
    const std::vector<Row> rows = table_rows();
    ASSERT_GT(rows.size(), 10u) << "the table was not found or not understood";
    const auto device = test_support::make_headless_device(16, 16);
    const stage::CurrentScope scope(device.get(), nullptr);
    DS_DocResManager resources;  // on the device current when it is made
    for (const Row& row : rows) {
        const params::FileKey key = params::FileKey::module_resource(u"common_res.dll", row.id);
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
