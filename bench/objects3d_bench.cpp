// 3D objects: 200 tumbling copies of a 500-triangle leaf over a 1280 x 720 picture. The whole
// frame (update and the slide's draw: picture, then every copy twice, once per face) beside
// raw GL issuing the same draws (the picture, then per copy one matrix and the two culled
// draws of the same buffers) in the same context; and the CPU time of animating 200 frame
// trees: the leaves' copies, and 200 butterflies (a body and two wings each). Frame
// benchmarks end each iteration with glFinish so the time includes the drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "media/mesh.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "objects3d/ds_3d_obj_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "bench_pictures.h"
#include "raw_gl.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene/view_2d.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/scene_reference.h"

namespace {

constexpr std::uint32_t screen_w = 1280, screen_h = 720;
constexpr std::uint32_t copies = 200;

std::vector<std::byte> bytes_of(const std::string& text)
{
    std::vector<std::byte> out;
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    return out;
}

// A folded leaf of 25 x 10 quads: 500 triangles.
std::vector<std::byte> leaf_x()
{
    constexpr int along = 25, across = 10;
    std::string v, f, t;
    int vertices = 0, faces = 0;
    for (int i = 0; i <= along; ++i) {
        for (int j = 0; j <= across; ++j) {
            const float u = static_cast<float>(i) / along, s = static_cast<float>(j) / across * 2 - 1;
            const float w = 14 * (1 - (2 * u - 1) * (2 * u - 1)) + 0.5f;
            v += std::to_string((u - 0.5f) * 60) + ";" + std::to_string(s * w) + ";" + std::to_string(0.3f * (s < 0 ? -s : s) * w) + ";,\n";
            t += std::to_string(u) + ";" + std::to_string((s + 1) / 2) + ";,\n";
            ++vertices;
        }
    }
    for (int i = 0; i < along; ++i) {
        for (int j = 0; j < across; ++j) {
            const int a = i * (across + 1) + j, b = a + across + 1;
            f += "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(b + 1) + ";,\n";
            f += "3;" + std::to_string(a) + "," + std::to_string(b + 1) + "," + std::to_string(a + 1) + ";,\n";
            faces += 2;
        }
    }
    v.replace(v.size() - 2, 2, ";\n");
    f.replace(f.size() - 2, 2, ";\n");
    t.replace(t.size() - 2, 2, ";\n");
    return bytes_of("xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n" + v + std::to_string(faces) + ";\n" + f +
                    "MeshTextureCoords {\n" + std::to_string(vertices) + ";\n" + t + "}\n}\n");
}

std::vector<std::byte> leaves_document()
{
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    const params::FileKey picture{u"picture.bmp", 1};
    document::FileRecord record;
    record.file_name = picture.name;
    record.data = bench::bmp(screen_w, screen_h, 0x203040);
    resources.add_image_entry(picture, {record});
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->background_picture.store_without_notify(picture);
    slide->layer->camera.enabled.store_without_notify(0);
    auto leaves = std::make_shared<DS_3D_in_2D_array_Constructor>();
    leaves->mesh.data = leaf_x();
    leaves->image.data = bench::bmp(64, 32, 0xE08020);
    leaves->count.set_value(copies);
    leaves->size.set_value(80);
    leaves->wobble.set_value(40);
    leaves->wobble_rate.set_value(20);
    leaves->set_direction(290);
    slide->descriptions.push_back(leaves);
    show.slides().push_back(slide);
    return scene::save_scene_document(show, resources);
}

struct LeafScene {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;

