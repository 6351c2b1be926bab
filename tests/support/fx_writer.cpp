/*
 * Builds a compiled effect in memory as a run of 32-bit words. The chained calls on FxWriter only
 * record parameters, techniques and objects; finish() does the whole layout. It fills an Area with
 * names, types and values, and builds a structure whose entries point into that area by byte
 * offset. The result is a two-word header, the area and then the structure. finish() changes no
 * member, so it can be called again after more has been added.
 */
#include "support/fx_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace test_support {

FxValue fx_int(std::uint32_t value) { return {2, 0, 1, 1, {value}}; }

// The components are kept as bit patterns, not converted to integers: 1.0f is stored as
// 0x3F800000.
FxValue fx_float4(float x, float y, float z, float w)
{
    return {3,
            1,
            1,
            4,
            {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(z),
             std::bit_cast<std::uint32_t>(w)}};
}

// Class 4 marks an object. Its single word is the object number, which finish() also uses to size
// the object count.
FxValue fx_object(std::uint32_t type, std::uint32_t object) { return {type, 4, 0, 0, {object}}; }

FxWriter& FxWriter::parameter(std::string name, FxValue value)
{
    params_.push_back({std::move(name), std::move(value), false, {}});
    return *this;
}

// The value has no words of its own: finish() writes the state block in their place, and the empty
// list keeps the sampler out of the object count.
FxWriter& FxWriter::sampler(std::string name, std::vector<FxState> states)
{
    params_.push_back({std::move(name), {10, 4, 0, 0, {}}, true, std::move(states)});
    return *this;
}

// Techniques keep the order of their first use and passes the order of the calls. The iterator is
// taken from insert() because growing the vector invalidates the old one.
FxWriter& FxWriter::pass(const std::string& technique, std::vector<FxState> states)
{
    auto it = std::find_if(techniques_.begin(), techniques_.end(), [&](const Technique& t) { return t.name == technique; });
    if (it == techniques_.end()) it = techniques_.insert(techniques_.end(), Technique{technique, {}});
    it->passes.push_back(std::move(states));
    return *this;
}

FxWriter& FxWriter::object(std::uint32_t number, std::vector<std::uint32_t> data)
{
    objects_.emplace_back(number, std::move(data));
    return *this;
}

namespace {

// The pieces the structure points at; offsets are in bytes from the start of this area.
class Area {
public:
    Area() { words.push_back(0); }  // offset 0 reads as the empty string

    // Stores the length including the terminating zero, then the text padded to whole words, and
    // returns the offset of the length. "p" takes 8 bytes: the length 2 and one word of text.
    std::uint32_t string(const std::string& text)
    {
        const std::uint32_t at = offset();
        words.push_back(static_cast<std::uint32_t>(text.size() + 1));
        append_bytes(text.c_str(), text.size() + 1);
        return at;
    }
    // The name goes in before the offset is taken, since both append to the same words and the
    // type record must stay in one piece. An empty name uses offset 0.
    std::uint32_t type(const FxValue& v, const std::string& name)
    {
        const std::uint32_t name_at = name.empty() ? 0 : string(name);
        const std::uint32_t at = offset();
        words.insert(words.end(), {v.type, v.param_class, name_at, 0, 0});
        if (v.param_class <= 3) {
            // Classes 2 and 3 put rows first, the other numeric classes columns first: fx_float4
            // writes 4, then 1. Objects have no dimension words.
            const bool matrix = v.param_class == 2 || v.param_class == 3;
            words.push_back(matrix ? v.rows : v.columns);
            words.push_back(matrix ? v.columns : v.rows);
        }
        return at;
    }
    // Empty data adds nothing, so the offset returned is that of whatever is appended next.
    std::uint32_t value(const std::vector<std::uint32_t>& data)
    {
        const std::uint32_t at = offset();
        words.insert(words.end(), data.begin(), data.end());
        return at;
    }
    std::uint32_t states(const std::vector<FxState>& states)
    {
        // The entries are gathered apart because type() and value() append to the area while the
        // loop runs, and the block must be contiguous. Two states give 9 words: the count and four
        // for each.
        std::vector<std::uint32_t> entries = {static_cast<std::uint32_t>(states.size())};
        for (const FxState& s : states) entries.insert(entries.end(), {s.operation, s.index, type(s.value, {}), value(s.value.words)});
        return value(entries);
    }
    void append_bytes(const void* data, std::size_t size)
    {
        // Rounds up to whole words, so 5 bytes take 2 words and every offset stays a multiple of
        // 4.
        std::vector<std::uint32_t> padded((size + 3) / 4, 0);
        std::memcpy(padded.data(), data, size);
        words.insert(words.end(), padded.begin(), padded.end());
    }
    [[nodiscard]] std::uint32_t offset() const { return static_cast<std::uint32_t>(words.size() * 4); }

