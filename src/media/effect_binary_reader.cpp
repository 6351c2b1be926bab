// Index
//   1. Bounded access to the file: words, strings
//   2. Types and values: numbers, structures, arrays, objects, samplers
//   3. The structure: parameters, techniques, passes, object data, computed states
#include "media/effect_binary_reader.h"

#include "media/preshader.h"

#include <algorithm>
#include <cstring>

namespace media {
namespace {

// Turns the bytes of a compiled effect into a CompiledEffectDesc. EffectBinaryReader::read drops
// the eight-byte prefix and hands the rest to a Reader, which walks the structure with a cursor,
// `at`, and follows offsets to types, values and names elsewhere in the data. Numbers and object
// indices gather in one pool of words, which parameters address by first_word and word_count.
// Computed states are attached once parameters and techniques exist, and names are resolved last.
// A bad offset, count or name throws a Fail, which EffectBinaryReader::read turns into the error
// text.
struct Fail {
    std::string message;
};

constexpr std::uint32_t max_dimension = 64;  // rows or columns (a state's value may be 16 x 1)
constexpr std::uint32_t max_string = 1u << 16;

// Good for one file only: read moves words_ into the result, and nodes_ keeps counting up.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    CompiledEffectDesc read(std::uint32_t structure);

private:
    // --- 1. Bounded access --------------------------------------------------------------------

    std::uint32_t word(std::uint32_t offset) const
    {
        // The offset is compared with the size before the subtraction, which would otherwise wrap.
        // With 10 bytes of data, offset 4 passes, while offset 8 leaves 10 - 8 = 2 bytes and
        // throws.
        if (offset % 4 != 0 || offset > data_.size() || data_.size() - offset < 4)
            throw Fail{"offset " + std::to_string(offset) + " outside the effect"};
        std::uint32_t w = 0;
        std::memcpy(&w, data_.data() + offset, 4);
        return w;
    }

    std::span<const std::uint8_t> bytes(std::uint32_t offset, std::uint32_t size) const
    {
        // Same order of tests as in word. An empty range at the very end of the data is allowed.
        if (offset > data_.size() || data_.size() - offset < size) throw Fail{"data outside the effect"};
        return data_.subspan(offset, size);
    }

    // A length-prefixed string (the length counts its terminating zero).
    std::string string_at(std::uint32_t offset) const
    {
        const std::uint32_t length = word(offset);
        if (length > max_string) throw Fail{"string too long"};
        // Adding 4 cannot wrap, because word has just shown that four bytes exist at this offset.
        const auto chars = bytes(offset + 4, length);
        const auto* text = reinterpret_cast<const char*>(chars.data());
        // The text ends at the first zero byte, or at the stated length if there is none.
        return {text, strnlen(text, chars.size())};
    }

    // Limits the total over the whole file. Single counts are not enough, as nesting multiplies
    // them: 1000 elements of a structure with 1000 members make a million nodes.
    void count_node()
    {
        if (++nodes_ > EffectBinaryReader::max_nodes) throw Fail{"too many parameters, elements, members or states"};
    }

    // Turns down a single count before a loop or an allocation is sized by it.
    static void check_count(std::uint32_t count, const char* what)
    {
        if (count > EffectBinaryReader::max_nodes) throw Fail{std::string("too many ") + what};
    }

    // --- 2. Types and values ------------------------------------------------------------------

