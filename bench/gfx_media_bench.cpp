// Pictures into textures and .x meshes into MeshData, each beside the plain library doing the
// bare decode (libjpeg-turbo, libpng) or load (assimp) of the same bytes in the same run.
//
// The pictures are 1920 x 1536, smooth colour with fine noise (photo-like for the encoders),
// encoded once by stb_image_write. The textures are made the way documents ask for them: one
// level, managed, triangle filter, on a headless device.
#include "gfx/device.h"
#include "media/image_decode.h"
#include "media/image_texture.h"
#include "media/mesh_x.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both files are encoded at this size, and both library benchmarks size their output buffers from
// it. The bare decoders never compare the size in the file's header with the buffer, so the
// encoder calls and the buffers must keep using the same two constants.
constexpr int picture_width = 1920;
constexpr int picture_height = 1536;

// Write callback for stb_image_write, which hands over the encoded file in pieces. Each piece is
// appended to the vector passed as context, so that vector must start empty for the result to be
// exactly one file.
void append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

const std::vector<std::uint8_t>& picture_rgb()
{
    // Built on the first call and then kept, so every benchmark sees the same pixels. The
    // benchmarks reach it before their timed loops start, which keeps the cost of the sines and
    // the encoding out of the results.
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(picture_width) * picture_height * 3);
        // A fixed seed makes the noise, and so the size of the encoded files, the same from run to
        // run.
        std::uint32_t noise = 12345;
        for (int y = 0; y < picture_height; ++y)
            for (int x = 0; x < picture_width; ++x) {
                noise = noise * 1103515245u + 12345u;
                // Four bits from the upper half of the generator's state, 0 to 15, because the low
                // bits of such a generator repeat after short periods.
                const int n = static_cast<int>((noise >> 16) & 15);
                std::uint8_t* o = &p[(static_cast<std::size_t>(y) * picture_width + x) * 3];
                // The three channels stay inside a byte without clamping: red lies between 28 and
                // 243, green between 13 and 228, and blue reaches at most 199 + 15 = 214. Larger
                // amplitudes would wrap and put hard edges into a picture meant to be smooth.
                o[0] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01) + n);
                o[1] = static_cast<std::uint8_t>(128 + 100 * std::cos(y * 0.013) - n);
                o[2] = static_cast<std::uint8_t>((x + y) / 16 % 200 + n);
            }
        return p;
    }();
    return pixels;
}

const std::vector<std::uint8_t>& jpeg_file()
{
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> out;
        // Three channels at quality 90. The pixels come from the cached picture, so the JPEG and
        // the PNG hold the same image.
        stbi_write_jpg_to_func(append, &out, picture_width, picture_height, 3, picture_rgb().data(), 90);
        return out;
    }();
    return file;
}

const std::vector<std::uint8_t>& png_file()
{
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> out;
        // The last argument is the distance between rows in bytes, 1920 * 3 = 5760, as the rows
        // are packed without padding.
        stbi_write_png_to_func(append, &out, picture_width, picture_height, 3, picture_rgb().data(), picture_width * 3);
        return out;
    }();
    return file;
}

// One device shared by the texture benchmarks. It is made on first use and lives until the program
// ends, so its start-up falls outside the timed loops.
gfx::Device& bench_device()
{
    static const std::unique_ptr<gfx::Device> device = [] {
        gfx::PresentParameters params;
        // A small back buffer is enough, because the benchmarks here only create textures and draw
        // nothing.
        params.back_buffer_width = 64;
        params.back_buffer_height = 64;
        std::unique_ptr<gfx::Device> d;
        (void)gfx::Device::create_headless(params, d);
        return d;
    }();
    return *device;
}

// --- pictures ---------------------------------------------------------------------------------

void BM_JpegLibraryDecode(benchmark::State& state)
{
    const auto& file = jpeg_file();
    // Four bytes a pixel, allocated once before the loop so that the timing holds the decode and
    // not the allocation of the output.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture_width) * picture_height * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The standard handler ends the process on a fatal decode error, so no return codes are
        // checked below.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        // The library reads straight from this memory and makes no copy. The static vector behind
        // jpeg_file() outlives each decompressor.
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        // This has to stand between the two calls around it: reading the header sets the default
        // output colour space, and starting the decompression fixes it. BGRA is a libjpeg-turbo
        // extension that writes four bytes a pixel.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // The library advances output_scanline after each read, so the row pointer is worked
            // out anew every time. Row 2, for example, starts at byte 2 * 1920 * 4 = 15360.
            JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * picture_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegLibraryDecode)->Unit(benchmark::kMillisecond);