    LeafScene()
    {
        gfx::PresentParameters p;
        p.back_buffer_width = screen_w;
        p.back_buffer_height = screen_h;
        if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
        record.load(*device, leaves_document(), 2);
        record.select(*device);
        // Past the fade-in, so every frame draws picture and leaves only; one frame drawn, so
        // that its programs are built before anything is timed.
        for (float t = 0; t < 1.5f; t += 0.1f) record.show()->advance(t);
        (void)device->begin_scene();
        record.show()->draw();
        (void)device->end_scene();
        glFinish();
    }
    ~LeafScene()
    {
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    const DS_3D_in_2D_array& leaves() const
    {
        return static_cast<const DS_3D_in_2D_array&>(*record.show()->current_slide()->objects.front());
    }
};

// The argument is the number of copies: 0 shows what the picture and the fade cost alone.
void BM_LeavesFrame(benchmark::State& state)
{
    LeafScene s;
    s.leaves().model().count.set_value(static_cast<std::uint32_t>(state.range(0)));
    float t = 1.5f;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        glFinish();
    }
}
BENCHMARK(BM_LeavesFrame)->Arg(0)->Arg(copies)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same draws: the picture, then per copy its matrix and the mesh culled each way, blended.
void BM_LeavesFrame_RawGL(benchmark::State& state)
{
    LeafScene s;  // drawn once: the view and every copy's matrix are in place
    const scene::View2D& view = scene::shared_view();
    const core::Matrix view_projection = view.view() * view.projection();
    std::vector<core::Matrix> matrices;
    for (const DS_Frame* copy : s.leaves().part().instances) matrices.push_back(view.world_for(copy->world) * view_projection);
    const media::Mesh& mesh = *s.leaves().part().mesh;
    const std::vector<std::byte> vertices(mesh.vertex_buffer()->data(), mesh.vertex_buffer()->data() + mesh.vertex_buffer()->size());
    const std::vector<std::byte> indices(mesh.index_buffer()->data(), mesh.index_buffer()->data() + mesh.index_buffer()->size());

    bench::RawTarget raw(screen_w, screen_h);
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 2) in vec2 uv;
uniform mat4 m;
out vec2 t;
void main() { gl_Position = m * vec4(pos, 1.0); t = uv; })",
                                         R"(#version 330 core
in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t); })");
    glUseProgram(raw.program);
    const GLint m = glGetUniformLocation(raw.program, "m");
    GLuint leaf_texture = 0, quad_vbo = 0, mesh_vbo = 0;
    glGenTextures(1, &leaf_texture);
    glGenBuffers(1, &quad_vbo);
    glGenBuffers(1, &mesh_vbo);
    auto texture = [](GLuint name, std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    };
    texture(raw.texture, screen_w, screen_h, 0xFF203040u);
    texture(leaf_texture, 64, 32, 0xFFE08020u);
    // The picture: a quad in clip space with the mesh's vertex layout.
    const media::MeshVertex quad[4] = {
        {-1, -1, 0.5f, 0, 0, 0, 0, 1}, {-1, 1, 0.5f, 0, 0, 0, 0, 0}, {1, -1, 0.5f, 0, 0, 0, 1, 1}, {1, 1, 0.5f, 0, 0, 0, 1, 0}};
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), GL_STATIC_DRAW);
    auto attributes = [] {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(media::MeshVertex), nullptr);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(media::MeshVertex), reinterpret_cast<void*>(24));
    };
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindSampler(0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const core::Matrix identity = core::Matrix::identity();
    const auto faces = static_cast<GLsizei>(mesh.face_count() * 3);
    for (auto _ : state) {
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        attributes();
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glUniformMatrix4fv(m, 1, GL_FALSE, &identity.m[0][0]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo);
        attributes();
        glBindTexture(GL_TEXTURE_2D, leaf_texture);
        for (const core::Matrix& matrix : matrices) {
            glUniformMatrix4fv(m, 1, GL_FALSE, &matrix.m[0][0]);
            for (const GLenum side : {GL_FRONT, GL_BACK}) {
                glCullFace(side);
                glDrawElements(GL_TRIANGLES, faces, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        glFinish();
    }
    glDeleteTextures(1, &leaf_texture);
    glDeleteBuffers(1, &quad_vbo);
    glDeleteBuffers(1, &mesh_vbo);
}
BENCHMARK(BM_LeavesFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// CPU time of one frame's animation of the 200 copies (drift, tumble, matrices).
void BM_LeavesUpdate(benchmark::State& state)
{
    LeafScene s;
    float t = 1.5f;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LeavesUpdate)->Unit(benchmark::kMicrosecond);

// CPU time of one frame's animation of 200 butterflies: flight, wings and three frames each.
void BM_ButterfliesUpdate(benchmark::State& state)
{
    stage::SceneReference ref;
    ref.width = 1920;
    ref.height = 1080;
    stage::set_scene_reference(ref);
    DS_ButterflyConstructor d;
    d.count.set_value(200);
    auto array = d.create_render_object();
    float t = 0;
    for (auto _ : state) {
        array->advance(t += 1.0f / 30);
        benchmark::ClobberMemory();
    }
    stage::set_scene_reference({});
}
BENCHMARK(BM_ButterfliesUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
