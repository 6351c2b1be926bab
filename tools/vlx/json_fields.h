// vlx/json_fields.h: a document class's fields to and from one JSON object of a scene
// description, through the fields the class describes (params/field_visitor.h).
//
// JsonFieldReader sets every field the object names and refuses, naming the place: a value of
// the wrong type, a number outside the field's range (-5 for a count, 1.5 for a whole number),
// and, at finish(), any key that no field took (a misspelt "dispaly_time"). Fields the object
// leaves out keep the class's defaults. JsonFieldWriter writes every field.
// Files (pictures named by a key, bytes a record carries) go through the composer's and the
// dumper's file handling, given as the interfaces below.
// Depends on nlohmann-json, params/field_visitor.h. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "params/field_visitor.h"

namespace vlx {

// Where in a description a value sits, for error messages: "scene.slides[0].fade_in".
struct Place {
    std::string path;
    [[nodiscard]] Place operator/(std::string_view key) const { return {path + "." + std::string(key)}; }
    [[nodiscard]] Place operator[](std::size_t i) const { return {path + "[" + std::to_string(i) + "]"}; }
};

[[noreturn]] void fail(const Place& at, const std::string& what);

// A whole number in [min, max]; anything else (text, 1.5, out of range) fails at `at`.
[[nodiscard]] std::int64_t whole_number(const nlohmann::json& value, std::int64_t min, std::int64_t max, const Place& at);

// Fails at `at` for the first key of `object` that is not in `known`.
void refuse_unknown_keys(const nlohmann::json& object, const std::set<std::string, std::less<>>& known, const Place& at);

// What the reader needs from the composer for files.
class DescriptionFiles {
public:
    virtual ~DescriptionFiles() = default;
    // The bytes of the file a description names (a path relative to the description).
    [[nodiscard]] virtual std::vector<std::byte> read(const nlohmann::json& path, const Place& at) = 0;
    // A file given as { "file": PATH } in place of a key: added to the document's resources
    // under a fresh key, which is returned.
    [[nodiscard]] virtual params::FileKey add(const nlohmann::json& file, params::KeyKind kind, const Place& at) = 0;
    // A mask given as { "file": PATH } in place of a GUID: added to the painted images under
    // a GUID made from the path (the same description always gives the same document).
    [[nodiscard]] virtual platform::Guid add_mask(const nlohmann::json& file, const Place& at) = 0;
};

// What the writer needs from the dumper for files.
class DumpFiles {
public:
    virtual ~DumpFiles() = default;
    // Describes `bytes` under `key` of `holder`: a file written next to the description and
    // named there, or only the size when the dump writes no files.
    virtual void put(nlohmann::json& holder, std::string_view key, std::span<const std::byte> bytes, const std::string& wanted_name) = 0;
    // Hears every key a field holds, with what it names; a dump that needs none ignores them.
    virtual void key_seen(const params::FileKey& /*key*/, params::KeyKind /*kind*/) {}
};

[[nodiscard]] nlohmann::json key_json(const params::FileKey& key);

class JsonFieldReader final : public params::FieldVisitor {
public:
    JsonFieldReader(const nlohmann::json& object, Place at, DescriptionFiles& files);

    // Refuses the keys that no field took, apart from `structural` ones the caller reads.
    void finish(std::initializer_list<std::string_view> structural = {}) const;

    void integer(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) override;
    void number(std::string_view name, float& value, float min, float max) override;
    void boolean(std::string_view name, bool& value) override;
    void text(std::string_view name, ds_string& value) override;
    void colour(std::string_view name, std::uint32_t& bgr) override;
    void key(std::string_view name, params::FileKey& key, params::KeyKind kind) override;
    void guid(std::string_view name, platform::Guid& guid) override;
    void bytes(std::string_view name, std::vector<std::byte>& bytes) override;
    void group(std::string_view name, const std::function<void(FieldVisitor&)>& fields) override;

private:
    // The value under `name`, marked as taken; null when the object leaves it out.
    const nlohmann::json* take(std::string_view name);

    const nlohmann::json& object_;
    Place at_;
    DescriptionFiles& files_;
    std::set<std::string, std::less<>> taken_;
};

class JsonFieldWriter final : public params::FieldVisitor {
public:
    JsonFieldWriter(nlohmann::json& object, DumpFiles& files) : object_(object), files_(files) {}

    void integer(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) override;
    void number(std::string_view name, float& value, float min, float max) override;
    void boolean(std::string_view name, bool& value) override;
    void text(std::string_view name, ds_string& value) override;
    void colour(std::string_view name, std::uint32_t& bgr) override;
    void key(std::string_view name, params::FileKey& key, params::KeyKind kind) override;
    void guid(std::string_view name, platform::Guid& guid) override;
    void bytes(std::string_view name, std::vector<std::byte>& bytes) override;
    void group(std::string_view name, const std::function<void(FieldVisitor&)>& fields) override;

private:
    nlohmann::json& object_;
    DumpFiles& files_;
};

}  // namespace vlx
