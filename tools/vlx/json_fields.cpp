/*
 * Carries the fields of described objects between C++ and JSON. An object's describe function
 * calls a visitor once per field: JsonFieldReader looks the key up, checks it and assigns the
 * field, while JsonFieldWriter stores the field under the same key. Errors are thrown with the
 * path of the place in the description, which grows by one step per nested value. Reading has an
 * order to keep: finish compares the object's keys with those asked for, so it has to come after
 * the last field.
 */
#include "json_fields.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vlx {

using nlohmann::json;

// Always throws, which is why the checks below go on without an else or a return after calling it.
void fail(const Place& at, const std::string& what) { throw std::runtime_error(at.path + ": " + what); }

std::int64_t whole_number(const json& value, std::int64_t min, std::int64_t max, const Place& at)
{
    const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
    if (value.is_number_integer()) {
        // Unsigned JSON integers above the int64 range are out of every field's range too.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
            // This has to come before the signed conversion, where 9223372036854775808 would turn
            // negative and could pass for a small number.
            fail(at, "is " + value.dump() + ", outside the range" + range);
        }
        const auto v = value.get<std::int64_t>();
        if (v < min || v > max) fail(at, "is " + value.dump() + ", outside the range" + range);
        return v;
    }
    // A number written with a fraction part is refused even if it is whole: 3.0 is not an integer
    // to the JSON library.
    if (value.is_number()) fail(at, "is " + value.dump() + ", expected a whole number" + range);
    fail(at, "has the wrong type: expected a whole number" + range);
}

// The message lists the accepted keys, in sorted order because they come from a set.
void refuse_unknown_keys(const json& object, const std::set<std::string, std::less<>>& known, const Place& at)
{
    if (!object.is_object()) fail(at, "expected an object");
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            std::string names;
            for (const auto& k : known) names += (names.empty() ? "" : ", ") + k;
            fail(at / key, "is not a known key here (known: " + names + ")");
        }
    }
}

json key_json(const params::FileKey& key) { return {{"name", document::to_utf8(key.name)}, {"stamp", key.stamp}}; }

// ---- reading ----------------------------------------------------------------------------------

JsonFieldReader::JsonFieldReader(const json& object, Place at, DescriptionFiles& files) : object_(object), at_(std::move(at)), files_(files)
{
    if (!object_.is_object()) fail(at_, "expected an object");
}

// The name is noted even when the key is absent, since it is still a valid key and belongs in the
// list finish reports. A null result means the description leaves the field out, and the readers
// then keep the value it already has.
const json* JsonFieldReader::take(std::string_view name)
{
    taken_.emplace(name);
    const auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
}

// `structural` names keys that the caller reads by itself and that therefore never went through
// take.
void JsonFieldReader::finish(std::initializer_list<std::string_view> structural) const
{
    std::set<std::string, std::less<>> known = taken_;
    for (std::string_view key : structural) known.emplace(key);
    refuse_unknown_keys(object_, known, at_);
}

void JsonFieldReader::integer(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max)
{
    if (const json* v = take(name)) value = whole_number(*v, min, max, at_ / name);
}

void JsonFieldReader::number(std::string_view name, float& value, float min, float max)
{
    const json* v = take(name);
    if (v == nullptr) return;
    if (!v->is_number()) fail(at_ / name, "has the wrong type: expected a number");
    const double d = v->get<double>();
    // The range is tested on the double, before narrowing. With a maximum of 1, 1.00000001 is
    // refused, although as a float it would round to exactly 1.
    if (!std::isfinite(d) || d < min || d > max) {
        char range[96];
        std::snprintf(range, sizeof range, "from %g to %g", static_cast<double>(min), static_cast<double>(max));
        fail(at_ / name, "is " + v->dump() + ", outside the range " + range);
    }
    value = static_cast<float>(d);
}

void JsonFieldReader::boolean(std::string_view name, bool& value)
{
    const json* v = take(name);
    if (v == nullptr) return;
    if (!v->is_boolean()) fail(at_ / name, "has the wrong type: expected true or false");
    value = v->get<bool>();
}

void JsonFieldReader::text(std::string_view name, ds_string& value)
{
    const json* v = take(name);
    if (v == nullptr) return;
    if (!v->is_string()) fail(at_ / name, "has the wrong type: expected a text");
    value = document::from_utf8(v->get<std::string>());
}

void JsonFieldReader::colour(std::string_view name, std::uint32_t& bgr)
{
    const json* v = take(name);
    if (v == nullptr) return;
    // Anything but a string becomes an empty text here, which the length test then refuses.
    const std::string text = v->is_string() ? v->get<std::string>() : std::string();
    unsigned rgb = 0;
    int used = 0;
    // %n stores how many characters were read. In "#12G456" the digits stop after three, so `used`
    // is 3 and the text is refused despite its right length.
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%6x%n", &rgb, &used) != 1 || used != 7) {
        fail(at_ / name, "expected a colour as \"#RRGGBB\", for example \"#FFA040\"");
    }
    // Swaps red and blue and leaves green in place: "#FFA040" is read as 0xFFA040 and stored as
    // 0x40A0FF.
    bgr = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