    EffectParameter read_type(std::uint32_t& at, int depth)
    {
        // Offsets in the file may point backwards, so a sampler state's value could lead to its
        // own sampler again. The depth limit ends such a chain as well as deeply nested
        // structures.
        if (depth > EffectBinaryReader::max_depth) throw Fail{"parameters nested too deep"};
        count_node();
        EffectParameter p;
        const std::uint32_t type = word(at), param_class = word(at + 4);
        // Checked before the casts below, so the enums hold only values within their known range.
        if (type > static_cast<std::uint32_t>(ParamType::VertexFragment)) throw Fail{"unknown parameter type " + std::to_string(type)};
        if (param_class > static_cast<std::uint32_t>(ParamClass::Struct))
            throw Fail{"unknown parameter class " + std::to_string(param_class)};
        p.type = static_cast<ParamType>(type);
        p.param_class = static_cast<ParamClass>(param_class);
        p.name = string_at(word(at + 8));
        p.semantic = string_at(word(at + 12));
        p.elements = word(at + 16);
        check_count(p.elements, "array elements");
        // Five words were read: type, class, name, semantic and element count. The names lie
        // elsewhere and do not move the cursor.
        at += 20;
        if (is_numeric(p.param_class)) {
            if (p.type != ParamType::Float && p.type != ParamType::Int && p.type != ParamType::Bool)
                throw Fail{"parameter '" + p.name + "' is a number of a type that is not one"};
            const std::uint32_t a = word(at), b = word(at + 4);
            at += 8;
            // Vectors and scalars store columns first, matrices rows first.
            const bool matrix = p.param_class == ParamClass::MatrixRows || p.param_class == ParamClass::MatrixColumns;
            // A vector of four floats stores 4 then 1 and becomes 1 row of 4 columns; a matrix
            // that stores 4 then 3 becomes 4 rows of 3 columns.
            p.rows = matrix ? a : b;
            p.columns = matrix ? b : a;
            if (p.rows == 0 || p.columns == 0 || p.rows > max_dimension || p.columns > max_dimension)
                throw Fail{"parameter '" + p.name + "' has " + std::to_string(p.rows) + " x " + std::to_string(p.columns) + " components"};
        } else if (p.param_class == ParamClass::Struct) {
            const std::uint32_t members = word(at);
            check_count(members, "structure members");
            at += 4;
            // Member types follow inline, so the recursion shares the cursor and leaves it after
            // the last member.
            for (std::uint32_t i = 0; i < members; ++i) p.children.push_back(read_type(at, depth + 1));
        }
        return p;
    }

    // Fills the value of `p` (its shape read by read_type) from `at` onwards.
    void read_value(EffectParameter& p, std::uint32_t& at, int depth)
    {
        p.first_word = static_cast<std::uint32_t>(words_.size());
        if (p.elements != 0) {
            // The copy must be taken before the children are cleared. Up to here they are the
            // members of the structure; afterwards they are the array's elements, each with
            // members of its own. An array of 3 structures with 2 members goes from 2 children to
            // 3. Setting elements to 0 makes each copy a single value.
            EffectParameter element = p;
            element.elements = 0;
            element.annotations.clear();
            p.children.clear();
            for (std::uint32_t e = 0; e < p.elements; ++e) {
                count_node();
                EffectParameter child = element;
                read_single(child, at, depth);
                p.children.push_back(std::move(child));
            }
        } else {
            read_single(p, at, depth);
        }
        // Spans everything read since first_word. An array of three 4-float vectors starting at
        // word 10 gets first_word 10 and word_count 12, with its elements at 10, 14 and 18.
        p.word_count = static_cast<std::uint32_t>(words_.size()) - p.first_word;
    }

    void read_single(EffectParameter& p, std::uint32_t& at, int depth)
    {
        count_node();  // each element and member made, so that arrays of structures stay bounded too
        p.first_word = static_cast<std::uint32_t>(words_.size());
        if (is_numeric(p.param_class)) {
            // With both dimensions at most 64, n is at most 4096 and n * 4 at most 16384, so
            // neither product can overflow.
            const std::uint32_t n = p.rows * p.columns;
            const auto raw = bytes(at, n * 4);
            const std::size_t first = words_.size();
            words_.resize(first + n);
            std::memcpy(words_.data() + first, raw.data(), raw.size());
            at += n * 4;
        } else if (p.param_class == ParamClass::Struct) {
            // Member values lie one after another in the file and end up in one run of words_,
            // which the structure's own range covers.
            for (EffectParameter& member : p.children) read_value(member, at, depth + 1);
        } else if (is_sampler(p.type)) {
            const std::uint32_t count = word(at);
            check_count(count, "sampler states");
            at += 4;
            // read_state gets the offset by value, so the loop moves on by the four words of a
            // state. The values of these states also go into words_, inside the sampler's range.
            for (std::uint32_t i = 0; i < count; ++i, at += 16) p.sampler_states.push_back(read_state(at, depth + 1));
        } else {
            // What remains is an object. Its value is an index into the objects, kept as one word,
            // while the contents come later through read_object_data.
            const std::uint32_t object = word(at);
            if (object >= object_count_)
                throw Fail{"parameter '" + p.name + "' refers to object " + std::to_string(object) + ", which does not exist"};
            words_.push_back(object);
            at += 4;
        }
        p.word_count = static_cast<std::uint32_t>(words_.size()) - p.first_word;
    }

