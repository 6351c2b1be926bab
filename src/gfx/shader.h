// gfx/shader.h: vertex and pixel shaders, made by the device from Direct3D 9 bytecode.
//
// A shader holds its translation to GLSL (gfx/shader_glsl.h), made once when the first shader
// of those tokens was created and shared by every later shader of the same tokens (the
// device's shader cache). Binding one with Device::set_vertex_shader or set_pixel_shader
// replaces that half of the fixed-function pipeline; the device links the pair (or the shader
// with the generated fixed-function stage) at the first draw that needs it.
//
// Depends on gfx/resource.h, gfx/shader_glsl.h. Threading: the device's thread.
#pragma once

#include "gfx/resource.h"
#include "gfx/shader_glsl.h"

#include <cstdint>
#include <memory>
#include <span>

namespace gfx {

class Shader : public Resource {
public:
    [[nodiscard]] const detail::ShaderTranslation& translation() const { return *translation_; }
    // The tokens the shader was made from (IDirect3DVertexShader9::GetFunction).
    [[nodiscard]] std::span<const std::uint32_t> function() const { return translation_->tokens; }

protected:
    Shader(detail::DeviceCore& core, std::shared_ptr<const detail::ShaderTranslation> translation)
        : Resource(core, Pool::Managed, 0, false), translation_(std::move(translation))
    {
    }

private:
    void release_gl() noexcept override {}

    std::shared_ptr<const detail::ShaderTranslation> translation_;
};

class VertexShader final : public Shader {
public:
    VertexShader(detail::DeviceCore& core, std::shared_ptr<const detail::ShaderTranslation> translation)
        : Shader(core, std::move(translation))
    {
    }
};

class PixelShader final : public Shader {
public:
    PixelShader(detail::DeviceCore& core, std::shared_ptr<const detail::ShaderTranslation> translation)
        : Shader(core, std::move(translation))
    {
    }
};

}  // namespace gfx
