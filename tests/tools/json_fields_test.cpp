// Class fields to JSON and back: every kind of field a class can describe survives the trip,
// and a description is read exactly as the class's ranges allow.
#include <gtest/gtest.h>

#include "document/buffer_writer.h"
#include "json_fields.h"
#include "objects/plain_sprite.h"
#include "support/record_bytes.h"

namespace {

using test_support::record_of;

using nlohmann::json;

using objects_test::PlainSprite;

// Files stay in memory: a key given as a file gets stamp 7, bytes come back as what was put.
class MemoryFiles final : public vlx::DescriptionFiles, public vlx::DumpFiles {
public:
    // Looks up the name that put stored in the JSON; at() throws for a name never stored.
    std::vector<std::byte> read(const json& path, const vlx::Place&) override { return stored.at(path.get<std::string>()); }
    params::FileKey add(const json& file, params::KeyKind, const vlx::Place&) override
    {
        return {document::from_utf8(file["file"].get<std::string>()), 7};
    }
    platform::Guid add_mask(const json&, const vlx::Place&) override
    {
        return platform::guid_from_text(u"{00000000-0000-0000-0000-00000000000A}");
    }
    // Names come from the count so far (f0, f1, ...). They stay unique because nothing is ever
    // removed from `stored`. The JSON receives only the name, which read later turns back into
    // bytes.
    void put(json& holder, std::string_view key, std::span<const std::byte> bytes, const std::string&) override
    {
        const std::string name = "f" + std::to_string(stored.size());
        stored[name].assign(bytes.begin(), bytes.end());
        holder[std::string(key)] = name;
    }
    std::map<std::string, std::vector<std::byte>> stored;
};

// The same describe call serves both directions: with a writer the sprite's fields go into the
// JSON, with the reader in compose they are set from it.
json describe(PlainSprite& sprite, MemoryFiles& files)
{
    json j = json::object();
    vlx::JsonFieldWriter writer(j, files);
    sprite.describe(writer);
    return j;
}

// finish comes after describe, once the sprite has asked for its fields. "class" is passed to it
// because a description may carry that key although no field of the sprite reads it.
void compose(PlainSprite& sprite, const json& j, MemoryFiles& files)
{
    vlx::JsonFieldReader reader(j, {"object"}, files);
    sprite.describe(reader);
    reader.finish({"class"});
}

TEST(JsonFields, EveryFieldOfTheSharedSpriteLevelsRoundTrips)
{
    PlainSprite original;
    original.name = u"Mond – ü.png";
    original.left = 0.25f;
    original.bottom = 0.5f;
    original.rectangle.right.store_without_notify(1900);
    original.rectangle.anchor_y.store_without_notify(-3);
    original.author_flag = true;
    original.speed.set_value(75);
    original.count.set_value(300);
    original.transparency.set_value(48);
    original.blend_mode.set_value(2);
    // Red sits in the low byte: 0x40A0FF is red FF, green A0 and blue 40, hence "#FFA040" below.
    original.colour.set_value(0x40A0FF);
    original.fade_speed = 0.1f;
    original.size_factor_max = 2.5f;
    original.main_image.set_value({u"common_res.dll", 97});
    original.frame_count = 4;
    original.frame_rate = 12.5f;
    original.animated = true;
    original.flip_horizontal.set_value(1);

    MemoryFiles files;
    const json described = describe(original, files);
    EXPECT_EQ(described["colour"], "#FFA040") << "colours read as #RRGGBB";
    EXPECT_EQ(described["main_image"], json::parse(R"({"name": "common_res.dll", "stamp": 97})"));
    EXPECT_EQ(described["pixels"]["right"], 1900);

    // A fresh sprite, so whatever matches the original beyond the defaults must have come through
    // the JSON.
    PlainSprite composed;
    compose(composed, described, files);
    // Comparing whole records also covers the fields that have no expectation of their own here.
    EXPECT_EQ(record_of(composed), record_of(original));
    EXPECT_EQ(composed.transparency.output(), 132) << "a parameter set from a description keeps its output in step";
}

// Each row composes one small description. Keys left out are allowed, so a row can test a single
// field.
TEST(JsonFields, ValuesAreReadOnlyWithinTheirFieldsRanges)
{
    struct Case {
        const char* json;
        // Otherwise a part of the expected error text. Some rows stop before the upper limit and
        // leave that number unchecked.
        const char* message;  // empty: accepted
    };
    // The first two rows pin the edge of a range: 16384 is the last count accepted and 16385 the
    // first refused.
    const Case cases[] = {
        {R"({"count": 16384})", ""},
        {R"({"count": 16385})", "object.count: is 16385, outside the range from 0 to 16384"},
        {R"({"transparency": 101})", "object.transparency: is 101, outside the range from 0 to 100"},
        {R"({"speed": -1})", "object.speed: is -1, outside the range"},
        {R"({"size": 2.5})", "object.size: is 2.5, expected a whole number"},
        {R"({"frame_count": 0})", "object.frame_count: is 0, outside the range from 1"},
        {R"({"frame_rate": -2})", "object.frame_rate: is -2, outside the range"},
        {R"({"animated": 1})", "object.animated: has the wrong type: expected true or false"},
        {R"({"colour": "#12345"})", "object.colour: expected a colour as \"#RRGGBB\""},
        {R"({"colour": 16777215})", "object.colour: expected a colour"},
        {R"({"main_image": {"file": "moon.png"}})", ""},
        {R"({"main_image": "moon.png"})", "object.main_image: expected a key"},
        {R"({"pixels": {"left": 1, "wide": 2}})", "object.pixels.wide: is not a known key here"},
        {R"({"fade_sped": 0.5})", "object.fade_sped: is not a known key here"},
        {R"({"class": "DS_Any", "name": "kept"})", ""},
    };
    for (const Case& c : cases) {
        // New for each row, so a value set before an earlier row threw cannot affect the next one.
        MemoryFiles files;
        PlainSprite sprite;
        try {
            compose(sprite, json::parse(c.json), files);
            // Reached only when compose did not throw, which is right only for rows without a
            // message.
            EXPECT_STREQ(c.message, "") << c.json << " was accepted";
        } catch (const std::runtime_error& e) {
            // Searching for an empty message succeeds in any text, so this check alone would let
            // an unexpected refusal pass. The next one fails it. A JSON syntax error in the table
            // is not a std::runtime_error; it escapes this handler and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << ": " << e.what();
            EXPECT_STRNE(c.message, "") << c.json << ": " << e.what();
        }
    }
}

}  // namespace
