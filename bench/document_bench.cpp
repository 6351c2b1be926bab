// Document core speed: reading a document that embeds 50 MB of files, next to plain copies of
// the same bytes in the same run, and setting a parameter that has three controllers.
//
// Reading copies every file into a buffer of its own, so it pays for fresh memory: with glibc's
// defaults the freed 50 MB goes back to the system after each iteration and the next one
// faults it in again, which BM_CopyIntoFreshBuffers pays too. To see the reader's own cost
// beside the warm memcpy, keep freed memory in the process:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=2000000000:glibc.malloc.mmap_threshold=33554432
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/sample_document.h"
#include "params/media_param_t.h"
#include "params/param_binder.h"

namespace {

constexpr std::size_t kFileCount = 50;
constexpr std::size_t kFileSize = 1 << 20;  // 50 files of 1 MiB

const std::vector<std::byte>& big_document()
{
    static const std::vector<std::byte> bytes = [] {
        sample::register_sample_classes();
        return sample::make_document_with_files(kFileCount, kFileSize);
    }();
    return bytes;
}

void BM_ReadDocument50MB(benchmark::State& state)
{
    const auto& bytes = big_document();
    for (auto _ : state) {
        auto doc = document::load_document<sample::SampleRoot, sample::SampleResources>(bytes);
        benchmark::DoNotOptimize(doc.resources->files.back().data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDocument50MB)->Unit(benchmark::kMillisecond);

// Baseline: one memcpy of the whole document into a buffer that already exists.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const auto& bytes = big_document();
    std::vector<std::byte> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// Baseline: the least any reader must do, a fresh buffer per file and one copy into it.
void BM_CopyIntoFreshBuffers(benchmark::State& state)
{
    const auto& bytes = big_document();
    for (auto _ : state) {
        std::vector<std::vector<std::byte>> files;
        files.reserve(kFileCount);
        for (std::size_t i = 0; i < kFileCount; ++i) {
            const std::byte* from = bytes.data() + i * kFileSize;
            files.emplace_back(from, from + kFileSize);
        }
        benchmark::DoNotOptimize(files.back().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyIntoFreshBuffers)->Unit(benchmark::kMillisecond);

struct Owner {
    unsigned int last = 0;
    int changes = 0;
    void on_value(unsigned int v) { last = v; }
    void on_change() { ++changes; }
};

// A MediaParamT has its mirror; two bound callbacks make three controllers.
void BM_SetParamThreeControllers(benchmark::State& state)
{
    MediaParamT<unsigned int> param;
    Owner owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(param, &Owner::on_value);
    binder.bind(param, &Owner::on_change);
    unsigned int value = 0;
    for (auto _ : state) {
        param.set_value(++value);
        benchmark::DoNotOptimize(owner);
    }
}
BENCHMARK(BM_SetParamThreeControllers);

// The same parameter set to the value it has: no controller runs.
void BM_SetParamUnchanged(benchmark::State& state)
{
    MediaParamT<unsigned int> param(7);
    Owner owner;
    ParamBinder<Owner> binder(owner);
    binder.bind(param, &Owner::on_value);
    binder.bind(param, &Owner::on_change);
    for (auto _ : state) {
        param.set_value(7);
        benchmark::DoNotOptimize(owner);
    }
}
BENCHMARK(BM_SetParamUnchanged);

}  // namespace
