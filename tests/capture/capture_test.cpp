/*
 * Tests of the capture tool run as a separate process through the harness. They check the PNG
 * frames it draws, the frame-time formula, contact sheet geometry, the WAV and MP4 it writes, its
 * help text, and its exit statuses and one-line error messages. Much of the file checks that
 * refused, failed or interrupted runs leave no partial or wrongly named files behind. with_music
 * and the soundtrack helpers let runs work without the built soundtrack, and read_wav walks RIFF
 * chunks to compare the audio length with libopenmpt's duration of the same module.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture_harness.h"

namespace fs = std::filesystem;

// Adds the soundtrack option so runs that draw or encode also work before the build has composed
// music.xm.
static std::vector<std::string> with_music(std::vector<std::string> args) {
    args.push_back("--music");
    args.push_back(test_soundtrack());
    return args;
}

// Six zero-padded digits cover 0 to 200000, so sorted names follow time order; for example, 21033
// gives frame_021033.png.
static std::string frame_name(int ms) {
    char name[32];
    snprintf(name, sizeof name, "frame_%06d.png", ms);
    return name;
}

TEST(Capture, FrameAtZeroIsThePlainBackgroundEverywhere) {
    ScratchDir dir;
    // With the display variable gone too: the capture chooses the offscreen driver itself.
    ProgramResult r = run_capture(with_music({"--frames", "0", "--out", dir.path}),
                                  {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("drew 1 frame, 0 GL errors"), std::string::npos) << r.out;
    PngImage image;
    ASSERT_TRUE(read_png(dir.file("frame_000000.png"), &image));
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    ASSERT_EQ(image.channels, 3);
    // Counts pixels that differ from the background colour, stepping three bytes per pixel as
    // asserted above.
    size_t off = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 3)
        if (image.pixels[i] != 190 || image.pixels[i + 1] != 196 || image.pixels[i + 2] != 204)
            ++off;
    EXPECT_EQ(off, 0u) << "pixels that are not the background";
}

TEST(Capture, SameFramesGiveByteIdenticalPngs) {
    // One frame in every scene and in overlaps, at a small size to keep the run short.
    std::vector<int> times = {0,      21000,  45000,  59500,  65000,  90000, 110000,
                              130000, 150000, 170000, 179000, 195000, 200000};
    // Joins the times with commas and no leading comma, giving "0,21000,45000,...".
    std::string list;
    for (int t : times)
        list += (list.empty() ? "" : ",") + std::to_string(t);
    ScratchDir a, b;
    // Two identical runs into separate directories; any nondeterminism in drawing or encoding
    // shows up as differing bytes.
    for (const ScratchDir* dir : {&a, &b}) {
        ProgramResult r =
            run_capture(with_music({"--frames", list, "--size", "320x180", "--out", dir->path}));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Exactly one file per listed time, and nothing else.
    ASSERT_EQ(list_dir(a.path).size(), times.size());
    for (int t : times) {
        std::vector<uint8_t> first = read_file(a.file(frame_name(t)));
        // An empty read means the frame file is missing.
        ASSERT_FALSE(first.empty()) << t;
        EXPECT_TRUE(first == read_file(b.file(frame_name(t)))) << "frame " << t << " differs";
    }
}

// Frame k is drawn at from plus k*1000/fps, truncated. At 30 fps: k=1 gives 33.33, drawn at 21033;
// k=3 gives 21100; k=6 gives 21200, which equals --to. That makes seven frames, both ends
// included.
TEST(Capture, RangeDrawsFrameKAtFromPlusTruncatedKTimesThousandOverFps) {
    ScratchDir dir;
    ProgramResult r = run_capture(with_music(
        {"--from", "21000", "--to", "21200", "--fps", "30", "--size", "64x36", "--out", dir.path}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected;
    for (int t : {21000, 21033, 21066, 21100, 21133, 21166, 21200})
        expected.push_back(frame_name(t));
    EXPECT_EQ(list_dir(dir.path), expected);
    EXPECT_NE(r.out.find("drew 7 frames"), std::string::npos) << r.out;

    // The same formula at other rates, from the planned run alone.
    r = run_capture({"--from", "1000", "--to", "2000", "--fps", "7", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1000\n1142\n1285\n1428\n1571\n1714\n1857\n2000\n");
    // At 1000 fps the step is exactly 1 ms, up to the timeline's end at 200000.
    r = run_capture({"--from", "199998", "--to", "200000", "--fps", "1000", "--dry-run"});
    EXPECT_EQ(r.out, "199998\n199999\n200000\n");
}

TEST(Capture, ListedFramesAreDrawnInAscendingOrderOnce) {
    // The repeated 1000 is drawn only once.
    ProgramResult r = run_capture({"--frames", "3000,1000,2000,1000", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1000\n2000\n3000\n");

    // Out of order on the command line is the same run as in order: same pictures, even where
    // a scene draws from the random sequence while drawing.
    ScratchDir sorted, shuffled;
    ASSERT_EQ(run_capture(with_music({"--frames", "60000,61000,62000", "--size", "160x90", "--out",
                                      sorted.path}))
                  .status,
              0);
    ASSERT_EQ(run_capture(with_music({"--frames", "62000,60000,61000", "--size", "160x90", "--out",
                                      shuffled.path}))
                  .status,
              0);
    // Each time must give byte-identical PNGs from the sorted and shuffled runs.
    for (int t : {60000, 61000, 62000})
        EXPECT_TRUE(read_file(sorted.file(frame_name(t))) ==
                    read_file(shuffled.file(frame_name(t))))
            << t;
}

// The thumbnail width stays 256 whatever --size is, with the height following the aspect ratio:
// 160x90 gives 144. The default of 200000/5000 steps plus one gives 41 thumbnails. Rows of 8 give
// 6 rows, so the sheet is 2084 by 1000.
TEST(Capture, ContactSheetGrid) {
    ScratchDir dir;
    // The default: every 5 s over the whole timeline, 41 thumbnails in rows of 8.
    ProgramResult r = run_capture(
        with_music({"--contact-sheet", dir.file("sheet.png"), "--size", "160x90", "--quiet"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("drew 41 frames"), std::string::npos) << r.out;
    PngImage sheet;
    ASSERT_TRUE(read_png(dir.file("sheet.png"), &sheet));
    // Cells of 256 x 144 thumbnails with an 18-pixel label, 4 pixels apart.
    EXPECT_EQ(sheet.width, 8 * (256 + 4) + 4);
    EXPECT_EQ(sheet.height, 6 * (144 + 18 + 4) + 4);

    // Every 50000 ms gives 0, 50000, 100000, 150000 and 200000: five thumbnails in one row, 1304
    // by 170.
    r = run_capture(with_music(
        {"--contact-sheet", dir.file("five.png"), "--every", "50000", "--size", "320x180"}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_png(dir.file("five.png"), &sheet));
    EXPECT_EQ(sheet.width, 5 * (256 + 4) + 4);
    EXPECT_EQ(sheet.height, 144 + 18 + 4 + 4);
    // The first thumbnail is frame 0, the background; its label strip carries light text.
    auto pixel = [&](int x, int y) { return &sheet.pixels[((size_t)y * sheet.width + x) * 3]; };
    // The centre of the first thumbnail sits at the 4-pixel margin plus half of 256x144.
    EXPECT_EQ(pixel(4 + 128, 4 + 72)[0], 190);
    EXPECT_EQ(pixel(4 + 128, 4 + 72)[2], 204);
    // Counts bright pixels (red above 200) in the 18-row strip under the first thumbnail; more
    // than 20 means label text was drawn there.
    int light = 0;
    for (int y = 4 + 144; y < 4 + 144 + 18; ++y)
        for (int x = 4; x < 4 + 256; ++x)
            light += pixel(x, y)[0] > 200;
    EXPECT_GT(light, 20) << "no label under the first thumbnail";

    // A range run: one thumbnail per --every from its start.
    r = run_capture(with_music({"--from", "0", "--to", "3000", "--fps", "10", "--every", "1000",
                                "--contact-sheet", dir.file("range.png"), "--size", "64x36"}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_png(dir.file("range.png"), &sheet));
    EXPECT_EQ(sheet.width, 4 * (256 + 4) + 4);
    // The directory holds sheet.png, five.png and range.png only.
    EXPECT_EQ(list_dir(dir.path).size(), 3u) << "no partial file may stay behind";
}

// Fields read from the fmt and data chunks, plus the whole file size; all stay zero when the file
// is not RIFF/WAVE.
struct WavInfo {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, data_bytes = 0;
    size_t file_bytes = 0;
};

// Chunks start at offset 12. Each has a 4-byte id and a little-endian 4-byte size, and the next
// chunk starts 8 + size bytes later. In fmt, the format is at +8, channels at +10, the rate at +12
// and bits at +22. The walk stops at data, which must end exactly at the end of the file.
static WavInfo read_wav(const std::string& path) {
    std::vector<uint8_t> b = read_file(path);
    WavInfo w;
    w.file_bytes = b.size();
    auto u16 = [&](size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return (uint32_t)(u16(at) | u16(at + 2) << 16); };
    if (b.size() < 12 || memcmp(&b[0], "RIFF", 4) || memcmp(&b[8], "WAVE", 4))
        return w;
    // The loop condition ensures a whole chunk header lies inside the file before it is read.
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + u32(at + 4)) {
        if (!memcmp(&b[at], "fmt ", 4)) {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = u32(at + 12);
            w.bits = u16(at + 22);
        } else if (!memcmp(&b[at], "data", 4)) {
            w.data_bytes = u32(at + 4);
            EXPECT_EQ(at + 8 + w.data_bytes, b.size());
            break;
        }
    }
    return w;
}

// Loads the module through libopenmpt, with its messages collected in log, to give the reference
// duration the WAV is measured against.
static double module_seconds(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream log;
    openmpt::module module(file, log);
    return module.get_duration_seconds();
}

static void expect_song_length(const std::string& music, const std::string& wav) {
    ProgramResult r = run_capture({"--music", music, "--wav", wav, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    WavInfo w = read_wav(wav);
    EXPECT_EQ(w.format, 3) << "32-bit float, as the demo renders it";
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 48000u);
    EXPECT_EQ(w.bits, 32);
    // Each stereo sample frame takes 2 channels × 4 bytes = 8 bytes, so 384000 data bytes are 1
    // second at 48000 Hz.
    double seconds = w.data_bytes / 8.0 / 48000.0;
    // libopenmpt renders the song and the short tail of its last notes.
    EXPECT_GE(seconds, module_seconds(music) - 0.001);
    EXPECT_LE(seconds, module_seconds(music) + 0.25);
}

TEST(Capture, WavHasTheSongsLengthAt48000HzStereo) {
    ScratchDir dir;
    std::string tiny = dir.file("tiny.xm");
    write_tiny_module(tiny);
    EXPECT_NEAR(module_seconds(tiny), tiny_module_seconds, 1e-9);
    expect_song_length(tiny, dir.file("tiny.wav"));
    // Writing the WAV leaves no temporary files beside it.
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"tiny.wav", "tiny.xm"}));
}

TEST(Capture, WavOfTheBuiltSoundtrack) {
    std::string built = OSKE_BUILD_DIR "/music.xm";
    if (!fs::exists(built))
        GTEST_SKIP() << "the build has not composed " << built << " yet";
    ScratchDir dir;
    expect_song_length(built, dir.file("music.wav"));
}

TEST(Capture, VideoIsAnMp4WithSound) {
    ScratchDir dir;
    ProgramResult r = run_capture(with_music({"--from", "0", "--to", "1000", "--fps", "10",
                                              "--size", "64x36", "--video", dir.file("v.mp4")}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> mp4 = read_file(dir.file("v.mp4"));
    ASSERT_GT(mp4.size(), 12u);
    // An MP4 begins with a 4-byte box size followed by the ftyp box type.
    EXPECT_EQ(std::string(mp4.begin() + 4, mp4.begin() + 8), "ftyp");
    std::string all(mp4.begin(), mp4.end());
    // Finds the codec sample entry names anywhere in the file.
    EXPECT_NE(all.find("avc1"), std::string::npos) << "no H.264 track";
    EXPECT_NE(all.find("mp4a"), std::string::npos) << "no AAC track";
    // Only the finished file remains, with no partial file beside it.
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"v.mp4"});
}

TEST(Capture, HelpExplainsEveryOption) {
    ProgramResult r = run_capture({"--help"});
    ASSERT_EQ(r.status, 0);
    // Each option and term must appear somewhere in the help text on standard output.
    for (const char* option : {"--frames",
                               "--from",
                               "--to",
                               "--fps",
                               "--every",
                               "--out",
                               "--contact-sheet",
                               "--wav",
                               "--video",
                               "--size",
                               "--music",
                               "--native",
                               "--strict",
                               "--quiet",
                               "--dry-run",
                               "--quality",
                               "--supersample",
                               "BT.709",
                               "closed GOP",
                               "AAC-LC",
                               "lossless",
                               "linear light",
                               "GALLIUM_OVERRIDE_CPU_CAPS=sse4.1",
                               "e.g."})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// One refused command line: its arguments, the expected exit status and a text that stderr must
// contain.
struct BadInput {
    std::vector<std::string> args;
    int status;
    const char* message;
};

// As the cases show, exit status 2 marks bad usage found while reading options, and 1 marks files
// or resources that cannot be used.
TEST(Capture, BadInputNamesTheProblemAndExitsWithItsStatus) {
    ScratchDir dir;
    std::string out = dir.file("out");
    std::string not_a_module = dir.file("notes.xm");
    std::ofstream(not_a_module) << "not a module";
    std::string music = test_soundtrack();
    std::string sheet = dir.file("sheet.png"), wav = dir.file("music.wav");
    // Contact sheet limits, worked through: --fps 100 --every 10 gives 200000/10+1 = 20001
    // thumbnails in ceil(20001/8) = 2501 rows, and 2501*166+4 = 415170. A 4x16384 size makes
    // thumbnails 256 wide and 256*16384/4 = 1048576 high. A supersample of 4 on 7680x4320 gives
    // 30720x17280, over 16384.
    const std::vector<BadInput> cases = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--out", out, "stray"}, 2, "unexpected argument 'stray'"},
        {{"--out"}, 2, "option --out needs a value"},
        // A forgotten value does not swallow the option after it.
        {{"--out", "--quiet", "--frames", "0"},
         2,
         "option --out needs a value, not the option '--quiet'"},
        {{"--frames", "0", "--out", out, "--music", "-h"},
         2,
         "option --music needs a value, not the option '-h'"},
        {{"--frames", "12x", "--out", out}, 2, "'12x' is not a whole number"},
        {{"--frames", "1000,,2000", "--out", out}, 2, "empty frame time"},
        {{"--frames", "200001", "--out", out}, 2, "200001 is outside 0 ... 200000"},
        {{"--frames", "-5", "--out", out}, 2, "-5 is outside 0 ... 200000"},
        {{"--from", "5000", "--to", "1000", "--fps", "10", "--out", out},
         2,
         "--to 1000 is before --from 5000"},
        {{"--from", "0", "--to", "1000", "--fps", "0", "--out", out}, 2, "--fps: 0 is outside"},
        {{"--from", "0", "--to", "1000", "--fps", "1001", "--out", out},
         2,
         "--fps: 1001 is outside"},
        {{"--fps", "ten", "--out", out}, 2, "'ten' is not a whole number"},
        {{"--size", "0x720", "--out", out}, 2, "has a zero side"},
        {{"--size", "20000x100", "--out", out}, 2, "beyond the GL limit"},
        {{"--size", "big", "--out", out}, 2, "is not WIDTHxHEIGHT"},
        {{"--quality", "best", "--out", out}, 2, "--quality: 'best' is not upload or archive"},
        {{"--supersample", "5", "--out", out}, 2, "--supersample: '5' is not a whole number 1"},
        {{"--supersample", "0", "--out", out}, 2, "--supersample: '0' is not a whole number 1"},
        {{"--size", "3840x2160", "--supersample", "5", "--out", out}, 2, "--supersample: '5'"},
        {{"--size", "7680x4320", "--supersample", "4", "--out", out},
         2,
         "--supersample 4 would draw 30720x17280, beyond the GL limit of 16384"},
        // Contact sheets too big to encode are refused before anything is drawn or written (the
        // WAV comes first otherwise).
        {{"--fps", "100", "--every", "10", "--contact-sheet", sheet, "--wav", wav, "--music",
          music},
         2,
         "--contact-sheet: 20001 thumbnails of 256x144 make a 2084x415170 sheet, over its limit"},
        {{"--fps", "200", "--every", "5", "--contact-sheet", sheet, "--wav", wav, "--music", music},
         2,
         "40001 thumbnails of 256x144 make a 2084x830170 sheet"},
        {{"--size", "4x16384", "--contact-sheet", sheet, "--music", music},
         2,
         "41 thumbnails of 256x1048576 make a 2084x6291592 sheet"},
        {{"--frames", "1000"}, 2, "nothing to write"},
        {{"--frames", "1000", "--video", dir.file("v.mp4")}, 2, "--video needs evenly timed"},
        {{"--frames", "1000", "--from", "0", "--out", out}, 2, "cannot be combined"},
        {{"--frames", "0", "--music", music, "--out", not_a_module + "/sub"},
         1,
         "cannot create the output directory"},
        {{"--frames", "0", "--music", music, "--out", "/proc"}, 1, "cannot write in '/proc'"},
        {{"--music", music, "--contact-sheet", dir.path}, 1, "is a directory"},
        {{"--music", music, "--wav", "/dev/null"}, 1, "'/dev/null' is not a regular file"},
        {{"--music", music, "--wav", dir.file("none/x.wav")}, 1, "does not exist"},
        {{"--frames", "0", "--out", out, "--music", dir.file("missing.xm")}, 1, "no soundtrack at"},
        {{"--frames", "0", "--out", out, "--music", not_a_module}, 1, "cannot read the soundtrack"},
    };
    for (const BadInput& c : cases) {
        ProgramResult r = run_capture(c.args);
        // A label for failure messages: the first argument and the expected text.
        std::string what = c.args.empty() ? "" : c.args[0] + " " + c.message;
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
        // One line, naming the tool.
        EXPECT_EQ(r.err.rfind("oske-capture: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // No case may have written any output, even partly.
    EXPECT_FALSE(fs::exists(dir.file("v.mp4")));
    EXPECT_FALSE(fs::exists(sheet));
    EXPECT_FALSE(fs::exists(wav));
    // A value that starts with -- is still given in the --name=VALUE form.
    ProgramResult r = run_capture({"--frames", "0", "--out=--odd", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Capture, OutputsNamingOneFileAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    std::string song = dir.file("song.xm"), alias = dir.file("alias.xm"),
                link = dir.file("link.xm");
    write_tiny_module(song);
    std::vector<uint8_t> song_bytes = read_file(song);
    // alias is a hard link and link a symlink to song, so both name the same file under another
    // path.
    ASSERT_EQ(::link(song.c_str(), alias.c_str()), 0);
    ASSERT_EQ(symlink(song.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    std::string x = dir.file("x.wav");
    // Each case puts the two clashing options at positions 0 and 2. The paths differ in spelling
    // (./, sub/.., relative versus ./relative, links) but resolve to one file, whether or not it
    // exists yet.
    const std::vector<std::vector<std::string>> cases = {
        {"--wav", x, "--video", x, "--fps", "10"},
        {"--wav", dir.path + "/./x.wav", "--video", x, "--fps", "10"}, // neither exists yet
        {"--contact-sheet", dir.path + "/sub/../x.wav", "--wav", x},
        {"--contact-sheet", "here.wav", "--wav", "./here.wav"},
        {"--out", x, "--video", x},
        {"--wav", song, "--music", song},
        {"--wav", alias, "--music", song}, // a second name of the module
        {"--video", link, "--music", song, "--fps", "10"},
    };
    for (const std::vector<std::string>& args : cases) {
        ProgramResult r = run_capture(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args[3] << "\n" << r.err;
        EXPECT_NE(r.err.find(args[0] + " and " + args[2] + " name the same file"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The module passed to --music must not have been overwritten by --wav.
    EXPECT_TRUE(read_file(song) == song_bytes) << "the soundtrack was replaced";
    EXPECT_EQ(list_dir(dir.path),
              (std::vector<std::string>{"alias.xm", "link.xm", "song.xm", "sub"}));
    // here.wav is relative to the test's working directory.
    EXPECT_FALSE(fs::exists("here.wav"));
}

TEST(Capture, VideoWithoutFfmpegSaysSoAndLeavesNothing) {
    ScratchDir dir, empty_path;
    // PATH points only at an empty directory, so ffmpeg cannot be found.
    ProgramResult r = run_capture(
        with_music({"--from", "0", "--to", "1000", "--fps", "10", "--video", dir.file("v.mp4")}),
        {{"PATH", empty_path.path}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg is not installed"), std::string::npos) << r.err;
    EXPECT_TRUE(list_dir(dir.path).empty());
}

// A video of to_ms through a stand-in for ffmpeg (a shell script); nothing may be left behind.
static ProgramResult video_with_fake_ffmpeg(const std::string& script, const char* to_ms) {
    // The script, marked executable, is found as ffmpeg because bin comes first in PATH; /usr/bin
    // and /bin stay so that sh and cat resolve.
    ScratchDir dir, bin;
    std::string fake = bin.file("ffmpeg");
    std::ofstream(fake) << "#!/bin/sh\n" << script;
    chmod(fake.c_str(), 0755);
    ProgramResult r = run_capture(with_music({"--from", "0", "--to", to_ms, "--fps", "10", "--size",
                                              "64x36", "--video", dir.file("v.mp4")}),
                                  {{"PATH", bin.path + ":/usr/bin:/bin"}});
    // Checked after every call, whatever the outcome.
    EXPECT_TRUE(list_dir(dir.path).empty());
    return r;
}

TEST(Capture, FailingFfmpegLeavesNoFileThatLooksComplete) {
    ProgramResult r =
        video_with_fake_ffmpeg("cat > /dev/null\necho 'fake ffmpeg: no' >&2\nexit 1\n", "1000");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg failed"), std::string::npos) << r.err;
    // One that ends at once: our next write breaks the pipe, and that is ffmpeg's failure, not
    // an interruption.
    r = video_with_fake_ffmpeg("echo 'fake ffmpeg: no' >&2\nexit 1\n", "20000");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg stopped taking frames"), std::string::npos) << r.err;
}

TEST(Capture, InterruptedRunLeavesOnlyCompleteFiles) {
    ScratchDir dir, logs;
    std::string frames = dir.file("frames");
    // 200001 frames at 1000 fps over the whole timeline keep the run busy long enough to
    // interrupt.
    pid_t pid = spawn_capture(
        with_music({"--from", "0", "--to", "200000", "--fps", "1000", "--size", "32x18", "--out",
                    frames, "--contact-sheet", dir.file("sheet.png"), "--quiet"}),
        logs.path);
    // Wait until frames are being written, then interrupt as Ctrl-C would.
    for (int i = 0; i < 600 && (!fs::exists(frames) || list_dir(frames).size() < 3); ++i)
        usleep(50000);
    kill(pid, SIGINT);
    ProgramResult r = wait_capture(pid, logs.path);
    // 130 is 128 plus SIGINT's number, 2.
    EXPECT_EQ(r.status, 130);
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    // The contact sheet is written only at the end, so an interrupted run has none.
    EXPECT_FALSE(fs::exists(dir.file("sheet.png")));
    std::vector<std::string> names = list_dir(frames);
    EXPECT_GE(names.size(), 3u);
    // Each remaining file is finished: no .part name, and it decodes as PNG.
    for (const std::string& name : names) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        PngImage image;
        EXPECT_TRUE(read_png(frames + "/" + name, &image)) << name;
    }
}

TEST(Capture, ProgressBarUnlessQuiet) {
    ScratchDir dir;
    std::vector<std::string> args =
        with_music({"--from", "0", "--to", "900", "--fps", "10", "--size", "32x18",
                    "--contact-sheet", dir.file("sheet.png")});
    // 0 to 900 ms at 10 fps is 10 frames, and the progress bar goes to stderr.
    ProgramResult r = run_capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("10/10 frames"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" fps"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" left"), std::string::npos) << r.err;
    args.push_back("--quiet");
    r = run_capture(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A run of a few frames needs no bar.
    r = run_capture(with_music({"--frames", "0,1000", "--size", "32x18", "--out", dir.path}));
    EXPECT_EQ(r.err, "");
}

// Three unusable modules: a FIFO, a 2 GiB sparse file, and the first half of a real module. Each
// must give the same one-line error whether the run writes a WAV or frames, and nothing may be
// written.
TEST(Capture, RefusesTheSoundtracksTheDemoRefusesAndWritesNothing) {
    ScratchDir dir;
    std::string fifo = dir.file("fifo.xm"), big = dir.file("big.xm"), cut = dir.file("cut.xm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> song = read_file(test_soundtrack());
    ASSERT_GT(song.size(), 400u);
    std::ofstream(big, std::ios::binary).write((const char*)song.data(), (long)song.size());
    // 2 << 30 is 2147483648 bytes, well over 64 MiB.
    ASSERT_EQ(truncate(big.c_str(), (off_t)2 << 30), 0); // sparse: costs no disk
    std::ofstream(cut, std::ios::binary).write((const char*)song.data(), (long)song.size() / 2);
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "not a regular file"},
        {big, "the file is larger than 64 MiB"},
        {cut, "the file is truncated"},
    };
    std::string out = dir.file("out");
    for (const auto& [music, reason] : cases) {
        for (const std::vector<std::string>& what :
             {std::vector<std::string>{"--wav", dir.file("music.wav")},
              std::vector<std::string>{"--frames", "0", "--out", out}}) {
            std::vector<std::string> args = what;
            args.insert(args.end(), {"--music", music, "--quiet"});
            ProgramResult r = run_capture(args);
            EXPECT_EQ(r.status, 1) << music << " " << what[0];
            EXPECT_EQ(r.err,
                      "oske-capture: cannot read the soundtrack '" + music + "': " + reason + "\n");
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("music.wav")));
    // The output directory may exist, but it must hold no frame.
    EXPECT_TRUE(!fs::exists(out) || list_dir(out).empty());
}

TEST(Capture, TwoRunsWritingTheSameWavEachWriteAFileOfTheirOwn) {
    std::string built = OSKE_BUILD_DIR "/music.xm";
    if (!fs::exists(built))
        GTEST_SKIP() << "the build has not composed " << built << " yet";
    ScratchDir dir, logs_a, logs_b;
    // A run alone gives the reference bytes for the concurrent runs below.
    ProgramResult alone =
        run_capture({"--music", built, "--wav", dir.file("alone.wav"), "--quiet"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    // Both at once onto one name: neither may write into the other's file.
    std::vector<std::string> args = {"--music", built, "--wav", dir.file("same.wav"), "--quiet"};
    pid_t a = spawn_capture(args, logs_a.path), b = spawn_capture(args, logs_b.path);
    ProgramResult ra = wait_capture(a, logs_a.path), rb = wait_capture(b, logs_b.path);
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    // Whichever run finished last, the file holds one complete rendering, equal to the reference.
    EXPECT_TRUE(read_file(dir.file("same.wav")) == read_file(dir.file("alone.wav")));
    // Neither run left a temporary file behind.
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"alone.wav", "same.wav"}));
}

TEST(Capture, FailedWriteLeavesTheOldFrameIntact) {
    ScratchDir dir, logs;
    std::vector<std::string> args = with_music({"--frames", "60000", "--out", dir.path, "--quiet"});
    ASSERT_EQ(run_capture(args).status, 0);
    std::string frame = dir.file(frame_name(60000));
    std::vector<uint8_t> old_frame = read_file(frame);
    // The old frame exceeds the 1024-byte limit set below, so a rewrite cut short at that limit
    // would differ from it.
    ASSERT_GT(old_frame.size(), 2048u);
    // Written again at another size, into a file system that takes only a few bytes of it (a
    // file-size limit, its signal ignored, so the write fails as on a full disk).
    args.insert(args.end(), {"--size", "640x360"});
    struct rlimit saved;
    // The limit is set in this process only around the fork, so the child inherits it; both the
    // limit and the handler are restored right after.
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process.
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // Disabling Mesa's shader cache keeps the child from writing cache files, which would also
    // fall under the file-size limit.
    pid_t pid = spawn_capture(args, logs.path, {{"MESA_SHADER_CACHE_DISABLE", "true"}});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    ProgramResult r = wait_capture(pid, logs.path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write '" + frame + "'"), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(frame) == old_frame) << "the old frame was overwritten";
    // Nothing but the old frame remains, with no partial file.
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{frame_name(60000)});
}

TEST(Capture, EveryTerminatingSignalDuringAVideoLeavesNothingBehind) {
    // Each signal gets fresh directories, with TMPDIR pointing at tmp so the temporary soundtrack
    // lands there.
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir out, tmp, logs;
        std::string tiny = tmp.file("tiny.xm");
        write_tiny_module(tiny);
        pid_t pid = spawn_capture({"--music", tiny, "--from", "0", "--to", "200000", "--fps", "30",
                                   "--size", "64x36", "--video", out.file("v.mp4"), "--quiet"},
                                  logs.path, {{"TMPDIR", tmp.path}});
        // ffmpeg is encoding into its partial file and the soundtrack sits in TMPDIR.
        const std::string partial = out.file("v.mp4.");
        // Polls up to 30 s for exactly one process whose command line names the partial file.
        for (int i = 0; i < 600 && processes_mentioning(partial) == 0; ++i)
            usleep(50000);
        ASSERT_EQ(processes_mentioning(partial), 1);
        EXPECT_EQ(list_dir(tmp.path).size(), 2u) << "tiny.xm and the soundtrack";
        kill(pid, sig);
        ProgramResult r = wait_capture(pid, logs.path);
        // Whichever signal arrives, the run reports an interruption with status 130.
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
        EXPECT_EQ(processes_mentioning(partial), 0) << "ffmpeg left running";
        EXPECT_TRUE(list_dir(out.path).empty());
        // Only the module written by the test remains; the temporary soundtrack is gone.
        EXPECT_EQ(list_dir(tmp.path), std::vector<std::string>{"tiny.xm"});
    }
}
