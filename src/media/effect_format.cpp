// Index
//   1. State tables: Direct3D state names and value names with their numbers
//   2. Lexer: tokens with line numbers, and raw GLSL blocks
//   3. Parser: parameters, shared GLSL, techniques, passes
#include "media/effect_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace media {
namespace {

// --- 1. State tables ---------------------------------------------------------------------------

enum class ValueKind { Bool, Blend, Cull, Compare, BlendOp, Address, Filter, Number };

// One spelling of a state's value and the number it stands for in Direct3D.
struct NamedNumber {
    std::string_view name;
    std::uint32_t number;
};

// The kind decides which table of value names applies to the state, so one word can mean different
// numbers for different states.
struct StateInfo {
    std::string_view name;
    std::uint32_t number;
    ValueKind kind;
};

// The numbers are Direct3D 9's own render state numbers and go into the parsed result unchanged.
// The array size must match the list: a size too large would add entries with empty names, one too
// small does not compile.
constexpr std::array<StateInfo, 19> render_states{{
    {"ZEnable", 7, ValueKind::Bool},           {"ZWriteEnable", 14, ValueKind::Bool},
    {"AlphaTestEnable", 15, ValueKind::Bool},  {"SrcBlend", 19, ValueKind::Blend},
    {"DestBlend", 20, ValueKind::Blend},       {"CullMode", 22, ValueKind::Cull},
    {"ZFunc", 23, ValueKind::Compare},         {"AlphaRef", 24, ValueKind::Number},
    {"AlphaFunc", 25, ValueKind::Compare},     {"AlphaBlendEnable", 27, ValueKind::Bool},
    {"FogEnable", 28, ValueKind::Bool},        {"TextureFactor", 60, ValueKind::Number},
    {"Lighting", 137, ValueKind::Bool},        {"ColorWriteEnable", 168, ValueKind::Number},
    {"BlendOp", 171, ValueKind::BlendOp},      {"SeparateAlphaBlendEnable", 206, ValueKind::Bool},
    {"SrcBlendAlpha", 207, ValueKind::Blend},  {"DestBlendAlpha", 208, ValueKind::Blend},
    {"BlendOpAlpha", 209, ValueKind::BlendOp},
}};

// These are Direct3D 9 sampler state numbers, a separate numbering from the render states: 7 is
// MipFilter here and ZEnable above. That is why parse_assignment() is told which table to search.
constexpr std::array<StateInfo, 8> sampler_states{{
    {"AddressU", 1, ValueKind::Address},
    {"AddressV", 2, ValueKind::Address},
    {"AddressW", 3, ValueKind::Address},
    {"BorderColor", 4, ValueKind::Number},
    {"MagFilter", 5, ValueKind::Filter},
    {"MinFilter", 6, ValueKind::Filter},
    {"MipFilter", 7, ValueKind::Filter},
    {"MaxAnisotropy", 10, ValueKind::Number},
}};

constexpr std::array<NamedNumber, 2> bool_values{{{"false", 0}, {"true", 1}}};
// The numbering has a gap: 12 and 13 have no name here, so the last two entries continue at 14.
constexpr std::array<NamedNumber, 13> blend_values{{
    {"Zero", 1},
    {"One", 2},
    {"SrcColor", 3},
    {"InvSrcColor", 4},
    {"SrcAlpha", 5},
    {"InvSrcAlpha", 6},
    {"DestAlpha", 7},
    {"InvDestAlpha", 8},
    {"DestColor", 9},
    {"InvDestColor", 10},
    {"SrcAlphaSat", 11},
    {"BlendFactor", 14},
    {"InvBlendFactor", 15},
}};
// None is 1 for culling but 0 in the filter table, so a value name has to be looked up by the
// state's kind and not in one merged list.
constexpr std::array<NamedNumber, 3> cull_values{{{"None", 1}, {"CW", 2}, {"CCW", 3}}};
constexpr std::array<NamedNumber, 8> compare_values{{
    {"Never", 1},
    {"Less", 2},
    {"Equal", 3},
    {"LessEqual", 4},
    {"Greater", 5},
    {"NotEqual", 6},
    {"GreaterEqual", 7},
    {"Always", 8},
}};
constexpr std::array<NamedNumber, 5> blend_op_values{{{"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3}, {"Min", 4}, {"Max", 5}}};
constexpr std::array<NamedNumber, 5> address_values{{{"Wrap", 1}, {"Mirror", 2}, {"Clamp", 3}, {"Border", 4}, {"MirrorOnce", 5}}};
constexpr std::array<NamedNumber, 4> filter_values{{{"None", 0}, {"Point", 1}, {"Linear", 2}, {"Anisotropic", 3}}};

// Ignores case, so "zenable" matches "ZEnable". The sizes are compared first because std::equal
// reads as many characters from b as a has, and the casts are needed because std::tolower is
// undefined for negative char values.
bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a pointer into the constant table, or null when no name matches.
template <std::size_t N>
const NamedNumber* find_named(const std::array<NamedNumber, N>& table, std::string_view name)
{
    for (const NamedNumber& entry : table)
        if (same_name(entry.name, name)) return &entry;
    return nullptr;
}

template <std::size_t N>
const StateInfo* find_state(const std::array<StateInfo, N>& table, std::string_view name)
{
    for (const StateInfo& entry : table)
        if (same_name(entry.name, name)) return &entry;
    return nullptr;
}

// Accepts decimal or 0x hexadecimal and nothing else: "0x1F" gives 31 and "010" gives ten, not
// eight. Signs, trailing characters and values above 32 bits give no result.
std::optional<std::uint32_t> parse_unsigned(std::string_view text)
{
    std::uint32_t value = 0;
    int base = 10;
    // The size test leaves a bare "0x" to the decimal path, where parsing stops at the x and the
    // text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops quietly at the first character it cannot use, so the end position is
    // compared too; otherwise "12abc" would pass as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A number is taken as written for any kind, so "SrcBlend = 5" and "SrcBlend = SrcAlpha" mean the
// same. Names are tried after that, in the table of the state's kind.
std::optional<std::uint32_t> state_value(ValueKind kind, std::string_view text)
{
    if (auto number = parse_unsigned(text)) return number;
    const NamedNumber* found = nullptr;
    switch (kind) {
    case ValueKind::Bool: found = find_named(bool_values, text); break;
    case ValueKind::Blend: found = find_named(blend_values, text); break;
    case ValueKind::Cull: found = find_named(cull_values, text); break;
    case ValueKind::Compare: found = find_named(compare_values, text); break;
    case ValueKind::BlendOp: found = find_named(blend_op_values, text); break;
    case ValueKind::Address: found = find_named(address_values, text); break;
    case ValueKind::Filter: found = find_named(filter_values, text); break;
    // Has no names, so anything but a number is refused.
    case ValueKind::Number: break;
    }
    if (!found) return std::nullopt;
    return found->number;
}

// --- 2. Lexer ----------------------------------------------------------------------------------

enum class TokenKind { End, Word, Number, Symbol };

// The text is a view into the source, which must outlive the token. The line is the one where the
// token starts; an End token has empty text.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int line = 1;
};

// Splits the source on demand, one token per call, so the parser can switch to raw_block() in the
// middle and take GLSL without tokenising it. Both share the position and the line count.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token next()
    {
        skip_space_and_comments();
        Token token;
        // Read after the skipping, so the token gets its own line and not that of the blank lines
        // or comments before it.
        token.line = line_;
        if (at_ >= text_.size()) return token;
        const std::size_t start = at_;
        const char c = text_[at_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
            token.kind = TokenKind::Word;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            ++at_;
            // Deliberately loose: letters are taken so that "0xFF" and "1e5" stay whole, and a
            // sign continues the token just after an e, as in "1e-5". "1-2" becomes "1" and "-2".
            // Tokens such as "-" or "1.5f" also count as numbers here and are refused when the
            // parser converts them.
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                          ((text_[at_] == '-' || text_[at_] == '+') && (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E'))))
                ++at_;
            token.kind = TokenKind::Number;
        } else {
            // Any other character becomes a one-character symbol; whether it makes sense is left
            // to the parser.
            ++at_;
            token.kind = TokenKind::Symbol;
        }
        token.text = text_.substr(start, at_ - start);
        return token;
    }

    // After an opening brace: the text up to the matching closing brace, which is consumed.
    // Braces inside comments do not count. Returns nothing when the block never closes.
    std::optional<std::string_view> raw_block()
    {
        // The position must be right behind the opening brace, hence a depth of 1. For "a { b } c
        // }" the inner pair raises the depth to 2 and back, and the result is "a { b } c ".
        const std::size_t start = at_;
        int depth = 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '/' && at_ + 1 < text_.size() && (text_[at_ + 1] == '/' || text_[at_ + 1] == '*')) {
                // The comment stays in the returned text; it is merely stepped over so that its
                // braces are not counted.
                skip_comment();
                continue;
            }
            if (c == '\n') ++line_;
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) {
                const std::string_view block = text_.substr(start, at_ - start);
                // Steps over the closing brace so that the next token is the one behind the block.
                ++at_;
                return block;
            }
            ++at_;
        }
        return std::nullopt;
    }

    [[nodiscard]] int line() const { return line_; }

private:
    void skip_comment()
    {
        // Reads the character after the slash unchecked; both callers have made sure that it
        // exists.
        if (text_[at_ + 1] == '/') {
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            // Leaves the newline in place for the caller, which counts the line when it reaches
            // it.
            return;
        }
        at_ += 2;
        while (at_ < text_.size() && !(text_[at_] == '*' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
        // Steps over the closing pair. A comment that never closes has already reached the end,
        // and the minimum keeps the position from passing it.
        at_ = std::min(text_.size(), at_ + 2);
    }

    void skip_space_and_comments()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '/' && at_ + 1 < text_.size() && (text_[at_ + 1] == '/' || text_[at_ + 1] == '*')) {
                skip_comment();
            } else {
                return;
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// --- 3. Parser ---------------------------------------------------------------------------------

struct ParseError {
    int line;
    std::string message;
};

// Recursive descent with one token of lookahead. Each parse method starts with current_ on the
// first token of its construct and leaves it on the first token after it. Errors leave by
// exception, so no method has to hand a failure upward.
class Parser {
public:
    // Reads the first token, so current_ is valid from the start. It relies on lexer_ being
    // constructed before the body runs.
    explicit Parser(std::string_view text) : lexer_(text) { advance(); }

    EffectDesc parse_file()
    {
        EffectDesc desc;
        while (current_.kind != TokenKind::End) {
            // The two keywords are tested before the general word case, which would otherwise take
            // them for parameter types.
            if (is_word("technique")) {
                desc.techniques.push_back(parse_technique());
                limit(desc.techniques.size(), "techniques");
            } else if (is_word("glsl")) {
                // Moves to the opening brace. The block's text starts on that line, so the brace's
                // line is the number used below.
                advance();
                // The program text carries one #line for the first block; later blocks bring
                // their own so that compiler messages still name the file's lines.
                if (desc.shared_glsl.empty())
                    desc.shared_glsl_line = current_.line;
                else
                    desc.shared_glsl += "\n#line " + std::to_string(current_.line) + "\n";
                desc.shared_glsl += parse_glsl_block();
            } else if (current_.kind == TokenKind::Word) {
                desc.params.push_back(parse_param(desc));
                limit(desc.params.size(), "parameters");
            } else {
                fail("expected a parameter, 'glsl' or 'technique', found '" + std::string(current_.text) + "'");
            }
        }
        // Reported at the end of the file, since techniques and parameters may come in any order.
        if (desc.techniques.empty()) fail("the effect has no technique");
        return desc;
    }

private:
    // Reports the line of the current token, so a check made after advance() names the line of the
    // token that follows.
    [[noreturn]] void fail(std::string message) const { throw ParseError{current_.line, std::move(message)}; }

    void limit(std::size_t count, const char* what) const
    {
        // Called after the item is added, so exactly max_effect_items is still accepted.
        if (count > max_effect_items) fail(std::string("too many ") + what);
    }

    void advance() { current_ = lexer_.next(); }
    [[nodiscard]] bool is_word(std::string_view word) const { return current_.kind == TokenKind::Word && current_.text == word; }
    [[nodiscard]] bool is_symbol(char c) const
    {
        return current_.kind == TokenKind::Symbol && current_.text.size() == 1 && current_.text[0] == c;
    }
    void expect_symbol(char c)
    {
        if (!is_symbol(c)) fail(std::string("expected '") + c + "', found '" + std::string(current_.text) + "'");
        advance();
    }
    std::string expect_word(const char* what)
    {
        if (current_.kind != TokenKind::Word) fail(std::string("expected ") + what + ", found '" + std::string(current_.text) + "'");
        // Copied before advance() replaces current_.
        std::string word(current_.text);
        advance();
        return word;
    }

    // Unlike state names, type names must match in case.
    static std::optional<EffectParamType> param_type(std::string_view word)
    {
        if (word == "float") return EffectParamType::Float;
        if (word == "float2") return EffectParamType::Float2;
        if (word == "float3") return EffectParamType::Float3;
        if (word == "float4") return EffectParamType::Float4;
        if (word == "float4x4") return EffectParamType::Float4x4;
        if (word == "texture") return EffectParamType::Texture;
        return std::nullopt;
    }

    // Reads a type, a name, an optional array size, optional initial values and a semicolon. The
    // parameters read so far are passed in to find duplicates.
    EffectParamDesc parse_param(const EffectDesc& desc)
    {
        EffectParamDesc param;
        const auto type = param_type(current_.text);
        if (!type) fail("unknown parameter type '" + std::string(current_.text) + "'");
        param.type = *type;
        advance();
        param.name = expect_word("a parameter name");
        if (param.name.starts_with("vl_")) fail("names starting with vl_ are reserved");
        for (const EffectParamDesc& other : desc.params)
            if (other.name == param.name) fail("parameter '" + param.name + "' declared twice");
        if (is_symbol('[')) {
            if (param.type == EffectParamType::Texture) fail("texture arrays are not supported");
            advance();
            // Anything but a plain unsigned number becomes an empty result, so a word, "-1" and
            // "2.5" end in the same message as a size out of range.
            const auto size = current_.kind == TokenKind::Number ? parse_unsigned(current_.text) : std::nullopt;
            if (!size || *size == 0 || *size > max_param_array) fail("array size must be 1 to " + std::to_string(max_param_array));
            param.array_size = *size;
            advance();
            expect_symbol(']');
        }
        if (is_symbol('=')) {
            if (param.type == EffectParamType::Texture) fail("a texture has no initial value");
            advance();
            // Depends on array_size, so the brackets must have been read by now: a float3[2] takes
            // up to 6 values. Fewer are accepted, and initial then holds just those given.
            const std::uint32_t capacity = floats_of(param);
            do {
                if (current_.kind != TokenKind::Number) fail("expected a number");
                float value = 0;
                // from_chars does not accept a leading plus, so it is stepped over; a lone "+"
                // leaves nothing to convert and is refused.
                const auto [end, ec] = std::from_chars(current_.text.data() + (current_.text[0] == '+' ? 1 : 0),
                                                       current_.text.data() + current_.text.size(), value);
                // The finite test is needed because "-inf" reaches this point as a number token
                // and from_chars converts it.
                if (ec != std::errc() || end != current_.text.data() + current_.text.size() || !std::isfinite(value))
                    fail("'" + std::string(current_.text) + "' is not a number");
                if (param.initial.size() >= capacity) fail("too many initial values for '" + param.name + "'");
                param.initial.push_back(value);
                advance();
                // After a comma another number is required, so "1, 2," fails at the semicolon.
                if (!is_symbol(',')) break;
                advance();
            } while (true);
        }
        expect_symbol(';');
        return param;
    }

    std::string_view parse_glsl_block()
    {
        // The brace is checked but not consumed with expect_symbol(), which would read a token out
        // of the GLSL and move the lexer past the start of the block.
        if (!is_symbol('{')) fail("expected '{' to open a GLSL block");
        // The lexer has already read the brace; the raw text starts right after it.
        const auto block = lexer_.raw_block();
        if (!block) fail("GLSL block is not closed");
        // current_ still holds the opening brace; this loads the token behind the closing one.
        advance();
        return *block;
    }

    TechniqueDesc parse_technique()
    {
        advance();
        TechniqueDesc technique;
        technique.name = expect_word("a technique name");
        expect_symbol('{');
        while (!is_symbol('}')) {
            // Also stops the loop at the end of the file, where the token is neither a word nor a
            // brace.
            if (!is_word("pass")) fail("expected 'pass' or '}' in technique '" + technique.name + "'");
            technique.passes.push_back(parse_pass());
            limit(technique.passes.size(), "passes");
        }
        advance();
        if (technique.passes.empty()) fail("technique '" + technique.name + "' has no pass");
        return technique;
    }

    PassDesc parse_pass()
    {
        PassDesc pass;
        // Kept for check_references(), which runs when the tokens are gone and has no other line
        // to report.
        pass.line = current_.line;
        advance();
        // The name is optional; a pass may open its brace at once.
        if (current_.kind == TokenKind::Word) pass.name = expect_word("a pass name");
        expect_symbol('{');
        while (!is_symbol('}')) {
            if (current_.kind == TokenKind::End) fail("pass is not closed");
            // These keywords are tested first; any other word is looked up as a render state.
            if (is_word("vertex") || is_word("fragment")) {
                const bool vertex = current_.text == "vertex";
                std::string& program = vertex ? pass.vertex_program : pass.fragment_program;
                // An empty string means "not given yet". That works because a blank program is
                // refused below, so one that was read is never empty.
                if (!program.empty()) fail(std::string("pass has two ") + (vertex ? "vertex" : "fragment") + " programs");
                advance();
                (vertex ? pass.vertex_line : pass.fragment_line) = current_.line;
                program = std::string(parse_glsl_block());
                if (program.find_first_not_of(" \t\r\n") == std::string::npos) fail("empty program");
            } else if (is_word("sampler")) {
                advance();
                pass.samplers.push_back(parse_sampler());
                limit(pass.samplers.size(), "samplers");
            } else {
                pass.render_states.push_back(parse_assignment(render_states, "render state"));
                limit(pass.render_states.size(), "render states");
            }
        }
        advance();
        // The vertex program may be left out, but a fragment program is required.
        if (pass.fragment_program.empty()) fail("pass has no fragment program");
        return pass;
    }

    SamplerDesc parse_sampler()
    {
        SamplerDesc sampler;
        // Just the name is stored here. The parameter may be declared further down the file, so
        // check_references() looks it up at the end.
        sampler.texture = expect_word("a texture parameter name");
        expect_symbol('{');
        while (!is_symbol('}')) {
            if (current_.kind == TokenKind::End) fail("sampler is not closed");
            sampler.states.push_back(parse_assignment(sampler_states, "sampler state"));
            limit(sampler.states.size(), "sampler states");
        }
        advance();
        return sampler;
    }

    // Reads "name = value;" against the given table and returns both as numbers. An example is
    // "CullMode = CCW;", which gives 22 and 3. The text in what serves the error messages.
    template <std::size_t N>
    StateValue parse_assignment(const std::array<StateInfo, N>& table, const char* what)
    {
        const std::string name = expect_word(what);
        const StateInfo* state = find_state(table, name);
        if (!state) fail(std::string("unknown ") + what + " '" + name + "'");
        expect_symbol('=');
        if (current_.kind != TokenKind::Word && current_.kind != TokenKind::Number) fail("expected a value for " + name);
        const auto value = state_value(state->kind, current_.text);
        // Tested before advance(), so the message quotes the wrong value and its line.
        if (!value) fail("'" + std::string(current_.text) + "' is not a value of " + name);
        advance();
        expect_symbol(';');
        return {state->number, *value};
    }

    Lexer lexer_;
    Token current_;
};

// Runs after the whole file is parsed, so a technique can name a texture declared after it. The
// first sampler whose name is missing or belongs to a parameter of another type ends the check.
void check_references(const EffectDesc& desc)
{
    for (const TechniqueDesc& technique : desc.techniques) {
        for (const PassDesc& pass : technique.passes) {
            for (const SamplerDesc& sampler : pass.samplers) {
                const auto param = std::find_if(desc.params.begin(), desc.params.end(),
                                                [&](const EffectParamDesc& p) { return p.name == sampler.texture; });
                if (param == desc.params.end() || param->type != EffectParamType::Texture)
                    throw ParseError{pass.line, "sampler names '" + sampler.texture + "', which is not a texture parameter"};
            }
        }
    }
}

}  // namespace

// Gives the number of floats a parameter holds, which parse_param() uses as the limit for initial
// values. A texture has none.
std::uint32_t floats_of(const EffectParamDesc& param)
{
    std::uint32_t per_element = 0;
    switch (param.type) {
    case EffectParamType::Float: per_element = 1; break;
    case EffectParamType::Float2: per_element = 2; break;
    case EffectParamType::Float3: per_element = 3; break;
    case EffectParamType::Float4: per_element = 4; break;
    case EffectParamType::Float4x4: per_element = 16; break;
    case EffectParamType::Texture: per_element = 0; break;
    }
    // An array_size of 0 counts as one element, so a plain float4x4 gives 16 and a float4x4[3]
    // gives 48.
    return per_element * std::max<std::uint32_t>(1, param.array_size);
}

// The boundary for parse errors: inside, they travel as ParseError; the caller sees an empty
// result and a message with the line in front. On success error is left untouched.
std::optional<EffectDesc> parse_effect(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (bytes.size() > max_effect_bytes) {
        error = "effect file larger than " + std::to_string(max_effect_bytes) + " bytes";
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A zero byte marks the input as binary, and it is refused before the lexer starts.
    if (text.find('\0') != std::string_view::npos) {
        error = "effect file is not text";
        return std::nullopt;
    }
    try {
        Parser parser(text);
        EffectDesc desc = parser.parse_file();
        // Inside the try block because it reports through ParseError too.
        check_references(desc);
        return desc;
    } catch (const ParseError& e) {
        error = "line " + std::to_string(e.line) + ": " + e.message;
        return std::nullopt;
    }
}

}  // namespace media
