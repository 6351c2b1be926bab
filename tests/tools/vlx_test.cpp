// The vlx and vistaloom programs end to end: render, pack, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/resources.h"
#include "scene/scene_document.h"

namespace {

struct Outcome {
    int status;
    std::string output;
};

Outcome run(const std::string& command)
{
    Outcome r{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) r.output += buffer;
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Vlx : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("vlx-e2e-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The GL driver of the headless device keeps a few allocations to the end.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(Vlx, EveryCommandExplainsItself)
{
    for (const char* command : {"compose", "dump", "render", "pack", "bench", "classes"}) {
        const Outcome r = run(std::string(VLX_PROGRAM) + " " + command + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.output.find("usage: vlx " + std::string(command)), std::string::npos) << r.output;
    }
    EXPECT_EQ(run(std::string(VLX_PROGRAM) + " frobnicate").status, 2);
    EXPECT_EQ(run(std::string(VLX_PROGRAM) + " render --size 10 --at 1 -o x.png").status, 2);
}

TEST_F(Vlx, ClassesListsEachRegisteredClassWithItsFields)
{
    const Outcome all = run(std::string(VLX_PROGRAM) + " classes");
    ASSERT_EQ(all.status, 0) << all.output;
    EXPECT_NE(all.output.find("DS_2D_Light (layer)"), std::string::npos) << all.output;
    const Outcome layer = run(std::string(VLX_PROGRAM) + " classes DS_2D_Light");
    EXPECT_NE(layer.output.find("zoom"), std::string::npos) << layer.output;
    EXPECT_NE(layer.output.find("0 to 4294967295"), std::string::npos) << layer.output;
    const Outcome unknown = run(std::string(VLX_PROGRAM) + " classes DS_Nothing");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("'DS_Nothing'"), std::string::npos) << unknown.output;
}

TEST_F(Vlx, RenderWritesTheEmbeddedScenesFrames)
{
    const Outcome r = run(std::string(VLX_PROGRAM) + " render --at 1,11 --size 64x36 -o " + (dir_ / "f.png").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "f-1s.png")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "f-11s.png"));
}

TEST_F(Vlx, ADocumentThatCannotBeLoadedEndsWithAMessage)
{
    std::ofstream(dir_ / "bad.vld", std::ios::binary) << "\xFF\xFE\xFF\x03V\0L\0X\0" << "rubbish";
    const Outcome r = run(std::string(VLX_PROGRAM) + " render " + (dir_ / "bad.vld").string() + " --at 1 --size 32x32 -o " + (dir_ / "x.png").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot load the document"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.png"));
    const Outcome pack = run(std::string(VLX_PROGRAM) + " pack " + (dir_ / "bad.vld").string() + " -o " + (dir_ / "saver").string() +
                         " --saver " + VISTALOOM_PROGRAM);
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.output.find("not a playable scene document"), std::string::npos) << pack.output;
}

TEST_F(Vlx, PackMakesASaverThatCarriesTheDocument)
{
    // A document of its own: the embedded one with its first slide only.
    const auto embedded = scene::embedded_document();
    std::ofstream(dir_ / "doc.vld", std::ios::binary).write(reinterpret_cast<const char*>(embedded.data()), static_cast<std::streamsize>(embedded.size()));
    const auto saver = dir_ / "saver";
    const Outcome r = run(std::string(VLX_PROGRAM) + " pack " + (dir_ / "doc.vld").string() + " -o " + saver.string() + " --saver " + VISTALOOM_PROGRAM);
    ASSERT_EQ(r.status, 0) << r.output;
    auto appended = platform::read_appended_archive(saver);
    ASSERT_TRUE(appended);
    auto archive = platform::ResourceArchive::parse(*appended);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->find("DDS", platform::embedded_document_id).size(), embedded.size());
    const Outcome version = run(saver.string() + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find("vistaloom"), std::string::npos);
}

}  // namespace
