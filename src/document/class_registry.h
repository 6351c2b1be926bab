// document/class_registry.h: readers by class name, one registry per family of classes.
//
// A family is named by its object base (the slides, the layers, the scene objects each have
// one). Where the document holds a record whose class it only names, the record reader looks
// the name up in the family the context expects and lets that reader construct and read the
// object. Names compare exactly, code unit by code unit.
//
// An entry also makes a class with its defaults (the authoring tool composes documents that
// way) and gives the name an object is registered under (the tool's dump names its classes).
//
// Registration is explicit: the application lists every class, one line each, in
// app::register_document_classes() (app/register_document_classes.cpp), the one place where
// every class is known. Self-registering static objects are avoided on purpose: the engine is
// a set of static libraries and the linker drops object files that nothing references.
//
// Depends on document/ds_string.h. Registries are filled before the first load and only read
// afterwards; registration is not thread-safe and is meant for start-up and tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "document/ds_string.h"

namespace document {
class RecordReader;
}

// The reader of one class of family `Base`: constructs the object with its defaults and reads
// its fields for `version`.
template <class Base>
class IOF_Virtual_ReaderII {
public:
    IOF_Virtual_ReaderII() = default;
    IOF_Virtual_ReaderII(const IOF_Virtual_ReaderII&) = delete;
    IOF_Virtual_ReaderII& operator=(const IOF_Virtual_ReaderII&) = delete;
    virtual ~IOF_Virtual_ReaderII() = default;

    [[nodiscard]] virtual std::unique_ptr<Base> create_and_read(document::RecordReader& in, std::int32_t version) const = 0;
    // The class with its defaults.
    [[nodiscard]] virtual std::unique_ptr<Base> create() const = 0;
    [[nodiscard]] virtual std::type_index type() const = 0;
};

template <class Derived, class Base>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<Base> {
public:
    [[nodiscard]] std::unique_ptr<Base> create_and_read(document::RecordReader& in, std::int32_t version) const override
    {
        // An unqualified call: read is not virtual, and a qualified Derived::read would be
        // looked up inside the object's class first, where a nested type may have that name.
        auto object = std::make_unique<Derived>();
        object->read(in, version);
        return object;
    }
    [[nodiscard]] std::unique_ptr<Base> create() const override { return std::make_unique<Derived>(); }
    [[nodiscard]] std::type_index type() const override { return typeid(Derived); }
};

namespace document {

template <class Base>
class ClassRegistry {
public:
    // The family's registry, created on first use and destroyed at exit.
    static ClassRegistry& instance()
    {
        static ClassRegistry registry;
        return registry;
    }

    // Adds or replaces the reader for `name`. `reader` must live as long as the process.
    void add(std::u16string_view name, const IOF_Virtual_ReaderII<Base>& reader) { readers_.insert_or_assign(ds_string(name), &reader); }

    [[nodiscard]] const IOF_Virtual_ReaderII<Base>* find(std::u16string_view name) const
    {
        const auto it = readers_.find(name);
        return it == readers_.end() ? nullptr : it->second;
    }

    // The name `object`'s class is registered under; empty for a class of no entry.
    [[nodiscard]] ds_string name_of(const Base& object) const
    {
        const std::type_index type = typeid(object);
        for (const auto& [name, reader] : readers_) {
            if (reader->type() == type) return name;
        }
        return {};
    }

    [[nodiscard]] std::size_t size() const { return readers_.size(); }
    [[nodiscard]] const auto& entries() const { return readers_; }

private:
    ClassRegistry() = default;
    std::map<ds_string, const IOF_Virtual_ReaderII<Base>*, std::less<>> readers_;
};

// Registers Derived in family Base under `name`, through Derived's one static reader.
// Registering again under the same name keeps one entry.
template <class Derived, class Base>
void register_class(std::u16string_view name)
{
    static const IOF_Virtual_ReaderT_II<Derived, Base> reader;
    ClassRegistry<Base>::instance().add(name, reader);
}

}  // namespace document
