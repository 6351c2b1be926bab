// vlx classes: the layer and scene-object classes a description may name, each with its
// fields, their defaults and ranges, straight from the classes' own descriptions.
#include <cstdio>
#include <string>

#include "command.h"
#include "document/class_registry.h"
#include "json_fields.h"
#include "scene/ds_2d_light.h"
#include "stage/ds_abobj.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx classes [NAME]

Lists the classes a scene description can name in a slide's "layer" and "objects", with
every field: its key, kind, default and the range 'vlx compose' accepts. With NAME, only
that class. See docs/scene-description.md for the description as a whole.
)";

// Prints each field as one line: key, kind, default, range.
class FieldPrinter final : public params::FieldVisitor {
public:
    // The indent is put before each printed line; group adds two spaces for each level of nesting.
    explicit FieldPrinter(std::string indent) : indent_(std::move(indent)) {}

    // The visitor interface passes fields by reference so that readers can fill them in. This
    // printer leaves them alone and shows what a newly created object holds, which is the default.
    void integer(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) override
    {
        line(name, "integer", std::to_string(value), std::to_string(min) + " to " + std::to_string(max));
    }
    void number(std::string_view name, float& value, float min, float max) override
    {
        line(name, "number", shown(value), shown(min) + " to " + shown(max));
    }
    void boolean(std::string_view name, bool& value) override { line(name, "true/false", value ? "true" : "false", ""); }
    void text(std::string_view name, ds_string& value) override { line(name, "text", "\"" + document::to_utf8(value) + "\"", ""); }
    void colour(std::string_view name, std::uint32_t& bgr) override
    {
        char text[8];
        // Red sits in the lowest byte, so 0x0040A0FF prints as #FFA040. The eight bytes of text
        // hold the hash, six digits and the terminating null.
        std::snprintf(text, sizeof text, "#%02X%02X%02X", bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF);
        line(name, "colour", text, "\"#RRGGBB\"");
    }
    void key(std::string_view name, params::FileKey& key, params::KeyKind kind) override
    {
        const char* what = kind == params::KeyKind::Picture ? "picture key" : kind == params::KeyKind::Effect ? "effect key" : "mesh key";
        line(name, what, key_json(key).dump(), "KEY or { \"file\": PATH }");
    }
    void guid(std::string_view name, platform::Guid& guid) override
    {
        line(name, "GUID", document::to_utf8(platform::guid_to_text(guid)), "\"{...}\"");
    }
    void bytes(std::string_view name, std::vector<std::byte>&) override { line(name, "file", "none", "PATH"); }
    void group(std::string_view name, const std::function<void(FieldVisitor&)>& fields) override
    {
        // A string_view need not end in a null, hence the explicit length as precision. Shorter
        // names are padded to 18 columns; longer ones are printed whole and push the rest of the
        // line right.
        std::printf("%s%-18.*s { ... }\n", indent_.c_str(), static_cast<int>(name.size()), name.data());
        FieldPrinter inner(indent_ + "  ");
        // The callback describes the nested fields to the inner printer, so a group within a group
        // indents further by the same route.
        fields(inner);
    }

private:
    static std::string shown(float v)
    {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, while 1234567
        // shows as 1.23457e+06.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    void line(std::string_view name, const char* kind, const std::string& value, const std::string& range) const
    {
        std::printf("%s%-18.*s %-12s %-22s %s\n", indent_.c_str(), static_cast<int>(name.size()), name.data(), kind, value.c_str(),
                    range.c_str());
    }
    std::string indent_;
};

// Walks the registry of one base class and prints the entries that match; an empty `only` matches
// all. Returns whether anything was printed, which is how run tells an unknown name.
template <class Base>
bool list_family(const char* family, const std::string& only)
{
    bool any = false;
    for (const auto& [name, entry] : document::ClassRegistry<Base>::instance().entries()) {
        const std::string text = document::to_utf8(name);
        // The match is exact, upper and lower case included, on the UTF-8 form of the name.
        if (!only.empty() && text != only) continue;
        any = true;
        std::printf("%s (%s)\n", text.c_str(), family);
        // Fields are described by an object, not by the registry entry, so one is created for each
        // listed class and dropped after printing.
        auto object = entry->create();
        FieldPrinter printer("  ");
        object->describe(printer);
        std::printf("\n");
    }
    return any;
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {});
    if (args.positional().size() > 1) throw UsageError("expected at most one class name");
    const std::string only = args.positional().empty() ? std::string() : args.positional()[0];
    // Both families are searched before the result is judged, because a name given on the command
    // line may belong to either. One hit is enough; the error needs two misses.
    const bool layers = list_family<DS_2D_Light>("layer", only);
    const bool objects = list_family<DS_ABObj_Constructor>("scene object", only);
    if (!layers && !objects) throw std::runtime_error("no layer or scene-object class is named '" + only + "' (run 'vlx classes' for all)");
    return 0;
}

}  // namespace

const Command classes_command{"classes", "list the layer and object classes a description can name", help, run};

}  // namespace vlx
