// The vlx and vistaloom programs end to end: render, pack, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/image.h"
#include "media/image_decode.h"
#include "platform/file_io.h"
#include "platform/resources.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "support/module_picture_document.h"
#include "support/pe_writer.h"
#include "core/resource_ids.h"

namespace {

// `status` is the exit code, or -1 if the command could not be started or its shell did not exit
// normally. `output` holds what arrived on standard output and standard error, in the order it
// arrived.
struct Outcome {
    int status;
    std::string output;
};

Outcome run(const std::string& command)
{
    Outcome r{-1, {}};
    // popen hands the text to a shell, so callers may use `&&`, `;` and redirections. The added
    // 2>&1 belongs to the last command of a list: in "cd x && vlx ..." it covers vlx, not cd.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) r.output += buffer;
    // pclose waits for the shell and gives a wait status, not an exit code, so the code has to be
    // taken out with WEXITSTATUS.
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The peak resident memory of one run of `command` (through /bin/sh), in KiB.
long peak_kib(const std::string& command)
{
    // The child turns into the shell at once; if that fails it leaves with 127 through _exit,
    // which skips the parent's exit handlers and unflushed buffers. The parent then sees a
    // non-zero code and returns -1.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs do not count. The test for a
    // failed fork has to come first, because wait4 with -1 would wait for just any child. A run
    // that fails gives -1 and no figure.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // Linux counts ru_maxrss in KiB, so no conversion is needed.
    return usage.ru_maxrss;
}

// The arguments go to the shell unquoted. This lets a test add a redirection, but it also means
// that paths with spaces would be split.
std::string vlx(const std::string& args) { return std::string(VLX_PROGRAM) + " " + args; }

// Gives each test an empty folder for its files and sets the environment that the started programs
// inherit. As the tests of one process share the folder's name, TearDown must remove it before the
// next test begins; some tests count its entries or check that a file is absent.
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

    // Writes `bytes` as a file of the test's folder and returns its path.
    std::string file(const std::string& name, std::span<const std::byte> bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before a command gets its path. A file of the same name is replaced.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (dir_ / name).string();
    }
    // Gives the built-in scene a path of its own, for commands that take a document argument or
    // whose messages must name one.
    std::string embedded_copy() { return file("doc.vld", scene::embedded_document()); }

    std::filesystem::path dir_;
};

TEST_F(Vlx, EveryCommandExplainsItself)
{
    for (const char* command : {"compose", "dump", "render", "pack", "bench", "classes", "sheet", "video"}) {
        const Outcome r = run(std::string(VLX_PROGRAM) + " " + command + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.output.find("usage: vlx " + std::string(command)), std::string::npos) << r.output;
    }
    // Status 2 stands for a wrong command line, here an unknown command and a size without a
    // height. Failures met while working give 1, as the other tests check.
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
    // The upper limit is the largest unsigned 32-bit number, the same range the compose errors
    // state for fade_in.
    EXPECT_NE(layer.output.find("0 to 4294967295"), std::string::npos) << layer.output;
    const Outcome unknown = run(std::string(VLX_PROGRAM) + " classes DS_Nothing");
    // The command line itself is well formed here, so an unknown class gives 1 and not the 2 of a
    // usage error.
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("'DS_Nothing'"), std::string::npos) << unknown.output;
}

TEST_F(Vlx, RenderWritesTheEmbeddedScenesFrames)
{
    // With two times the -o name serves as a pattern: the time goes before the extension, so f.png
    // becomes f-1s.png and f-11s.png.
    const Outcome r = run(std::string(VLX_PROGRAM) + " render --at 1,11 --size 64x36 -o " + (dir_ / "f.png").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "f-1s.png")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "f-11s.png"));
}