void JsonFieldReader::key(std::string_view name, params::FileKey& key, params::KeyKind kind)
{
    const json* v = take(name);
    if (v == nullptr) return;
    const Place at = at_ / name;
    if (!v->is_object()) fail(at, "expected a key { \"name\", \"stamp\" } or a file { \"file\": PATH }");
    // The file form stands alone: a "name" or "stamp" beside "file" is refused. The file
    // collection returns the key under which the field refers to the file.
    if (v->contains("file")) {
        refuse_unknown_keys(*v, {"file"}, at);
        key = files_.add(*v, kind, at);
        return;
    }
    refuse_unknown_keys(*v, {"name", "stamp"}, at);
    // Read into a fresh key, so a part left out takes FileKey's default and not the field's
    // earlier value, and the field changes only once both parts have passed. The nested reader
    // needs no finish, as unknown keys were refused above.
    params::FileKey read;
    JsonFieldReader fields(*v, at, files_);
    fields.text("name", read.name);
    fields.integer("stamp", read.stamp, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    key = read;
}

void JsonFieldReader::guid(std::string_view name, platform::Guid& guid)
{
    const json* v = take(name);
    if (v == nullptr) return;
    // An object here can only be the file form: the picture is added as a mask, and the GUID it
    // gets becomes the field's value.
    if (v->is_object()) {
        refuse_unknown_keys(*v, {"file"}, at_ / name);
        guid = files_.add_mask(*v, at_ / name);
        return;
    }
    const std::u16string text = v->is_string() ? document::from_utf8(v->get<std::string>()) : std::u16string();
    const platform::Guid read = platform::guid_from_text(text);
    // Only the null GUID's own text may give the null GUID: anything else malformed is refused.
    if (read == platform::Guid{} && text != platform::guid_to_text(platform::Guid{})) {
        fail(at_ / name, "expected a GUID as \"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}\" or a picture { \"file\": PATH }");
    }
    guid = read;
}

void JsonFieldReader::bytes(std::string_view name, std::vector<std::byte>& bytes)
{
    const json* v = take(name);
    // Null counts as no file and leaves the field alone. The other readers refuse null as a wrong
    // type.
    if (v == nullptr || v->is_null()) return;
    if (!v->is_string()) fail(at_ / name, "expected a file path");
    bytes = files_.read(*v, at_ / name);
}

void JsonFieldReader::group(std::string_view name, const std::function<void(FieldVisitor&)>& fields)
{
    const json* v = take(name);
    if (v == nullptr) return;
    JsonFieldReader inner(*v, at_ / name, files_);
    fields(inner);
    // Called here because the nested reader is out of the caller's reach; without it, misspelt
    // keys inside a group would go unnoticed.
    inner.finish();
}

// ---- writing ----------------------------------------------------------------------------------

void JsonFieldWriter::integer(std::string_view name, std::int64_t& value, std::int64_t, std::int64_t)
{
    // The range is ignored: the writer records what the object holds, and checking is left to the
    // reader.
    object_[std::string(name)] = value;
}

// JSON numbers are kept as doubles, so 0.1f is stored as 0.10000000149011612, which narrows back
// to the same float.
void JsonFieldWriter::number(std::string_view name, float& value, float, float) { object_[std::string(name)] = value; }

void JsonFieldWriter::boolean(std::string_view name, bool& value) { object_[std::string(name)] = value; }

void JsonFieldWriter::text(std::string_view name, ds_string& value) { object_[std::string(name)] = document::to_utf8(value); }

void JsonFieldWriter::colour(std::string_view name, std::uint32_t& bgr)
{
    char text[8];
    // The reverse of the reader's swap: 0x40A0FF is written as "#FFA040". The top byte is dropped.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF);
    object_[std::string(name)] = text;
}

void JsonFieldWriter::key(std::string_view name, params::FileKey& key, params::KeyKind kind)
{
    object_[std::string(name)] = key_json(key);
    // Reports the key together with its kind, because the JSON holds just name and stamp and
    // doesn't tell a picture from an effect or a mesh.
    files_.key_seen(key, kind);
}

void JsonFieldWriter::guid(std::string_view name, platform::Guid& guid)
{
    object_[std::string(name)] = document::to_utf8(platform::guid_to_text(guid));
}

void JsonFieldWriter::bytes(std::string_view name, std::vector<std::byte>& bytes) { files_.put(object_, name, bytes, std::string(name)); }

void JsonFieldWriter::group(std::string_view name, const std::function<void(FieldVisitor&)>& fields)
{
    // Starts as an object, not as the default null, so that a group without fields is written as
    // {} and can be read again.
    json inner = json::object();
    JsonFieldWriter writer(inner, files_);
    fields(writer);
    // Moved only after the callback has run, since the nested writer fills `inner` in place.
    object_[std::string(name)] = std::move(inner);
}

}  // namespace vlx
