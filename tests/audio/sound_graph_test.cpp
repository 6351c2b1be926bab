// The sound graph on a fake sink: files end with a completion event, unplayable ones with an
// error event, switching files drops the old file's events, and levels map to playbin's volume.
#include "audio/sound_graph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>
#include <unistd.h>

#include "support/wav_bytes.h"

namespace audio {
namespace {

using namespace std::chrono_literals;

class SoundGraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("sound_graph_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        GraphOptions options;
        options.sink = "fakesink";
        options.sync = false;
        options.notify = [this] { ++notices_; };
        graph_ = SoundGraph::create(std::move(options));
        ASSERT_NE(graph_, nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path file(const std::string& name, std::span<const std::byte> bytes)
    {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The next event, waiting up to a few seconds (decoding on a fake sink takes milliseconds).
    std::int32_t next_event() { return graph_->fetch_event(5000ms); }

    std::filesystem::path dir_;
    std::atomic<int> notices_{0};
    std::unique_ptr<SoundGraph> graph_;
};

TEST_F(SoundGraphTest, AFileThatEndsPostsCompletionAndWakesTheMainLoop)
{
    EXPECT_EQ(graph_->fetch_event(), no_event);
    ASSERT_TRUE(graph_->play_file(file("a.wav", test::wav_bytes(100))));
    EXPECT_EQ(next_event(), event_complete);
    EXPECT_GE(notices_.load(), 1);
    EXPECT_EQ(graph_->fetch_event(), no_event);
    // The same file again: a loop of one file.
    ASSERT_TRUE(graph_->play_file(graph_->current_file()));
    EXPECT_EQ(next_event(), event_complete);
}

TEST_F(SoundGraphTest, BytesThatAreNoSoundEndInAnErrorEventThatSaysWhy)
{
    const std::string garbage(4000, 'x');
    const auto bad = file("bad", std::as_bytes(std::span(garbage)));
    (void)graph_->play_file(bad);
    EXPECT_EQ(next_event(), event_error_abort);
    EXPECT_FALSE(graph_->error_text().empty());
    // A missing file too; and the graph plays a good file afterwards.
    (void)graph_->play_file(dir_ / "missing.ogg");
    EXPECT_EQ(next_event(), event_error_abort);
    ASSERT_TRUE(graph_->play_file(file("good.wav", test::wav_bytes(50))));
    EXPECT_EQ(next_event(), event_complete);
}

TEST_F(SoundGraphTest, StartingAnotherFileDropsTheEventsOfTheFirst)
{
    ASSERT_TRUE(graph_->play_file(file("a.wav", test::wav_bytes(50))));
    std::this_thread::sleep_for(300ms);  // a has ended; its completion waits on the bus
    ASSERT_TRUE(graph_->play_file(file("b.wav", test::wav_bytes(50))));
    EXPECT_EQ(next_event(), event_complete);  // b's
    EXPECT_EQ(graph_->fetch_event(300ms), no_event);
}

TEST_F(SoundGraphTest, LevelsInHundredthsOfADecibelBecomeVolumeAndMute)
{
    struct Case {
        std::int32_t level;
        double volume;
        bool muted;
    };
    const Case cases[] = {{0, 1.0, false},     {-2000, 0.1, false}, {-4000, 0.01, false}, {-600, 0.501187, false},
                          {-10000, 0.0, true}, {-20000, 0.0, true}, {500, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        graph_->set_level(c.level);
        EXPECT_NEAR(graph_->linear_volume(), c.volume, 1e-5);
        EXPECT_EQ(graph_->muted(), c.muted);
    }
}

TEST(SoundGraph, ASinkThatCannotOpenFallsBackToSilenceThatKeepsTime)
{
    GraphOptions options;
    options.sink = "no-such-sink-element";
    auto graph = SoundGraph::create(std::move(options));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->sink_name(), "fakesink");
}

}  // namespace
}  // namespace audio