TEST_F(Vlx, SheetShowsEverySlideLabelledInRows)
{
    const auto out = dir_ / "sheet.png";
    const Outcome r = run(vlx("sheet --size 64x36 --columns 5 -o " + out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::byte> bytes = platform::read_file(out);
    std::string error;
    const auto decoded = media::decode_image({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    // The checks below read through `decoded`, so a picture that does not decode has to end the
    // test here.
    ASSERT_TRUE(decoded) << error;
    // Fourteen slides in rows of five: three rows of a 64 x 36 frame over a 26-pixel label,
    // 8 pixels apart and around.
    ASSERT_EQ(decoded->info.width, 5u * 72 + 8);
    // A cell is 64 + 8 = 72 pixels wide and 36 + 26 + 8 = 70 high, with 8 more for the outer edge.
    // The sheet is therefore 5 x 72 + 8 = 368 by 3 x 70 + 8 = 218 pixels.
    ASSERT_EQ(decoded->info.height, 3u * 70 + 8);
    const std::vector<std::uint8_t> bgra = media::to_bgra(decoded->image.format, decoded->image.levels[0]);
    // Packs a pixel as 0xRRGGBB from its blue, green, red and alpha bytes, dropping alpha. The
    // index takes the rows to follow each other without padding, and x and y are not checked
    // against the size.
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &bgra[(y * decoded->info.width + x) * 4];
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    };
    // The first label holds light text on its dark band; an empty cell is the background.
    int light = 0;
    // The label of the first cell starts below its frame, at row 8 + 36 = 44, and is 26 rows high.
    // Masking with 0xFF leaves the blue part, which is enough to tell light text from the dark
    // band.
    for (std::uint32_t y = 8 + 36; y < 8 + 36 + 26; ++y)
        for (std::uint32_t x = 8; x < 8 + 64; ++x) light += (pixel(x, y) & 0xFF) > 0xA0 ? 1 : 0;
    EXPECT_GT(light, 10) << "the slide's name";
    // Fourteen slides leave the fifth cell of the third row empty. The point tested lies in it, at
    // x = 8 + 288 + 30 = 326 and y = 8 + 140 + 10 = 158.
    EXPECT_EQ(pixel(8 + 4 * 72 + 30, 8 + 2 * 70 + 10), 0x1C1C1Cu) << "no fifteenth slide";
    // Different slides, different frames.
    EXPECT_NE(pixel(8 + 32, 8 + 18), pixel(8 + 3 * 72 + 32, 8 + 18));
}

TEST_F(Vlx, VideoIsAWebmWithTheDocumentsSound)
{
    // The view is given its length explicitly, so the search goes on past the zero bytes of a
    // binary file.
    const auto contains = [](const std::vector<std::byte>& bytes, std::string_view what) {
        const auto* text = reinterpret_cast<const char*>(bytes.data());
        return std::string_view(text, bytes.size()).find(what) != std::string_view::npos;
    };
    const auto stretch = dir_ / "stretch.webm";
    Outcome r = run(vlx("video --from 2 --to 3 --size 64x36 --fps 10 -o " + stretch.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::byte> video = platform::read_file(stretch);
    // The first byte is read next, so a file that is too short must stop the test before the
    // access.
    ASSERT_GE(video.size(), 4u);
    EXPECT_EQ(std::to_integer<int>(video[0]), 0x1A) << "an EBML header";
    // WebM stores its document type and codec names as plain text in its headers, so a search for
    // the text tells which tracks were written without parsing the container.
    EXPECT_TRUE(contains(video, "webm"));
    EXPECT_TRUE(contains(video, "V_VP8"));
    EXPECT_TRUE(contains(video, "A_VORBIS")) << "the built-in scene's rain";

    const auto tour = dir_ / "tour.webm";
    r = run(vlx("video --seconds-per-slide 1 --size 32x18 --fps 2 -o " + tour.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(platform::read_file(tour), "V_VP8"));
    // Both of these are mistakes in the options, found from the command line, so the status is 2
    // and not 1.
    EXPECT_EQ(run(vlx("video --from 1 -o " + tour.string())).status, 2) << "--from without --to";
    EXPECT_EQ(run(vlx("video --size 33x18 -o " + tour.string())).status, 2) << "VP8 wants even sizes";
}

TEST_F(Vlx, ADocumentThatCannotBeLoadedEndsWithAMessage)
{
    std::ofstream(dir_ / "bad.vld", std::ios::binary) << "\xFF\xFE\xFF\x03V\0L\0X\0"
                                                      << "rubbish";
    const Outcome r =
        run(std::string(VLX_PROGRAM) + " render " + (dir_ / "bad.vld").string() + " --at 1 --size 32x32 -o " + (dir_ / "x.png").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot load the document '" + (dir_ / "bad.vld").string() + "'"), std::string::npos) << r.output;
    // A failed load must not leave an output file that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.png"));
    // pack does not play the document but checks it all the same, so a bad one is refused when the
    // saver is made and not when it first runs.
    const Outcome pack = run(std::string(VLX_PROGRAM) + " pack " + (dir_ / "bad.vld").string() + " -o " + (dir_ / "saver").string() +
                             " --saver " + VISTALOOM_PROGRAM);
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.output.find("not a playable scene document"), std::string::npos) << pack.output;
}

TEST_F(Vlx, PackMakesASaverThatCarriesTheDocument)
{
    // A document of its own: the embedded one with its first slide only.
    const auto embedded = scene::embedded_document();
    std::ofstream(dir_ / "doc.vld", std::ios::binary)
        .write(reinterpret_cast<const char*>(embedded.data()), static_cast<std::streamsize>(embedded.size()));
    const auto saver = dir_ / "saver";
    const Outcome r =
        run(std::string(VLX_PROGRAM) + " pack " + (dir_ / "doc.vld").string() + " -o " + saver.string() + " --saver " + VISTALOOM_PROGRAM);
    ASSERT_EQ(r.status, 0) << r.output;
    // The archive is read back from the end of the finished saver, so this checks the file on disk
    // and not what pack reports. Each step is asserted because the next one reads through its
    // result.
    auto appended = platform::read_appended_archive(saver);
    ASSERT_TRUE(appended);
    auto archive = platform::ResourceArchive::parse(*appended);
    ASSERT_TRUE(archive);
    // doc.vld received the embedded document's bytes unchanged, so the entry must have exactly
    // that size.
    EXPECT_EQ(archive->find("DDS", core::resource_ids::embedded_document).size(), embedded.size());
    // Running the result shows that it is still an executable program with the archive behind it,
    // and that its file mode allows it to start.
    const Outcome version = run(saver.string() + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find("vistaloom"), std::string::npos);
}

TEST_F(Vlx, DocumentsThatAreNotRegularFilesOrTooBigAreRefusedByName)
{
    std::filesystem::create_directories(dir_ / "folder");
    const std::string folder = (dir_ / "folder").string();
    // Pairs of arguments and a part of the message they must give. /dev/zero never ends, so the
    // commands have to look at the kind of file before they read; reading until the end would not
    // return.
    const std::pair<std::string, std::string> cases[] = {
        {"dump /dev/zero", "vlx dump: cannot read '/dev/zero': it is a character device, not a regular file"},
        {"render /dev/zero --at 1 --size 8x8 -o " + (dir_ / "z.png").string(), "cannot read '/dev/zero'"},
        {"pack /dev/zero -o " + (dir_ / "z").string() + " --saver " + VISTALOOM_PROGRAM, "cannot read '/dev/zero'"},
        {"dump " + folder, "vlx dump: cannot read '" + folder + "': it is a directory"},
        {"compose " + folder + " -o " + (dir_ / "x.vld").string(), "cannot read '" + folder + "': it is a directory"},
        {"dump " + (dir_ / "missing.vld").string(), "cannot read '" + (dir_ / "missing.vld").string() + "': No such file"},
    };
    for (const auto& [args, says] : cases) {
        const Outcome r = run(vlx(args));
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.output.find(says), std::string::npos) << args << "\n" << r.output;
    }
    // 1u << 30 is 1073741824 bytes, or 1 GiB. If the constant changes, this fails as a reminder
    // that the written limit has to change with it.
    EXPECT_EQ(platform::max_document_bytes, 1u << 30) << "the limit the help and the docs state";
}

TEST_F(Vlx, AFileOfZerosIsNoDocumentAndAnEmptySlideShowIsWarnedAbout)
{
    const std::string zeros = file("zeros.vld", std::vector<std::byte>(65536));
    // dump, render and pack must refuse the same file for the same reason, so that no command
    // accepts a document another one rejects.
    for (const std::string& args : {"dump " + zeros, "render " + zeros + " --at 1 --size 8x8 -o " + (dir_ / "z.png").string(),
                                    "pack " + zeros + " -o " + (dir_ / "z").string() + " --saver " + VISTALOOM_PROGRAM}) {
        const Outcome r = run(vlx(args));
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.output.find("the document holds no slide show"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "z.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "z"));

    // A slide show without slides is a valid document, unlike the zeros, which hold no slide show.
    // So compose and dump succeed with status 0, and the warning is what tells the user.
    std::ofstream(dir_ / "empty.json") << R"({"slides": []})";
    const Outcome composed = run(vlx("compose " + (dir_ / "empty.json").string() + " -o " + (dir_ / "empty.vld").string()));
    EXPECT_EQ(composed.status, 0) << composed.output;
    EXPECT_NE(composed.output.find("warning: '" + (dir_ / "empty.vld").string() + "' holds a slide show without slides"), std::string::npos)
        << composed.output;
    const Outcome dumped = run(vlx("dump " + (dir_ / "empty.vld").string()));
    EXPECT_EQ(dumped.status, 0);
    EXPECT_NE(dumped.output.find("warning: '" + (dir_ / "empty.vld").string() + "' holds a slide show without slides"), std::string::npos)
        << dumped.output;
}

TEST_F(Vlx, FailedWritesAreFailuresThatNameTheOutput)
{
    // The document lies in the folder where the outputs go, so one case can name it as its own
    // output. It also counts as one of the four entries expected at the end.
    const std::string doc = embedded_copy();
    ::mkfifo((dir_ / "fifo").c_str(), 0600);
    std::filesystem::create_directories(dir_ / "folder");
    // Files may not grow past 4 KiB here, as on a disk that is full; SIGXFSZ is ignored so the
    // write fails instead of ending the program.
    const std::string full = "trap '' XFSZ; ulimit -f 8; ";
    const std::string png = (dir_ / "f.png").string();
    // The shell counts `ulimit -f` in blocks of 512 bytes, so 8 gives 4096; the limit ends with
    // the shell of that one case. The braces in the dump case keep the redirections apart: dump's
    // standard output goes to /dev/full, while the 2>&1 that run adds applies to the group and
    // brings the message back through the pipe. Without them the message would go to /dev/full
    // too.
    const std::pair<std::string, std::string> cases[] = {
        {vlx("render " + doc + " --at 0 --size 64x64 -o /dev/full"), "will not write '/dev/full': it is a character device"},
        {full + vlx("render " + doc + " --at 5 --size 256x256 -o " + png), "cannot write '" + png + "': File too large"},
        {full + vlx("dump " + doc + " -o " + (dir_ / "dump").string()), "cannot write '" + (dir_ / "dump").string()},
        {vlx("dump " + doc + " -o " + doc), "cannot write into '" + doc + "': it is not a folder"},
        {"{ " + vlx("dump " + doc + " > /dev/full; }"), "vlx dump: cannot write to the standard output: No space left"},
        {vlx("pack " + doc + " -o " + (dir_ / "fifo").string() + " --saver " + VISTALOOM_PROGRAM), "it is a FIFO"},
        {vlx("pack " + doc + " -o " + (dir_ / "folder").string() + " --saver " + VISTALOOM_PROGRAM), "it is a directory"},
        {vlx("compose /dev/null -o " + (dir_ / "x.vld").string()), "cannot read '/dev/null'"},
    };
    for (const auto& [command, says] : cases) {
        const Outcome r = run(command);
        EXPECT_EQ(r.status, 1) << command << "\n" << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << command << "\n" << r.output;
        // The input is readable in these cases, so a message that says it cannot be read would
        // send the user to the wrong file.
        EXPECT_EQ(r.output.find("cannot read '" + doc), std::string::npos) << "blames the input: " << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(png)) << "no partial picture left";
    // An output that is not a regular file must be refused and left as it is; writing a temporary
    // file and renaming it over the FIFO or device would have replaced it.
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    // Counts the direct entries of the folder, not those inside the dump folder. A temporary file
    // left by any of the failed writes would raise the number above 4.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 4)
        << "doc.vld, fifo, folder and the dump folder; no temporary files";
}

TEST_F(Vlx, LateFramesPlayQuicklyInFlatMemory)
{
    const std::string doc = embedded_copy();
    const std::string out = (dir_ / "late.png").string();
    // Both times lie past the first round of slides, so both have made every slide's effects
    // and targets; what differs is only how long they played.
    // Under the address sanitizer freed memory waits in its quarantine and would read as growth.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=0", 1);
    // Each render is a process of its own, so the two peaks are independent and the order of the
    // runs does not affect them. Both write the same output file, which is not looked at.
    const long early = peak_kib(vlx("render " + doc + " --at 180 --size 320x180 -o " + out));
    const long late = peak_kib(vlx("render " + doc + " --at 400 --size 320x180 -o " + out));
    // peak_kib gives -1 for a failed run. A late value of -1 would make the difference negative
    // and pass the last check, so both have to be ruled out first.
    ASSERT_GT(early, 0);
    ASSERT_GT(late, 0);
    // (A round of the default scene's slides takes under three minutes.)
    // The 220 seconds between are 6600 steps: growing by even 5 KiB a step would show as 32 MiB.
    // The picture worker runs below the drawing's priority, so a render on a machine busy with
    // other work outruns it, and the peak then comes once, in the second round, up to 18 MiB
    // higher (338, 354 and 356 MiB at 180, 400 and 620 seconds with both cores taken), not more.
    EXPECT_LT(late - early, 32 * 1024) << "early " << early << " KiB, late " << late << " KiB";
}

TEST_F(Vlx, PicturesThePlayerCannotShowAreNamed)
{
    // compose refuses them (see the scene description tests); a document made another way
    // plays, and says which picture it could not show and why, without VISTALOOM_VERBOSE.
    DS_SlideShow_Light show;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    // The key, name and stamp together, has to match the one given to add_image_entry below.
    // Otherwise the picture would be missing and not undecodable, which is a different case.
    slide->layer->background_picture.store_without_notify(params::FileKey{u"text.png", 1});
    show.slides().push_back(slide);
    DS_DocResManager resources;
    document::FileRecord record;
    record.file_name = u"text.png";
    const std::string_view text = "a text file renamed";
    // Copies the 19 characters without a terminating zero, as file contents have none.
    record.data.assign(reinterpret_cast<const std::byte*>(text.data()), reinterpret_cast<const std::byte*>(text.data() + text.size()));
    resources.add_image_entry(params::FileKey{u"text.png", 1}, {record});
    const std::string doc = file("bad-picture.vld", scene::save_scene_document(show, resources));
    ::unsetenv("VISTALOOM_VERBOSE");
    const Outcome r = run(vlx("render " + doc + " --at 0 --size 16x16 -o " + (dir_ / "b.png").string()));
    // A picture that cannot be shown does not stop the render: the frame is still made and the
    // message is a notice, not an error.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("vlx: picture 'text.png' is not shown: "), std::string::npos) << r.output;
}

TEST_F(Vlx, TheReadmePackExampleWorksInTheBuildTree)
{
    // `vlx pack scene.vld -o my-saver`, with no --saver: the saver is found beside vlx or, in a
    // build tree, in apps/vistaloom/.
    const Outcome r = run("cd " + dir_.string() + " && " + vlx("pack " + embedded_copy() + " -o my-saver"));
    // The `cd` happens in the shell that run starts, so the relative name my-saver lands in the
    // test's folder while the test process stays where it is. This needs VLX_PROGRAM to be an
    // absolute path.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "my-saver"));
}

TEST_F(Vlx, ASaverPlaysTakenApartAndRepackedTheSameWithoutIt)
{
    // The layer's picture is only in the saver's resources (id 501: none of ours).
    const auto picture = platform::program_resources().find(platform::resource_types::dds, 71);
    // Builds a small Windows program with two resources: a document whose layer refers to picture
    // 501, and that picture. The document alone does not hold it.
    const std::string saver =
        file("Clock.scr", test_support::PeWriter()
                              .add("DDS", core::resource_ids::embedded_document, test_support::module_picture_document(501))
                              .add("DDS", 501, picture)
                              .finish()
                              .bytes);
    // Renders one frame and returns the PNG file's bytes. Time and size are the same for each
    // call, so equal pictures give equal strings and can be compared directly. A failed render is
    // recorded, but the caller goes on.
    auto frame = [&](const std::string& doc, const std::string& name) {
        const Outcome r = run(vlx("render " + doc + " --at 2 --size 32x32 -o " + (dir_ / name).string()));
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string played = frame(saver, "saver.png");
    // The document without its saver must look different. If it did not, the comparisons below
    // would pass even with the picture lost.
    EXPECT_NE(played, frame(file("bare.vld", test_support::module_picture_document(501)), "bare.png")) << "the saver's picture shows";

    // dump writes the parts and a scene.json into the folder, and compose builds a document from
    // that scene.json again, so the picture has to survive as a file in between.
    const Outcome dump = run(vlx("dump " + saver + " -o " + (dir_ / "taken").string()));
    ASSERT_EQ(dump.status, 0) << dump.output;
    const Outcome compose = run(vlx("compose " + (dir_ / "taken" / "scene.json").string() + " -o " + (dir_ / "own.vld").string()));
    ASSERT_EQ(compose.status, 0) << compose.output;
    // With the saver gone, the composed document cannot find the picture there, so an equal frame
    // means that it carries its own.
    std::filesystem::remove(saver);
    EXPECT_EQ(frame((dir_ / "own.vld").string(), "own.png"), played) << "the composed document needs no saver";

    // pack reads the saver, which was removed above, so the same file is written again under the
    // same name.
    file("Clock.scr", test_support::PeWriter()
                          .add("DDS", core::resource_ids::embedded_document, test_support::module_picture_document(501))
                          .add("DDS", 501, picture)
                          .finish()
                          .bytes);
    const Outcome pack = run(vlx("pack " + saver + " -o " + (dir_ / "linux-saver").string() + " --saver " + VISTALOOM_PROGRAM));
    ASSERT_EQ(pack.status, 0) << pack.output;
    const auto archive = platform::read_appended_archive(dir_ / "linux-saver");
    ASSERT_TRUE(archive);
    const auto packed = platform::ResourceArchive::parse(*archive);
    ASSERT_TRUE(packed);
    // The document is taken out of the archive and played as a file of its own. This shows that
    // the picture went into the document, not just into the archive next to it.
    const auto document = packed->find(platform::resource_types::dds, core::resource_ids::embedded_document);
    EXPECT_EQ(frame(file("packed.vld", document), "packed.png"), played) << "the packed document carries the saver's picture";
}

TEST_F(Vlx, HostileSaverFilesEndWithAMessageNamingThem)
{
    auto cut = test_support::PeWriter().add("DDS", core::resource_ids::embedded_document, scene::embedded_document()).finish().bytes;
    // 0x1F0 is 496 bytes. The start is kept, so the file is still taken for a Windows program, but
    // what follows is gone and the reader must notice that before it goes there.
    cut.resize(0x1F0);
    const std::string bad = file("cut.scr", cut);
    for (const std::string& args : {"dump " + bad, "render " + bad + " --at 1 --size 8x8 -o " + (dir_ / "x.png").string()}) {
        const Outcome r = run(vlx(args));
        EXPECT_EQ(r.status, 1) << args;
        // The path is expected in quotes right before the reason, so a saver that cannot be read
        // is named by both commands in the same way.
        EXPECT_NE(r.output.find("'" + bad + "' is a damaged Windows program"), std::string::npos) << r.output;
    }
}

}  // namespace
