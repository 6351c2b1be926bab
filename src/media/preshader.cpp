// Index
//   1. Operations
//   2. Reading the blocks: constant table, literals, code
//   3. Binding and evaluating
#include "media/preshader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace media {
namespace {

// --- 1. Operations ------------------------------------------------------------------------------

enum Operation : std::uint32_t {
    // The code sits in the upper half of an instruction's first word, without its top bit, which
    // is a separate flag. The lower half is the component count. For example 0x20400003 is op_add
    // on three components, and 0xA0500003 is op_mul on three components with the flag set.
    op_mov = 0x1000,
    op_neg = 0x1010,
    op_rcp = 0x1030,
    op_frac = 0x1040,
    op_rsq = 0x1070,
    op_sin = 0x1080,
    op_cos = 0x1090,
    op_min = 0x2000,
    op_max = 0x2010,
    op_lt = 0x2020,
    op_ge = 0x2030,
    op_add = 0x2040,
    op_mul = 0x2050,
    op_dot = 0x5000,
    op_dot_swizzled = 0x70E0,
};

// Inputs an operation takes: 1 or 2 per component; dot takes two vectors; the swizzled dot
// takes any even number of single components.
std::optional<std::uint32_t> input_count(std::uint32_t operation)
{
    switch (operation) {
    case op_mov:
    case op_neg:
    case op_rcp:
    case op_frac:
    case op_rsq:
    case op_sin:
    case op_cos: return 1;
    case op_min:
    case op_max:
    case op_lt:
    case op_ge:
    case op_add:
    case op_mul:
    case op_dot: return 2;
    // The 0 only marks the operation as known. read_code() checks the number of inputs of a
    // swizzled dot by its own rule instead of comparing it with this value.
    case op_dot_swizzled: return 0;
    default: return std::nullopt;
    }
}

// op_mov falls to the default and returns x unchanged. Division by zero is not trapped: op_rcp and
// op_rsq give an infinity for 0. op_frac rounds down, so -0.25 gives 0.75, not -0.25.
double unary(std::uint32_t operation, double x)
{
    switch (operation) {
    case op_neg: return -x;
    case op_rcp: return 1.0 / x;
    case op_frac: return x - std::floor(x);
    case op_rsq: return 1.0 / std::sqrt(std::fabs(x));
    case op_sin: return std::sin(x);
    case op_cos: return std::cos(x);
    default: return x;
    }
}

// op_mul is the default case. Comparisons yield 1.0 or 0.0 so that later instructions can multiply
// by them.
double binary(std::uint32_t operation, double a, double b)
{
    switch (operation) {
    case op_min: return a < b ? a : b;
    case op_max: return a > b ? a : b;
    case op_lt: return a < b ? 1.0 : 0.0;
    case op_ge: return a >= b ? 1.0 : 0.0;
    case op_add: return a + b;
    default: return a * b;
    }
}

// --- 2. Reading ---------------------------------------------------------------------------------

constexpr std::uint32_t table_literal = 1, table_input = 2, table_output = 4, table_temp = 7;
// The cap also keeps index arithmetic within 32 bits: the largest offset and component plus 4 x
// 65535 stays far below the limit.
constexpr std::uint32_t max_components = 1u << 16;  // any table: far beyond the 256 registers of a shader
constexpr std::uint32_t max_instructions = 4096;

// Thrown by the reading helpers and caught in parse(), which turns it into the error text and a
// null result, so it does not leave this file.
struct Fail {
    std::string message;
};

// A bounds-checked view of the token words, which it does not own. A count or operand that runs
// past the end throws at the first missing word.
class Words {
public:
    explicit Words(std::span<const std::uint32_t> words) : words_(words) {}
    std::uint32_t at(std::size_t i) const
    {
        if (i >= words_.size()) throw Fail{"expression cut short"};
        return words_[i];
    }

private:
    std::span<const std::uint32_t> words_;
};

// The block is a count followed by two words per double, so 3 literals need 7 words. The length is
// tested before the vector is sized, and words beyond the counted ones are ignored.
std::vector<double> read_literals(std::span<const std::uint32_t> block)
{
    const Words w(block);
    const std::uint32_t count = w.at(0);
    if (count > max_components || block.size() < 1 + std::size_t{count} * 2) throw Fail{"expression literals cut short"};
    std::vector<double> literals(count);
    // The doubles begin one 4-byte word into the block, so they may not be aligned for direct
    // access and are copied as bytes.
    if (count != 0) std::memcpy(literals.data(), block.data() + 1, std::size_t{count} * 8);
    return literals;
}

// Called for an operand's own place and for its index's place. It limits the offset only in
// general; parse() later compares it with the actual literals or sizes the table to fit.
void check_place(std::uint32_t table, std::uint32_t offset)
{
    if (table != table_literal && table != table_input && table != table_output && table != table_temp)
        throw Fail{"expression operand in unknown table " + std::to_string(table)};
    if (offset >= max_components) throw Fail{"expression operand offset out of range"};
}

// An operand: how many index registers it has (0 or 1), the index's table and offset when it
// has one, then its own table and offset.
Preshader::Operand read_operand(const Words& w, std::size_t& at)
{
    const std::uint32_t indices = w.at(at++);
    if (indices > 1) throw Fail{"expression operand with more than one index"};
    Preshader::Operand operand;
    if (indices == 1) {
        operand.relative = true;
        operand.index_table = w.at(at);
        operand.index_offset = w.at(at + 1);
        check_place(operand.index_table, operand.index_offset);
        at += 2;
    }
    operand.table = w.at(at);
    operand.offset = w.at(at + 1);
    at += 2;
    check_place(operand.table, operand.offset);
    return operand;
}

// Operands vary in length: three words when plain, five when indexed. The position of an
// instruction is therefore known only once all before it have been read, and `at` is carried
// through read_operand().
std::vector<Preshader::Instruction> read_code(std::span<const std::uint32_t> block)
{
    const Words w(block);
    const std::uint32_t count = w.at(0);
    if (count > max_instructions) throw Fail{"expression too long"};
    std::vector<Preshader::Instruction> code;
    std::size_t at = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t opcode = w.at(at);
        Preshader::Instruction instruction;
        instruction.operation = (opcode >> 16) & 0x7FFF;
        instruction.scalar_first = (opcode & 0x80000000u) != 0;
        instruction.components = opcode & 0xFFFF;
        const auto expected = input_count(instruction.operation);
        if (!expected) throw Fail{"unknown expression operation " + std::to_string(instruction.operation)};
        const std::uint32_t inputs = w.at(at + 1);
        at += 2;
        const bool swizzled = instruction.operation == op_dot_swizzled;
        // Components are limited to 1 to 4. A swizzled dot lists its factors one by one, so two
        // three-component vectors arrive as 6 inputs; 2, 4, 6 and 8 are accepted. evaluate()
        // indexes the inputs without checking and relies on these counts.
        if (instruction.components == 0 || instruction.components > 4 ||
            (swizzled ? inputs == 0 || inputs % 2 != 0 || inputs > 8 : inputs != *expected))
            throw Fail{"malformed expression instruction"};
        for (std::uint32_t k = 0; k < inputs; ++k) instruction.inputs.push_back(read_operand(w, at));
        instruction.output = read_operand(w, at);
        if (instruction.output.table != table_output && instruction.output.table != table_temp)
            throw Fail{"expression writes outside its output and temporaries"};
        // write() does no bounds check, and the tables are sized from fixed output offsets, so a
        // moving output could land outside them.
        if (instruction.output.relative) throw Fail{"expression output addressed relatively"};
        code.push_back(std::move(instruction));
    }
    return code;
}

}  // namespace

