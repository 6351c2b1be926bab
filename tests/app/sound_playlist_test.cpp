// The sound playlist on a fake sink: extraction into the private folder under our own names,
// order and loop, each scene's own position, unplayable files skipped, silence when none plays,
// the volume read before each file, and the folder gone afterwards.
#include "app/sound_playlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/sound_graph.h"
#include "scene/ds_audio_file.h"
#include "support/wav_bytes.h"

namespace app {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<DS_AudioFile> sound(std::u16string name, std::u16string path, std::vector<std::byte> bytes)
{
    auto file = std::make_shared<DS_AudioFile>();
    file->name = std::move(name);
    file->path = std::move(path);
    file->contents = std::move(bytes);
    return file;
}

// Bytes that no decoder accepts as sound. The span only views the local string, so the bytes are
// copied into the returned vector before the string goes away.
std::vector<std::byte> garbage()
{
    const std::string text(3000, '#');
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// Fixture in which the test plays the main loop: play_next() starts a list, and each pump() takes
// one event from the graph and lets the playlist react to it.
class Playlist : public testing::Test {
protected:
    void SetUp() override
    {
        runtime_ = std::filesystem::temp_directory_path() / ("playlist_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(runtime_);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        audio::GraphOptions options;
        options.sink = "fakesink";
        // Without syncing, playback does not keep to real time, so a file ends almost at once.
        options.sync = false;
        graph_ = audio::SoundGraph::create(std::move(options));
        ASSERT_NE(graph_, nullptr);
        // Reads settings_ at the time of each call, so a test can change it between two files, and
        // counts the calls.
        playlist_.emplace(graph_.get(), [this] {
            ++settings_reads_;
            return settings_;
        });
    }
    void TearDown() override
    {
        // The playlist holds a plain pointer to the graph and owns a folder inside runtime_, so it
        // must go before both.
        playlist_.reset();
        std::filesystem::remove_all(runtime_);
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Waits for the graph's next event and hands it to the playlist, as the main loop does.
    std::int32_t pump(SoundTracks& list)
    {
        // A timeout after five seconds is returned as no_event and never reaches the playlist. The
        // list passed in must be the one now playing, as the playlist advances that list.
        const std::int32_t code = graph_->fetch_event(5000ms);
        if (code != audio::no_event) playlist_->handle_event(code, list);
        return code;
    }
    std::string playing() const { return graph_->current_file().filename().string(); }

    std::filesystem::path runtime_;
    std::unique_ptr<audio::SoundGraph> graph_;
    std::optional<SoundPlaylist> playlist_;
    SoundSettings settings_;
    int settings_reads_ = 0;
};

// The names and paths in the document are hostile or foreign on purpose: used as file names, they
// would lead out of the folder. Names on disk come only from the prefix and the index.
TEST_F(Playlist, ExtractsUnderOurOwnNamesIntoAPrivateFolderAndDropsTheBytes)
{
    std::vector<std::shared_ptr<DS_AudioFile>> files = {
        sound(u"../../evil", u"/etc/passwd", test::wav_bytes(40)),
        sound(u"", u"C:\\music\\b.wav", test::wav_bytes(40)),
        sound(u"Nothing", u"C:\\music\\none.wav", {}),
    };
    const SoundTracks list = playlist_->extract(files, "scene3");
    // A sound without bytes still gets its track, so track indexes stay equal to the indexes in
    // the document.
    ASSERT_EQ(list.tracks.size(), 3u);
    ASSERT_NE(playlist_->folder(), nullptr);
    const std::filesystem::path folder = playlist_->folder()->path();
    EXPECT_EQ(folder.parent_path(), runtime_);
    EXPECT_EQ(list.tracks[0].file, folder / "scene3-sound0");
    EXPECT_EQ(list.tracks[1].file, folder / "scene3-sound1");
    EXPECT_TRUE(list.tracks[2].file.empty());      // nothing embedded: nothing to play
    EXPECT_EQ(list.tracks[0].name, "../../evil");  // for messages only
    EXPECT_EQ(list.tracks[1].name, "#1");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(list.tracks[0].file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Measured against freshly made bytes, because extraction has emptied the original contents.
    EXPECT_EQ(info.st_size, static_cast<off_t>(test::wav_bytes(40).size()));
    EXPECT_TRUE(files[0]->contents.empty());
    EXPECT_EQ(files[0]->path, u"/etc/passwd");  // the document is not rewritten

    playlist_.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(Playlist, PlaysInOrderThenLoopsAndEachSceneKeepsItsPosition)
{
    std::vector<std::shared_ptr<DS_AudioFile>> files = {sound(u"A", u"a", test::wav_bytes(40)), sound(u"B", u"b", test::wav_bytes(40))};
    SoundTracks first = playlist_->extract(files, "scene0");
    // The list is built anew because the first extract() took the bytes out of these objects;
    // extracting them again would give tracks with nothing to play.
    files = {sound(u"A", u"a", test::wav_bytes(40)), sound(u"B", u"b", test::wav_bytes(40))};
    SoundTracks second = playlist_->extract(files, "scene1");

    playlist_->play_next(first);
    EXPECT_EQ(playing(), "scene0-sound0");
    EXPECT_EQ(pump(first), audio::event_complete);
    EXPECT_EQ(playing(), "scene0-sound1");
    EXPECT_EQ(pump(first), audio::event_complete);
    EXPECT_EQ(playing(), "scene0-sound0");
    // The position is that of the track to play next: the list has wrapped round and sound0 is
    // playing, so it is 1.
    EXPECT_EQ(first.position, 1u);
    // The other scene starts at its own beginning and replaces what played.
    playlist_->play_next(second);
    EXPECT_EQ(playing(), "scene1-sound0");
    EXPECT_EQ(first.position, 1u);
    EXPECT_EQ(second.position, 1u);
}

// An error event moves the list on just as a completion does. A bad file is not struck off; it is
// tried again on each pass for as long as something else plays.
TEST_F(Playlist, AFileThatCannotPlayIsSkippedAndOnlyBadFilesGiveSilence)
{
    std::vector<std::shared_ptr<DS_AudioFile>> files = {sound(u"Bad", u"x", garbage()), sound(u"Good", u"y", test::wav_bytes(40))};
    SoundTracks list = playlist_->extract(files, "scene0");
    playlist_->play_next(list);
    EXPECT_EQ(pump(list), audio::event_error_abort);
    EXPECT_EQ(playing(), "scene0-sound1");
    EXPECT_EQ(pump(list), audio::event_complete);
    EXPECT_EQ(playing(), "scene0-sound0");  // the loop tries the bad one again, and goes on
    EXPECT_EQ(pump(list), audio::event_error_abort);
    EXPECT_EQ(playing(), "scene0-sound1");

    files = {sound(u"Bad", u"x", garbage()), sound(u"Empty", u"z", {}), sound(u"Bad too", u"w", garbage())};
    SoundTracks bad = playlist_->extract(files, "scene1");
    // Traced: sound0 fails, sound1 has no file and raises no event, sound2 fails. After a full
    // pass without a playable track the playlist stops, so exactly two errors arrive.
    playlist_->play_next(bad);
    EXPECT_EQ(pump(bad), audio::event_error_abort);
    EXPECT_EQ(pump(bad), audio::event_error_abort);
    EXPECT_EQ(graph_->fetch_event(500ms), audio::no_event);  // given up: silence, no busy loop
}

TEST_F(Playlist, TheVolumeIsReadAgainBeforeEachFile)
{
    std::vector<std::shared_ptr<DS_AudioFile>> files = {sound(u"A", u"a", test::wav_bytes(40))};
    SoundTracks list = playlist_->extract(files, "scene0");
    settings_ = {50, false};
    playlist_->play_next(list);
    EXPECT_NEAR(graph_->linear_volume(), 0.1, 1e-6);  // -2000 hundredths of a decibel
    // Changing the settings does not touch the file already playing; the mute takes effect when
    // the next one starts.
    settings_ = {50, true};
    EXPECT_EQ(pump(list), audio::event_complete);
    EXPECT_TRUE(graph_->muted());
    // One read for play_next() and one for the file that the completion event started.
    EXPECT_EQ(settings_reads_, 2);
}

// With no graph, extraction leaves the document's bytes where they are and creates no folder, and
// the empty list it returns can still be handed to play_next().
TEST(PlaylistWithoutGraph, WritesAndPlaysNothing)
{
    SoundPlaylist playlist(nullptr, {});
    std::vector<std::shared_ptr<DS_AudioFile>> files = {sound(u"A", u"a", test::wav_bytes(40))};
    SoundTracks list = playlist.extract(files, "scene0");
    playlist.play_next(list);
    EXPECT_TRUE(list.tracks.empty());
    EXPECT_EQ(playlist.folder(), nullptr);
    EXPECT_FALSE(files[0]->contents.empty());
}

}  // namespace
}  // namespace app
