/*
 * Stores a program's uniform values as one flat array of 32-bit words, with a version that tells
 * when they changed. Defining the uniform table lays out the array; the setters then write into it
 * by index and make no GL calls.
 */
#include "gfx/shader_program.h"

#include "gfx/device_core.h"
#include "gfx/program_cache.h"

#include <algorithm>
#include <cstring>

namespace gfx {

ShaderProgram::ShaderProgram(detail::DeviceCore& core, std::string vertex, std::string fragment)
    : Resource(core, Pool::Managed, 0, false),
      vertex_(std::move(vertex)),
      fragment_(std::move(fragment)),
      variants_(std::make_unique<detail::ProgramVariants>())
{
}

ShaderProgram::~ShaderProgram()
{
    // A null core means the device went first and has already had the GL objects freed.
    if (core() != nullptr) {
        core()->make_current();
        release_gl();
    }
}

void ShaderProgram::release_gl() noexcept { variants_->release(); }

std::size_t ShaderProgram::release_programs_unused_since(std::uint64_t draw) noexcept { return variants_->release_unused_since(draw); }

void ShaderProgram::define_uniforms(std::vector<Uniform> uniforms)
{
    std::size_t offset = 0;
    for (Uniform& u : uniforms) {
        // Packed without gaps: sizes 16, 4 and 1 get offsets 0, 16 and 20, in a store of 21 words.
        u.offset = offset;
        offset += u.words;
    }
    uniforms_ = std::move(uniforms);
    // Values set under an earlier table are lost; all start at zero.
    values_.assign(offset, 0);
    ++version_;
}

int ShaderProgram::uniform(std::string_view name) const
{
    for (std::size_t i = 0; i < uniforms_.size(); ++i) {
        if (uniforms_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void ShaderProgram::set_floats(int index, const float* values, std::size_t count)
{
    if (index < 0 || static_cast<std::size_t>(index) >= uniforms_.size() || values == nullptr) return;
    const Uniform& u = uniforms_[static_cast<std::size_t>(index)];
    // Extra input is cut off; a short one leaves the remaining words as they were.
    const std::size_t n = std::min(count, u.words);
    // Compares bits, so 0.0 and -0.0 count as different.
    if (std::memcmp(&values_[u.offset], values, n * sizeof(float)) == 0) return;
    std::memcpy(&values_[u.offset], values, n * sizeof(float));
    ++version_;
}

void ShaderProgram::set_int(int index, std::int32_t value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= uniforms_.size()) return;
    const Uniform& u = uniforms_[static_cast<std::size_t>(index)];
    if (u.words == 0) return;
    std::uint32_t bits = 0;
    // Keeps the integer's bits: 1 is stored as 0x00000001, not as 1.0f.
    std::memcpy(&bits, &value, sizeof bits);
    if (values_[u.offset] == bits) return;
    values_[u.offset] = bits;
    ++version_;
}

void ShaderProgram::set_matrix(int index, const core::Matrix& m) { set_floats(index, &m.m[0][0], 16); }

}  // namespace gfx
