// Opening a Windows saver file beside loading the same bare document: the saver's cost is the
// read of the file, the walk of its resource directory and nothing more (the document is a view
// of the bytes read, and resources are copied only when used). Both load the program's embedded
// scene without a device, so only reading is measured; the difference is the saver's overhead.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/register_document_classes.h"
#include "platform/file_io.h"
#include "platform/resources.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/scene_file.h"
#include "support/pe_writer.h"
#include "core/resource_ids.h"

namespace {

// The embedded scene as a bare document and as a saver file carrying it with a few more
// resources, written once to the temporary folder.
struct Files {
    std::filesystem::path bare, saver;
    Files()
    {
        app::register_document_classes();
        const auto document = scene::embedded_document();
        const auto dir = std::filesystem::temp_directory_path() / ("vistaloom-saver-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        bare = dir / "scene.vld";
        saver = dir / "scene.scr";
        platform::write_file(bare, {document});
        test_support::PeWriter pe;
        pe.add("DDS", core::resource_ids::embedded_document, document);
        for (std::uint32_t id : {2u, 6u, 7u, 8u, 68u, 69u, 70u}) pe.add("DDS", id, platform::program_resources().find("DDS", id));
        for (std::uint32_t id : {63u, 75u, 76u, 90u, 92u}) pe.add(10, id, platform::program_resources().find("RCDATA", id));
        platform::write_file(saver, {pe.finish().bytes});
    }
    ~Files() { std::filesystem::remove_all(bare.parent_path()); }
};

const Files& files()
{
    static const Files f;
    return f;
}

void load(const std::filesystem::path& path, benchmark::State& state)
{
    const resources::CurrentScope none(nullptr, nullptr);
    for (auto _ : state) {
        const resources::SceneFile file = resources::SceneFile::open(path);
        scene::SceneDocument doc = scene::load_scene_document(file.document(), file.sources());
        benchmark::DoNotOptimize(doc.show.get());
    }
}

void BM_LoadBareDocument(benchmark::State& state) { load(files().bare, state); }
void BM_LoadSaverFile(benchmark::State& state) { load(files().saver, state); }

BENCHMARK(BM_LoadBareDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSaverFile)->Unit(benchmark::kMillisecond);

}  // namespace