    // Both offsets are copies, so the caller's cursor stays put. The type has to be read first
    // because the value carries no description of its own shape.
    EffectParameter read_parameter(std::uint32_t type_at, std::uint32_t value_at, int depth)
    {
        EffectParameter p = read_type(type_at, depth);
        read_value(p, value_at, depth);
        return p;
    }

    // An operation, its index, and the offsets of its value's type and value.
    EffectState read_state(std::uint32_t at, int depth)
    {
        count_node();
        EffectState s;
        s.operation = word(at);
        s.index = word(at + 4);
        s.value = std::make_shared<const EffectParameter>(read_parameter(word(at + 8), word(at + 12), depth));
        return s;
    }

    std::vector<EffectParameter> read_annotations(std::uint32_t& at, std::uint32_t count, int depth)
    {
        check_count(count, "annotations");
        std::vector<EffectParameter> list;
        // An annotation takes two words, the offsets of its type and its value.
        for (std::uint32_t i = 0; i < count; ++i, at += 8) list.push_back(read_parameter(word(at), word(at + 4), depth + 1));
        return list;
    }

    // --- 3. The structure ---------------------------------------------------------------------

    // A technique or a pass: its name and annotations, and how many passes or states follow.
    template <class Desc>
    Desc read_heading(std::uint32_t& at, std::uint32_t& items, const char* what)
    {
        // Techniques and passes share this layout: three words for name, annotation count and item
        // count, then the annotations. The cursor is left on the first item, which the caller
        // reads.
        count_node();
        Desc desc;
        desc.name = string_at(word(at));
        const std::uint32_t annotations = word(at + 4);
        items = word(at + 8);
        at += 12;
        desc.annotations = read_annotations(at, annotations, 0);
        check_count(items, what);
        return desc;
    }

    EffectPassDesc read_pass(std::uint32_t& at)
    {
        std::uint32_t states = 0;
        auto pass = read_heading<EffectPassDesc>(at, states, "states");
        // States have a fixed size of 16 bytes, so the loop moves the cursor itself.
        for (std::uint32_t i = 0; i < states; ++i, at += 16) pass.states.push_back(read_state(at, 0));
        return pass;
    }

    EffectTechniqueDesc read_technique(std::uint32_t& at)
    {
        std::uint32_t passes = 0;
        auto technique = read_heading<EffectTechniqueDesc>(at, passes, "passes");
        // Passes vary in length, so read_pass moves the cursor and the loop adds nothing.
        for (std::uint32_t i = 0; i < passes; ++i) technique.passes.push_back(read_pass(at));
        return technique;
    }

    // The record gives only an id and a size, not the kind of object, so the bytes are kept both
    // as text up to the first zero and as whole words. A second record for the same id replaces
    // the first.
    void read_object_data(std::uint32_t& at, std::vector<EffectObject>& objects)
    {
        const std::uint32_t id = word(at), size = word(at + 4);
        if (id >= objects.size()) throw Fail{"data for object " + std::to_string(id) + ", which does not exist"};
        const auto raw = bytes(at + 8, size);
        EffectObject& object = objects[id];
        const auto* text = reinterpret_cast<const char*>(raw.data());
        object.string.assign(text, strnlen(text, raw.size()));
        object.shader.resize(raw.size() / 4);
        if (!object.shader.empty()) std::memcpy(object.shader.data(), raw.data(), object.shader.size() * 4);
        // Data is padded to whole words: 7 bytes give one shader word and move the cursor by 8 + 8
        // = 16.
        at += 8 + (size + 3) / 4 * 4;
    }