std::shared_ptr<Preshader> Preshader::parse(std::span<const std::uint32_t> words, std::string& error)
{
    try {
        const Words w(words);
        // The upper half of the first word must hold the letters F and X (0x46, 0x58); the lower
        // half is not examined.
        if ((w.at(0) >> 16) != 0x4658) throw Fail{"expression does not open with its FX token"};
        auto result = std::make_shared<Preshader>();
        if (const auto ctab = comment_block(words, fourcc('C', 'T', 'A', 'B'))) {
            std::string why;
            auto constants = read_constant_table(*ctab, why);
            if (!constants) throw Fail{why};
            for (ShaderConstant& c : *constants) {
                if (c.set != RegisterSet::Float4) throw Fail{"expression constant '" + c.name + "' is not a float register"};
                result->constants_.push_back({std::move(c), nullptr});
            }
        }
        // A missing literal block is accepted and leaves the table empty; code that then names a
        // literal at a fixed offset is rejected by the reach check below.
        if (const auto clit = comment_block(words, fourcc('C', 'L', 'I', 'T'))) result->literals_ = read_literals(*clit);
        const auto fxlc = comment_block(words, fourcc('F', 'X', 'L', 'C'));
        if (!fxlc) throw Fail{"expression without code"};
        result->code_ = read_code(*fxlc);
        // Size every table to what the code touches (reads outside a table give zero).
        // A relative read reaches where its index says when it happens; its index is sized here.
        std::uint32_t inputs = 0, temps = 0, outputs = 0;
        // Inputs cover each declared register, even one the code never names directly, since a
        // relative read may land there. A constant at register 2 with a count of 1 needs (2 + 1) *
        // 4 = 12 components.
        for (const Constant& c : result->constants_) inputs = std::max(inputs, (c.table.first_register + c.table.register_count) * 4);
        // `end` is one past the last component used. The literals have a size fixed by the file,
        // so passing it is an error, while the other tables simply grow.
        const auto reach = [&](std::uint32_t table, std::uint32_t end) {
            if (table == table_literal && end > result->literals_.size()) throw Fail{"expression reads past its literals"};
            if (table == table_input) inputs = std::max(inputs, end);
            if (table == table_temp) temps = std::max(temps, end);
            if (table == table_output) outputs = std::max(outputs, end);
        };
        for (const Instruction& in : result->code_) {
            const bool dot = in.operation == op_dot || in.operation == op_dot_swizzled;
            for (std::size_t k = 0; k < in.inputs.size(); ++k) {
                const Operand& o = in.inputs[k];
                // How many consecutive components the operand covers. In a three-component op_mul
                // with scalar_first, a first input at offset 4 ends at 5, while a second at offset
                // 8 ends at 11.
                const std::uint32_t span = in.operation == op_dot_swizzled || (k == 0 && in.scalar_first) ? 1 : in.components;
                if (o.relative) {
                    reach(o.index_table, o.index_offset + 1);
                } else {
                    reach(o.table, o.offset + span);
                }
            }
            // A dot product writes a single component whatever its component count. write()
            // depends on this size, as it indexes the table directly.
            const std::uint32_t end = in.output.offset + (dot ? 1 : in.components);
            (in.output.table == table_temp ? temps : outputs) = std::max(in.output.table == table_temp ? temps : outputs, end);
        }
        // Tables get their final size here, which is why evaluate() needs no allocation.
        // Temporaries start at zero but are not cleared between evaluations.
        result->inputs_.assign(inputs, 0.0);
        result->temps_.assign(temps, 0.0);
        result->output_.assign(outputs, 0.0);
        return result;
    } catch (const Fail& f) {
        error = f.message;
        return nullptr;
    }
}

