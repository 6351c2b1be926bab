// params/field_list.h: one list of a record level's fields, visited to read, write or describe.
//
// Every document class has one member
//     void fields(params::FieldList& f);
// that names its record's fields in wire order, each once: its name (for the authoring tool),
// its range, the versions of the record that carry it and, for a parameter, whether a read
// value reaches it with notification or is stored directly. The visitor decides what happens:
// FieldReader reads each field in place from a record of a given version (a read past the end
// of the document leaves the member as it was, so a cut-short record keeps its defaults),
// FieldWriter writes the current version, FieldDescriber hands the fields to the authoring
// tool's FieldVisitor. So the three can no longer disagree.
//
// Kinds mirror what records hold: plain values (int32, uint32, byte, int64, float, bool,
// string, point, vector, GUID), parameters of those, colours, file links with their KeyKind,
// groups (fields of a nested part that has no frame of its own), the base level's complete
// record (base<Base>(self), in the place the layout puts it) and hooks, for what a record does
// beyond a list of fields (a nested record, a list of records, an old version's odd layout).
// A field a version does not carry is skipped by the reader (the member keeps its default),
// and written and described only when the current version carries it.
//
// Depends on params (parameters, colours, file links), document (stream, reader).
// Single-threaded; never on the frame path.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <variant>

#include "document/ds_iof_virtual.h"
#include "document/ds_string.h"
#include "document/record_reader.h"
#include "params/field_visitor.h"
#include "params/file_link.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "platform/guid.h"

namespace params {

// How a read value reaches a parameter: stored directly, or set so that its controllers hear
// of a change.
enum class Apply { stored, notify };

// A field's range (for the authoring tool; clamped to the member's type) and the versions of
// the record that carry it (from `since` to `until`, both included).
struct Limits {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    std::int32_t since = std::numeric_limits<std::int32_t>::min();
    std::int32_t until = std::numeric_limits<std::int32_t>::max();
};

// What a record does beyond plain fields: each visitor runs its own part (a part left empty
// does nothing, so a hook the tool does not see has no describe).
struct Hook {
    std::function<void(document::RecordReader&)> read = {};
    std::function<void(DS_IOF_Virtual&)> write = {};
    std::function<void(FieldVisitor&)> describe = {};
};

class FieldList {
public:
    virtual ~FieldList() = default;

    // The version of the record level being visited: the stored one when reading, the
    // current one when writing or describing.
    [[nodiscard]] std::int32_t version() const { return version_; }
    [[nodiscard]] bool carries(const Limits& limits) const { return version_ >= limits.since && version_ <= limits.until; }

    // ---- plain values ----------------------------------------------------------------------
    template <class T>
    void value(std::string_view name, T& member, const Limits& limits = {})
    {
        if (carries(limits)) visit(name, Value(&member), limits);
    }

    // ---- parameters ------------------------------------------------------------------------
    template <class T>
    void param(std::string_view name, MediaParamTB<T>& parameter, Apply apply, const Limits& limits = {})
    {
        if (!carries(limits)) return;
        T v = parameter.value();
        visit(name, Value(&v), limits);
        if (assigns()) assign(parameter, v, apply);
    }

    // A colour, 0x00BBGGRR on the wire as a uint32.
    void colour(std::string_view name, MediaColor& colour, Apply apply, const Limits& limits = {});

    // A file link: its key's name and stamp, stored without notification (a class being read
    // or described is on no device yet, so there is nothing to reload).
    void link(std::string_view name, DS_FileLink3& link, KeyKind kind, const Limits& limits = {});

    // A part without a frame of its own, whose fields sit here on the wire; the tool sees it
    // as a group named `name`.
    void group(std::string_view name, const std::function<void(FieldList&)>& fields, const Limits& limits = {})
    {
        if (carries(limits)) visit_group(name, fields);
    }
    template <class Part>
    void group(std::string_view name, Part& part, const Limits& limits = {})
    {
        group(
            name, [&part](FieldList& f) { part.fields(f); }, limits);
    }

    // Base level BaseLevel's complete record (frame and fields) in this place. The tool sees
    // the base level's fields beside this level's (a base level without a description, as in
    // test documents, shows nothing).
    template <class BaseLevel, class Self>
    void base(Self& self)
    {
        BaseLevel& level = self;
        // Qualified calls: the base level's own record, not the object's most derived one.
        visit_hook({[&level](document::RecordReader& in) { in.read_base<BaseLevel>(level); },
                    [&level](DS_IOF_Virtual& out) { level.BaseLevel::write(out); },
                    [&level](FieldVisitor& fields) {
                        if constexpr (requires { level.BaseLevel::describe(fields); }) level.BaseLevel::describe(fields);
                    }});
    }

    void hook(const Hook& hook, const Limits& limits = {})
    {
        if (carries(limits)) visit_hook(hook);
    }

protected:
    explicit FieldList(std::int32_t version) : version_(version) {}
    FieldList(const FieldList&) = default;
    FieldList& operator=(const FieldList&) = default;

    // Whether visiting may change members (readers and describers) or only looks (writers).
    [[nodiscard]] virtual bool assigns() const = 0;

    // One plain value, in the wire form of its type.
    using Value = std::variant<std::int32_t*, std::uint32_t*, std::uint8_t*, std::int64_t*, float*, bool*, ds_string*, document::Point*,
                               core::Vector3*, platform::Guid*>;
    virtual void visit(std::string_view name, Value value, const Limits& limits) = 0;
    virtual void visit_colour(std::string_view name, std::uint32_t& bgr) = 0;
    virtual void visit_key(std::string_view name, FileKey& key, KeyKind kind) = 0;
    virtual void visit_group(std::string_view name, const std::function<void(FieldList&)>& fields) = 0;
    virtual void visit_hook(const Hook& hook) = 0;

private:
    template <class T>
    static void assign(MediaParamTB<T>& parameter, const T& v, Apply apply)
    {
        if (apply == Apply::notify) {
            parameter.set_value(v);
        } else {
            parameter.store_without_notify(v);
        }
    }

    std::int32_t version_;
};

}  // namespace params