    // Four words address the state: the first two choose a pass or a sampler parameter, the third
    // an array element, the fourth the state within it. The reference points into desc, so its
    // lists must not grow while it is in use.
    EffectState& state_of(CompiledEffectDesc& desc, std::uint32_t at)
    {
        const std::uint32_t a = word(at), b = word(at + 4), c = word(at + 8), d = word(at + 12);
        std::vector<EffectState>* states = nullptr;
        if (a == 0xFFFFFFFF) {  // a state of sampler `b` (element `c`)
            auto& params = desc.parameters.all();
            if (b >= params.size()) throw Fail{"computed state of a parameter that does not exist"};
            EffectParameter& p = params[b];
            // An array needs an element index below its size. A parameter that is not an array
            // accepts only element 0.
            EffectParameter* sampler = p.elements != 0 ? (c < p.children.size() ? &p.children[c] : nullptr) : (c == 0 ? &p : nullptr);
            if (!sampler) throw Fail{"computed state of a sampler element that does not exist"};
            states = &sampler->sampler_states;
        } else {  // a state of pass `b` of technique `a`
            if (a >= desc.techniques.size() || b >= desc.techniques[a].passes.size())
                throw Fail{"computed state of a pass that does not exist"};
            states = &desc.techniques[a].passes[b].states;
        }
        if (d >= states->size()) throw Fail{"computed state that does not exist"};
        return (*states)[d];
    }

    // Takes whole words and drops trailing bytes. A parse error becomes a Fail, so the entire file
    // is refused.
    std::shared_ptr<Preshader> expression(std::span<const std::uint8_t> raw)
    {
        std::vector<std::uint32_t> code(raw.size() / 4);
        if (!code.empty()) std::memcpy(code.data(), raw.data(), code.size() * 4);
        std::string error;
        auto parsed = Preshader::parse(code, error);
        if (!parsed) throw Fail{error};
        return parsed;
    }

    // A record has four address words, a kind and a size, 24 bytes in all, then its padded data.
    // Kind 0 stores an expression, 1 the name of a source parameter, 2 both.
    void read_computed_state(CompiledEffectDesc& desc, std::uint32_t& at)
    {
        EffectState& state = state_of(desc, at);
        const std::uint32_t usage = word(at + 16), size = word(at + 20);
        const auto raw = bytes(at + 24, size);
        switch (usage) {
        case 0: state.expression = expression(raw); break;
        case 1: state.source = string_at_bytes(raw); break;
        case 2: {  // a length-prefixed array name, then the expression choosing its element
            if (raw.size() < 4) throw Fail{"array selector cut short"};
            std::uint32_t length = 0;
            std::memcpy(&length, raw.data(), 4);
            const std::uint32_t padded = (length + 3) / 4 * 4;
            // Both tests matter. A length near the 32-bit limit makes length + 3 wrap to a small
            // padded value, which the first test catches; the second catches a name that fits
            // while its padding does not. A length of 6 is padded to 8, so the expression starts
            // at byte 12.
            if (length > raw.size() - 4 || padded > raw.size() - 4) throw Fail{"array selector name cut short"};
            state.source = string_at_bytes(raw.subspan(4, length));
            state.expression = expression(raw.subspan(4 + padded));
            break;
        }
        default: throw Fail{"computed state of unknown kind " + std::to_string(usage)};
        }
        at += 24 + (size + 3) / 4 * 4;
    }

    // Unlike string_at there is no length prefix here; the span itself is the limit.
    static std::string string_at_bytes(std::span<const std::uint8_t> raw)
    {
        const auto* text = reinterpret_cast<const char*>(raw.data());
        return {text, strnlen(text, raw.size())};
    }