void BM_PngLibraryDecode(benchmark::State& state)
{
    const auto& file = png_file();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture_width) * picture_height * 4);
    for (auto _ : state) {
        png_image image;
        // The simplified libpng interface requires a zeroed structure with its version set before
        // the first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Set after the header is read, since that call fills in the file's own format, and before
        // the finish, which converts to whatever stands here.
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means tightly packed rows. This call also releases what the begin call
        // allocated, so the loop needs no separate clean-up.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngLibraryDecode)->Unit(benchmark::kMillisecond);

// Shared body of both texture benchmarks. The caller fetches the encoded file first, so its
// one-time encoding is over before the loop runs.
void texture_from(benchmark::State& state, const std::vector<std::uint8_t>& file)
{
    gfx::Device& device = bench_device();
    media::TextureLoadOptions options;
    // A single level and no mip filter keep the work to decoding and filling one image, the
    // closest match to the bare library decodes.
    options.levels = 1;
    options.mip_filter = media::image_filter::none;
    for (auto _ : state) {
        // Declared inside the loop, so each iteration starts without a texture and the release of
        // the last reference is timed together with the creation.
        std::shared_ptr<gfx::Texture> texture;
        media::ImageInfo info;
        if (platform::failed(media::create_texture_from_file_in_memory(device, file, options, texture, &info)))
            state.SkipWithError("texture creation failed");
        benchmark::DoNotOptimize(texture.get());
    }
}

void BM_JpegToTexture(benchmark::State& state) { texture_from(state, jpeg_file()); }
BENCHMARK(BM_JpegToTexture)->Unit(benchmark::kMillisecond);

void BM_PngToTexture(benchmark::State& state) { texture_from(state, png_file()); }
BENCHMARK(BM_PngToTexture)->Unit(benchmark::kMillisecond);

// --- meshes -----------------------------------------------------------------------------------

// A 51 x 51 vertex grid bent into a dome: 2500 quads, 5000 triangles, with texture
// coordinates, in the text form most exporters write.
const std::string& mesh_text()
{
    // Written once and kept, so both mesh benchmarks parse the same bytes and neither times the
    // formatting.
    static const std::string text = [] {
        constexpr int n = 51;
        std::string s =
            "xof 0303txt 0032\nFrame Dome {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }\n "
            "Mesh {\n";
        s += std::to_string(n * n) + ";\n";
        char line[128];
        for (int i = 0; i < n * n; ++i) {
            // The column is i % n and the row i / n, each scaled to 0..1. Vertex 1300 is column
            // 25, row 25, so u = v = 0.5: it lands at x = z = 0 with a height of about 1, the top
            // of the dome.
            const double u = (i % n) / double(n - 1), v = (i / n) / double(n - 1);
            std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", u * 2 - 1, std::sin(u * 3.14159) * std::sin(v * 3.14159), v * 2 - 1,
                          i + 1 < n * n ? "," : ";");
            s += line;
        }
        // The face count precedes the faces and must match what the loops below write: 50 * 50 * 2
        // = 5000.
        s += std::to_string((n - 1) * (n - 1) * 2) + ";\n";
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                const int a = y * n + x;
                const bool last = y + 2 == n && x + 2 == n;
                // Each quad is split along the edge from a + 1 to a + n, with both triangles wound
                // the same way. The first quad gives 0,51,1 and 1,51,52. Only the second triangle
                // of the last quad closes the list.
                std::snprintf(line, sizeof line, "3;%d,%d,%d;,\n3;%d,%d,%d;%s\n", a, a + n, a + 1, a + 1, a + n, a + n + 1,
                              last ? ";" : ",");
                s += line;
            }
        s += "  MeshTextureCoords {\n" + std::to_string(n * n) + ";\n";
        for (int i = 0; i < n * n; ++i) {
            std::snprintf(line, sizeof line, "%.6f;%.6f;%s\n", (i % n) / double(n - 1), (i / n) / double(n - 1), i + 1 < n * n ? "," : ";");
            s += line;
        }
        s += "  }\n }\n}\n";
        return s;
    }();
    return text;
}

void BM_XMeshAssimpRead(benchmark::State& state)
{
    const std::string& text = mesh_text();
    for (auto _ : state) {
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing, and the hint "x" names the format because memory
        // has no file extension. The importer owns the scene, so freeing it at the end of the
        // iteration is timed too.
        const aiScene* scene = importer.ReadFileFromMemory(text.data(), text.size(), 0, "x");
        if (!scene || scene->mNumMeshes != 1) state.SkipWithError("assimp could not read the mesh");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_XMeshAssimpRead)->Unit(benchmark::kMillisecond);

void BM_XMeshLoad(benchmark::State& state)
{
    const std::string& text = mesh_text();
    // A view of the cached text, not a copy; the static string keeps the bytes alive for the whole
    // loop.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (auto _ : state) {
        std::string error;
        const auto mesh = media::load_x_mesh(bytes, error);
        // 5000 is the face count written by mesh_text(): 50 x 50 quads of two triangles. It must
        // change along with the grid size there.
        if (!mesh || mesh->data.face_count() != 5000) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(mesh->bounds.radius);
    }
}
BENCHMARK(BM_XMeshLoad)->Unit(benchmark::kMillisecond);

}  // namespace
