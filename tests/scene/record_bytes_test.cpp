// What a document's records hold, byte for byte: the embedded scene writes back exactly as it
// was built, and every registered class keeps its defaults where its record was cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "document/class_registry.h"
#include "document/document_error.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "stage/ds_abobj.h"
#include "support/record_bytes.h"

namespace {

TEST(RecordBytes, TheEmbeddedSceneWritesBackByteForByte)
{
    const auto embedded = scene::embedded_document();
    ASSERT_FALSE(embedded.empty());
    {
        const scene::SceneDocument doc = scene::load_scene_document(embedded);
        const auto saved = scene::save_scene_document(*doc.show, *doc.resources);
        EXPECT_TRUE(std::ranges::equal(saved, embedded)) << "written " << saved.size() << " bytes of " << embedded.size();
    }
    resources::set_current_resource_manager(nullptr);  // the loaded manager is gone
}

// `bytes` with the text of every GUID zeroed: brushes and the lake make new random keys for
// their masks with every object, so two objects with their defaults differ only there.
std::vector<std::byte> without_guids(std::vector<std::byte> bytes)
{
    constexpr std::size_t units = 38;  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in UTF-16
    auto unit = [&](std::size_t at) { return static_cast<char>(bytes[at]) * (bytes[at + 1] == std::byte{0} ? 1 : 0); };
    for (std::size_t at = 0; at + 2 * units <= bytes.size(); ++at) {
        if (unit(at) != '{' || unit(at + 2 * (units - 1)) != '}') continue;
        bool guid = true;
        for (std::size_t i = 1; i + 1 < units && guid; ++i) {
            const char c = unit(at + 2 * i);
            guid = std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '-';
        }
        if (!guid) continue;
        for (std::size_t i = 1; i + 1 < units; ++i) bytes[at + 2 * i] = std::byte{'0'};
        at += 2 * units - 1;
    }
    return bytes;
}

// Reads each class's default record cut at every byte: whatever the cut left out keeps the
// constructor's default, so writing what was read gives the default record again. (A cut
// inside a nested record's class name stops the load, as it must: the family cannot tell
// which class it was.)
template <class Family>
void expect_cut_records_keep_their_defaults()
{
    const auto& entries = document::ClassRegistry<Family>::instance().entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, reader] : entries) {
        const auto defaults = without_guids(test_support::record_of(*reader->create()));
        for (std::size_t cut = 0; cut < defaults.size(); ++cut) {
            const std::vector<std::byte> bytes(defaults.begin(), defaults.begin() + static_cast<std::ptrdiff_t>(cut));
            ResourceBuffer buffer(bytes);
            DS_IOF_R<ResourceBuffer> stream(buffer);
            document::RecordReader in(stream);
            std::unique_ptr<Family> read;
            try {
                read = in.read_polymorphic<Family>();
            } catch (const document::DocumentError&) {
                continue;
            }
            if (without_guids(test_support::record_of(*read)) != defaults) {
                ADD_FAILURE() << document::to_utf8(name) << " cut after " << cut << " of " << defaults.size() << " bytes lost a default";
                break;
            }
        }
    }
}

TEST(RecordBytes, EveryObjectClassCutShortKeepsItsDefaults) { expect_cut_records_keep_their_defaults<DS_ABObj_Constructor>(); }
TEST(RecordBytes, EveryLayerClassCutShortKeepsItsDefaults) { expect_cut_records_keep_their_defaults<DS_2D_Light>(); }
TEST(RecordBytes, ASlideCutShortKeepsItsDefaults) { expect_cut_records_keep_their_defaults<DS_SlideContainer>(); }

}  // namespace