// --- 3. Binding and evaluating ------------------------------------------------------------------

bool Preshader::bind(const EffectParameters& params, std::string& error)
{
    // The handles come from this parameter set, so evaluate() is meant to receive the same one.
    // The first failure returns at once and leaves the later constants as they were.
    for (Constant& c : constants_) {
        c.param = params.find(c.table.name);
        if (!c.param || (!is_numeric(c.param->param_class) && c.param->param_class != ParamClass::Struct)) {
            error = "expression reads '" + c.table.name + "', which is not a numeric parameter";
            return false;
        }
    }
    return true;
}

// Runs at the start of each evaluation so that changed parameters are picked up. Constants without
// a handle are skipped, and their registers keep the zeros from parse().
void Preshader::load_inputs(const EffectParameters& params)
{
    for (const Constant& c : constants_) {
        if (!c.param) continue;
        std::uint32_t reg = c.table.first_register;
        load_registers(params, c.param, inputs_.data(), reg, c.table.first_register + c.table.register_count);
    }
}

double Preshader::at(std::uint32_t table, std::uint32_t i) const
{
    const std::vector<double>& values = table == table_literal ? literals_
                                        : table == table_input ? inputs_
                                        : table == table_temp  ? temps_
                                                               : output_;
    return i < values.size() ? values[i] : 0.0;
}

double Preshader::read(const Operand& operand, std::uint32_t component) const
{
    std::uint32_t i = operand.offset + component;
    if (operand.relative) {
        // The index is itself read through at(), so an index outside its table counts as 0. With
        // the default rounding mode halves go to the even number: 2.5 selects register 2.
        const double index = std::nearbyint(at(operand.index_table, operand.index_offset));
        // Written as a negated range test so that NaN fails it too. It must precede the cast,
        // because converting a negative or too large double to an unsigned integer is undefined.
        if (!(index >= 0.0 && index < static_cast<double>(max_components))) return 0.0;
        // With offset 1, component 0 and an index value of 2.3, the index rounds to 2 and the read
        // goes to 1 + 4 * 2 = 9.
        i += 4 * static_cast<std::uint32_t>(index);
    }
    return at(operand.table, i);
}

void Preshader::write(const Operand& operand, std::uint32_t component, double value)
{
    (operand.table == table_temp ? temps_ : output_)[operand.offset + component] = value;
}

// Instructions run in file order and pass intermediate values through the temporaries, so inputs
// must be loaded first and the order kept.
void Preshader::evaluate(const EffectParameters& params)
{
    load_inputs(params);
    for (const Instruction& in : code_) {
        if (in.operation == op_dot || in.operation == op_dot_swizzled) {
            const bool swizzled = in.operation == op_dot_swizzled;
            // The first half of a swizzled dot's inputs pairs with the second half: with 6 inputs
            // n is 3, and the sum is 0 * 3 + 1 * 4 + 2 * 5 by input number.
            const std::uint32_t n = swizzled ? static_cast<std::uint32_t>(in.inputs.size() / 2) : in.components;
            double sum = 0.0;
            for (std::uint32_t i = 0; i < n; ++i)
                sum += swizzled ? read(in.inputs[i], 0) * read(in.inputs[i + n], 0) : read(in.inputs[0], i) * read(in.inputs[1], i);
            write(in.output, 0, sum);
            continue;
        }
        for (std::uint32_t i = 0; i < in.components; ++i) {
            // Only the first input can be repeated for all components; the second always advances.
            // The input count, already checked by read_code(), decides between unary() and
            // binary().
            const double a = read(in.inputs[0], in.scalar_first ? 0 : i);
            write(in.output, i, in.inputs.size() == 1 ? unary(in.operation, a) : binary(in.operation, a, read(in.inputs[1], i)));
        }
    }
}

}  // namespace media
