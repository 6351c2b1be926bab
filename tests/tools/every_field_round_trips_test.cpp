// Every field of every registered class survives a document: set to a value other than its
// default, composed, written, read and dumped, it comes back as given, and no other field
// moves. The classes come from the registries, so a new class is covered once registered;
// setting one field at a time finds a field that its record writes and reads in different
// places, or that the description names but the record drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "document/class_registry.h"
#include "scene/ds_2d_light.h"
#include "scene_json.h"
#include "stage/ds_abobj.h"

namespace {

using nlohmann::json;

// Values other than `v` of the same kind, most likely first (the first one its field's range
// accepts is used). Empty for what cannot be changed in place: files the description names.
std::vector<json> other_values(const json& v, const std::filesystem::path& files)
{
    // "#RRGGBB" and "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    auto shaped = [](const std::string& s, char first, std::size_t size) {
        return s.size() == size && s[0] == first && std::all_of(s.begin() + 1, s.end() - (first == '{' ? 1 : 0), [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '-';
               });
    };
    if (v.is_boolean()) return {!v.get<bool>()};
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        return {i + 1, i - 1};
    }
    if (v.is_number()) {
        // Numbers are floats in the record: offer values a float holds exactly as given.
        auto as_float = [](double d) { return static_cast<double>(static_cast<float>(d)); };
        return {as_float(v.get<double>() + 0.25), as_float(v.get<double>() - 0.25)};
    }
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (shaped(s, '#', 7)) return {s == "#123456" ? "#654321" : "#123456"};
        if (shaped(s, '{', 38)) return {};  // a painted mask's key: only the table's own
        if (!s.empty() && std::filesystem::exists(files / s)) return {};
        return {s + "x"};
    }
    return {};
}

class EveryField : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("vlx-fields-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A one-slide scene holding `item` as its layer or its one object, composed (files named
    // relative to `base`) and dumped into a folder of its own (last_out_); the item as
    // dumped. Throws what compose throws.
    json through_document(const json& item, bool layer, const std::filesystem::path& base)
    {
        json slide = {{"name", "S"}, {"objects", json::array()}};
        if (layer) {
            slide["layer"] = item;
        } else {
            slide["objects"].push_back(item);
        }
        last_out_ = dir_ / ("out" + std::to_string(++runs_));
        const json dumped = vlx::dump_document(vlx::compose_document({{"slides", json::array({slide})}}, base), last_out_);
        return layer ? dumped["slides"][0]["layer"] : dumped["slides"][0]["objects"][0];
    }

    // For the class `name`: its dump with defaults, then each field in turn changed.
    void check_class(const std::string& name, bool layer)
    {
        json defaults;
        ASSERT_NO_THROW(defaults = through_document({{"class", name}}, layer, dir_)) << name;
        const std::filesystem::path files = last_out_;
        std::size_t changed = 0;
        // Visits every leaf of the description, with the path to it.
        std::function<void(json&, const std::string&)> visit = [&](json& at, const std::string& path) {
            if (at.is_object() && !(at.contains("name") && at.contains("stamp"))) {
                for (auto& [key, value] : at.items()) {
                    if (path.empty() && key == "class") continue;
                    visit(value, path + "/" + key);
                }
                return;
            }
            const json original = at;
            std::vector<json> values = at.is_object() ? std::vector<json>{} : other_values(at, files);
            if (at.is_object()) {  // a file key: another stamp
                json key = at;
                key["stamp"] = at["stamp"].get<std::int64_t>() + 1;
                values.push_back(key);
            }
            for (const json& value : values) {
                at = value;
                json input = defaults;
                input[json::json_pointer(path)] = value;
                json dumped;
                try {
                    dumped = through_document(input, layer, files);
                } catch (const std::exception&) {
                    continue;  // outside the field's range: the next value
                }
                EXPECT_EQ(dumped, input) << name << path << " set to " << value.dump();
                ++changed;
                break;
            }
            at = original;
        };
        json walk = defaults;
        visit(walk, "");
        EXPECT_GT(changed, 0u) << name << " has no field that could be changed";
    }

    std::filesystem::path dir_, last_out_;
    int runs_ = 0;
};

TEST_F(EveryField, OfEveryObjectClassRoundTrips)
{
    const auto& entries = document::ClassRegistry<DS_ABObj_Constructor>::instance().entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, reader] : entries) check_class(document::to_utf8(name), false);
}

TEST_F(EveryField, OfEveryLayerClassRoundTrips)
{
    const auto& entries = document::ClassRegistry<DS_2D_Light>::instance().entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, reader] : entries) check_class(document::to_utf8(name), true);
}

}  // namespace