    std::span<const std::uint8_t> data_;
    std::vector<std::uint32_t> words_;
    std::uint32_t object_count_ = 0;
    std::uint32_t nodes_ = 0;
};

// Every named source exists, and every expression finds its inputs.
void resolve(EffectState& state, const EffectParameters& params)
{
    // A state without a source name keeps its stored value and needs no lookup.
    if (!state.source.empty()) {
        state.source_param = params.find(state.source);
        if (!state.source_param) throw Fail{"a state names '" + state.source + "', which is not a parameter"};
    }
    std::string error;
    if (state.expression && !state.expression->bind(params, error)) throw Fail{error};
}

// Goes down through array elements and structure members, since a sampler inside either keeps its
// states on that child.
void resolve_parameter(EffectParameter& p, const EffectParameters& params)
{
    for (EffectState& s : p.sampler_states) resolve(s, params);
    for (EffectParameter& child : p.children) resolve_parameter(child, params);
}

CompiledEffectDesc Reader::read(std::uint32_t structure)
{
    std::uint32_t at = structure;
    const std::uint32_t param_count = word(at), technique_count = word(at + 4);
    // Must be set before the first parameter is read, because read_single checks object indices
    // against it.
    object_count_ = word(at + 12);
    check_count(param_count, "parameters");
    check_count(technique_count, "techniques");
    check_count(object_count_, "objects");
    at += 16;

    std::vector<EffectParameter> params;
    for (std::uint32_t i = 0; i < param_count; ++i) {
        const std::uint32_t type_at = word(at), value_at = word(at + 4), flags = word(at + 8), annotations = word(at + 12);
        // Moves past the four words first, as the parameter's annotations follow them directly.
        at += 16;
        std::vector<EffectParameter> notes = read_annotations(at, annotations, 0);
        EffectParameter p = read_parameter(type_at, value_at, 0);
        p.flags = flags;
        p.annotations = std::move(notes);
        params.push_back(std::move(p));
    }
    CompiledEffectDesc desc;
    for (std::uint32_t i = 0; i < technique_count; ++i) desc.techniques.push_back(read_technique(at));

    const std::uint32_t object_data = word(at), computed = word(at + 4);
    check_count(object_data, "objects");
    check_count(computed, "computed states");
    at += 8;
    // Sized by the declared object count, not by the number of data records, so an object without
    // a record stays empty.
    std::vector<EffectObject> objects(object_count_);
    for (std::uint32_t i = 0; i < object_data; ++i) read_object_data(at, objects);

    // Has to come after the last value is read, since words_ is moved away, and before the
    // computed states, since state_of looks samplers up in desc.parameters.
    desc.parameters = EffectParameters(std::move(params), std::move(words_), std::move(objects));
    for (std::uint32_t i = 0; i < computed; ++i) read_computed_state(desc, at);

    // Runs after the computed states, which supply the source names and expressions resolved here,
    // and with the complete parameter list, so a state may name a parameter that comes later in
    // the file.
    for (EffectParameter& p : desc.parameters.all()) resolve_parameter(p, desc.parameters);
    for (EffectTechniqueDesc& technique : desc.techniques)
        for (EffectPassDesc& pass : technique.passes)
            for (EffectState& state : pass.states) resolve(state, desc.parameters);
    return desc;
}

}  // namespace

bool EffectBinaryReader::recognises(std::span<const std::uint8_t> bytes)
{
    // Fewer than four bytes cannot hold the token, so short input is simply not recognised.
    if (bytes.size() < 4) return false;
    std::uint32_t token = 0;
    std::memcpy(&token, bytes.data(), 4);
    return token == fx_2_0;
}

std::optional<CompiledEffectDesc> EffectBinaryReader::read(std::span<const std::uint8_t> bytes, std::string& error)
{
    // Eight bytes are needed: the token and the offset of the structure.
    if (!recognises(bytes) || bytes.size() < 8) {
        error = "not a compiled effect";
        return std::nullopt;
    }
    if (bytes.size() > max_bytes) {
        error = "compiled effect larger than " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    std::uint32_t structure = 0;
    std::memcpy(&structure, bytes.data() + 4, 4);
    try {
        // The structure offset counts from after the eight-byte prefix, as do the other offsets in
        // the file. It is not checked here; the first call to word does that.
        return Reader(bytes.subspan(8)).read(structure);
    } catch (const Fail& f) {
        error = f.message;
        return std::nullopt;
    }
}

}  // namespace media