    std::vector<std::uint32_t> words;
};

}  // namespace

std::vector<std::byte> FxWriter::finish() const
{
    Area area;
    std::vector<std::uint32_t> structure;
    // One more than the highest number among the added objects and object parameters, and at least
    // 1: a highest number of 3 gives 4.
    std::uint32_t object_count = 1;
    for (const auto& [number, data] : objects_) object_count = std::max(object_count, number + 1);
    for (const Param& p : params_)
        if (p.value.param_class == 4 && !p.value.words.empty()) object_count = std::max(object_count, p.value.words[0] + 1);

    std::vector<std::uint32_t> param_entries;
    for (const Param& p : params_) {
        const std::uint32_t type_at = area.type(p.value, p.name);
        const std::uint32_t value_at = p.is_sampler ? area.states(p.states) : area.value(p.value.words);
        param_entries.insert(param_entries.end(), {type_at, value_at, 0, 0});
    }
    std::vector<std::uint32_t> technique_entries;
    for (const Technique& t : techniques_) {
        technique_entries.insert(technique_entries.end(), {area.string(t.name), 0, static_cast<std::uint32_t>(t.passes.size())});
        for (const auto& pass : t.passes) {
            technique_entries.insert(technique_entries.end(), {area.string("p"), 0, static_cast<std::uint32_t>(pass.size())});
            for (const FxState& s : pass)
                technique_entries.insert(technique_entries.end(),
                                         {s.operation, s.index, area.type(s.value, {}), area.value(s.value.words)});
        }
    }
    // Objects' data, then the states that name a parameter.
    std::vector<std::uint32_t> tail;
    for (const auto& [number, data] : objects_) {
        tail.insert(tail.end(), {number, static_cast<std::uint32_t>(data.size() * 4)});
        tail.insert(tail.end(), data.begin(), data.end());
    }
    std::uint32_t references = 0;
    const auto reference = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const std::string& name) {
        // The text with its terminating zero, rounded up to words: 3 characters fit in one word, 4
        // need two. The length written below leaves out the padding.
        std::vector<std::uint32_t> text((name.size() + 4) / 4, 0);
        std::memcpy(text.data(), name.c_str(), name.size() + 1);
        tail.insert(tail.end(), {a, b, c, d, 1, static_cast<std::uint32_t>(name.size() + 1)});
        tail.insert(tail.end(), text.begin(), text.end());
        ++references;
    };
    // A sampler's state is located by parameter and state index, with 0xFFFFFFFF in the
    // technique's place. A pass's state has its technique and pass, with 0xFFFFFFFF in the third
    // word.
    for (std::uint32_t p = 0; p < params_.size(); ++p)
        for (std::uint32_t s = 0; s < params_[p].states.size(); ++s)
            if (!params_[p].states[s].source.empty()) reference(0xFFFFFFFF, p, 0, s, params_[p].states[s].source);
    for (std::uint32_t t = 0; t < techniques_.size(); ++t)
        for (std::uint32_t p = 0; p < techniques_[t].passes.size(); ++p)
            for (std::uint32_t s = 0; s < techniques_[t].passes[p].size(); ++s)
                if (!techniques_[t].passes[p][s].source.empty()) reference(t, p, 0xFFFFFFFF, s, techniques_[t].passes[p][s].source);

    // Put together last, because the number of references is known only after both loops above.
    structure = {static_cast<std::uint32_t>(params_.size()), static_cast<std::uint32_t>(techniques_.size()), 0, object_count};
    structure.insert(structure.end(), param_entries.begin(), param_entries.end());
    structure.insert(structure.end(), technique_entries.begin(), technique_entries.end());
    structure.insert(structure.end(), {static_cast<std::uint32_t>(objects_.size()), references});
    structure.insert(structure.end(), tail.begin(), tail.end());

    // The second word is the area's size in bytes, so the structure starts at 8 plus that value.
    std::vector<std::uint32_t> file = {0xFEFF0901, area.offset()};
    file.insert(file.end(), area.words.begin(), area.words.end());
    file.insert(file.end(), structure.begin(), structure.end());
    std::vector<std::byte> bytes(file.size() * 4);
    std::memcpy(bytes.data(), file.data(), bytes.size());
    return bytes;
}

}  // namespace test_support
