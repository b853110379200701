// What --video writes, read back with ffprobe and ffmpeg: the upload guide's profile, pixel
// format, range, colour tags, GOP and sound, and the palette's colours through the round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "capture_harness.h"
#include "capture_options.h"
#include "frame_source.h"
#include "runtime/scene_data.h"
#include "soundtrack.h"
#include "video_pipe.h"

namespace {

std::string run_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// key=value lines of one stream.
std::map<std::string, std::string> probe_stream(const std::string& file, const char* stream) {
    std::string out =
        run_output(std::string("ffprobe -v error -select_streams ") + stream +
                   " -show_entries stream=codec_name,profile,pix_fmt,color_range,color_space,"
                   "color_transfer,color_primaries,sample_rate,channels,bit_rate,r_frame_rate,"
                   "width,height -of default=nw=1 '" +
                   file + "'");
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

struct Packet {
    long long pts;
    bool key;
};

std::vector<Packet> video_packets(const std::string& file) { // in decoding order
    std::string out = run_output("ffprobe -v error -select_streams v:0 -show_entries "
                                 "packet=pts,flags -of csv=p=0 '" +
                                 file + "'");
    std::vector<Packet> packets;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        size_t comma = line.find(',');
        if (comma != std::string::npos)
            packets.push_back({std::stoll(line.substr(0, comma)), line[comma + 1] == 'K'});
    }
    return packets;
}

// The top-level boxes of an MP4, in file order.
std::vector<std::string> top_level_boxes(const std::vector<uint8_t>& mp4) {
    std::vector<std::string> boxes;
    for (size_t at = 0; at + 8 <= mp4.size();) {
        uint64_t size =
            (uint64_t)mp4[at] << 24 | mp4[at + 1] << 16 | mp4[at + 2] << 8 | mp4[at + 3];
        boxes.push_back(std::string(mp4.begin() + at + 4, mp4.begin() + at + 8));
        if (size < 8)
            break;
        at += size;
    }
    return boxes;
}

uint8_t level(float c) {
    return (uint8_t)std::lround(c * 255);
}

struct Patch {
    const char* name;
    uint8_t rgb[3];
};

std::vector<Patch> palette() {
    const std::pair<const char*, Vector3> colours[] = {{"background", background_colour},
                                                       {"orange", orange_colour},
                                                       {"navy", navy_colour},
                                                       {"red", red_colour},
                                                       {"purple", purple_colour}};
    std::vector<Patch> patches;
    for (const auto& [name, c] : colours)
        patches.push_back({name, {level(c.x), level(c.y), level(c.z)}});
    return patches;
}

constexpr int patch_w = 64, patch_h = 144; // side by side: 320 x 144

RgbImage patches_frame(const std::vector<Patch>& patches) {
    RgbImage image;
    image.width = patch_w * (int)patches.size();
    image.height = patch_h;
    image.pixels.resize((size_t)image.width * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            std::copy_n(patches[x / patch_w].rgb, 3,
                        &image.pixels[((size_t)y * image.width + x) * 3]);
    return image;
}

// Encodes the patches through the capture's own pipe, decodes the last frame with the given
// matrix and returns the largest channel difference inside each patch (8 pixels in from its
// edges, where chroma subsampling blends neighbours).
std::vector<int> round_trip(VideoQuality quality, const char* decode_matrix, std::string* file) {
    static ScratchDir dir;
    std::vector<Patch> patches = palette();
    RgbImage frame = patches_frame(patches);
    std::string wav = dir.file("sound.wav"), tiny = dir.file("tiny.xm");
    write_tiny_module(tiny);
    long long sound_frames = 0;
    std::string error;
    EXPECT_TRUE(write_soundtrack_wav(tiny, wav, &sound_frames, &error)) << error;
    *file = dir.file(quality == VideoQuality::archive ? "archive.mp4" : "upload.mp4");
    VideoSettings settings;
    settings.quality = quality;
    settings.width = frame.width;
    settings.height = frame.height;
    settings.fps = 30;
    const int frames = 20;
    VideoPipe video;
    if (!video_open(&video, *file, settings, frames, wav, 0, &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(video_write_frame(&video, frame.pixels.data(), frame.pixels.size(), &error))
            << error;
    EXPECT_TRUE(video_close(&video, &error)) << error;

    std::string raw =
        run_output("ffmpeg -v error -i '" + *file + "' -vf scale=in_color_matrix=" + decode_matrix +
                   ":in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24 "
                   "-f rawvideo -");
    const size_t frame_bytes = frame.pixels.size();
    EXPECT_EQ(raw.size(), frame_bytes * frames);
    if (raw.size() < frame_bytes)
        return {};
    const uint8_t* last = (const uint8_t*)raw.data() + raw.size() - frame_bytes;
    std::vector<int> worst(patches.size(), 0);
    for (int y = 8; y < patch_h - 8; ++y)
        for (int x = 0; x < frame.width; ++x) {
            int p = x / patch_w, inside = x % patch_w;
            if (inside < 8 || inside >= patch_w - 8)
                continue;
            for (int c = 0; c < 3; ++c)
                worst[p] =
                    std::max(worst[p], std::abs((int)last[((size_t)y * frame.width + x) * 3 + c] -
                                                (int)patches[p].rgb[c]));
        }
    return worst;
}

} // namespace

TEST(VideoFormat, BitrateFollowsTheUploadGuide) {
    EXPECT_EQ(video_upload_bitrate(1920, 1080, 60), 12000000);
    EXPECT_EQ(video_upload_bitrate(2560, 1440, 60), 24000000);
    EXPECT_EQ(video_upload_bitrate(3840, 2160, 60), 60000000); // the guide: 53 to 68
    EXPECT_EQ(video_upload_bitrate(1280, 720, 60), 7500000);
    // 24 to 30 fps: two thirds (the guide: 8, 16 and 35 to 45 Mb/s).
    EXPECT_NEAR(video_upload_bitrate(1920, 1080, 30), 8e6, 0.05e6);
    EXPECT_NEAR(video_upload_bitrate(2560, 1440, 30), 16e6, 0.1e6);
    EXPECT_NEAR(video_upload_bitrate(3840, 2160, 30), 40e6, 0.1e6);
    // Between the table's sizes the rate grows with the pixels; tiny frames get the floor.
    EXPECT_GT(video_upload_bitrate(2048, 1152, 60), 12000000);
    EXPECT_LT(video_upload_bitrate(2048, 1152, 60), 24000000);
    EXPECT_EQ(video_upload_bitrate(64, 36, 60), 1000000);
    EXPECT_EQ(video_gop_frames(60), 30);
    EXPECT_EQ(video_gop_frames(25), 12);
    EXPECT_EQ(video_gop_frames(1), 1);
}

TEST(VideoFormat, UploadCaptureCarriesTheGuidesSettings) {
    ScratchDir dir;
    std::string file = dir.file("v.mp4");
    // One second at 60 fps from where the music plays: 61 frames, GOPs of 30.
    ProgramResult r = run_capture({"--music", test_soundtrack(), "--from", "20000", "--to", "21000",
                                   "--fps", "60", "--size", "320x180", "--video", file, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto v = probe_stream(file, "v:0");
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["profile"], "High");
    EXPECT_EQ(v["pix_fmt"], "yuv420p");
    EXPECT_EQ(v["color_range"], "tv");
    EXPECT_EQ(v["color_space"], "bt709");
    EXPECT_EQ(v["color_transfer"], "bt709");
    EXPECT_EQ(v["color_primaries"], "bt709");
    EXPECT_EQ(v["r_frame_rate"], "60/1");
    EXPECT_EQ(v["width"], "320");

    auto a = probe_stream(file, "a:0");
    EXPECT_EQ(a["codec_name"], "aac");
    EXPECT_EQ(a["profile"], "LC");
    EXPECT_EQ(a["sample_rate"], "48000");
    EXPECT_EQ(a["channels"], "2");
    // The AAC encoder's average lands near what it is asked for (the old 192 kb/s would not).
    EXPECT_NEAR(std::stod(a["bit_rate"]), 384000, 0.15 * 384000);

    // Keyframes every 30 frames, and each GOP closed: nothing decoded after a keyframe is
    // shown before it.
    std::vector<Packet> packets = video_packets(file);
    ASSERT_EQ(packets.size(), 61u);
    std::vector<long long> order;
    for (const Packet& p : packets)
        order.push_back(p.pts);
    std::sort(order.begin(), order.end());
    std::vector<int> keys;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (!packets[i].key)
            continue;
        keys.push_back(
            (int)(std::find(order.begin(), order.end(), packets[i].pts) - order.begin()));
        for (size_t j = i + 1; j < packets.size(); ++j)
            EXPECT_GE(packets[j].pts, packets[i].pts) << "open GOP at packet " << i;
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 30, 60}));
    // Two B-frames between references, as the encoder was told.
    std::string types = run_output("ffprobe -v error -select_streams v:0 -show_entries "
                                   "frame=pict_type -of csv=p=0 '" +
                                   file + "'");
    types.erase(std::remove(types.begin(), types.end(), '\n'), types.end());
    EXPECT_NE(types.find("BB"), std::string::npos) << types;
    EXPECT_EQ(types.find("BBB"), std::string::npos) << types;
    // x264's own record of its settings.
    std::vector<uint8_t> mp4 = read_file(file);
    std::string bytes(mp4.begin(), mp4.end());
    // x264's own record of its settings; the bitrate in kb/s, the tiny frame's from the line
    // below 720p.
    const long long kbits = video_upload_bitrate(320, 180, 60) / 1000;
    EXPECT_EQ(kbits, 1504);
    for (const std::string& setting :
         {std::string("bframes=2"), std::string("open_gop=0"), std::string("keyint=30"),
          std::string("scenecut=0"), "bitrate=" + std::to_string(kbits),
          "vbv_maxrate=" + std::to_string(kbits * 3 / 2),
          "vbv_bufsize=" + std::to_string(kbits * 2)})
        EXPECT_NE(bytes.find(setting), std::string::npos) << setting;
    // The index before the media, so playback starts before the download ends.
    std::vector<std::string> boxes = top_level_boxes(mp4);
    auto at = [&](const char* box) {
        return std::find(boxes.begin(), boxes.end(), box) - boxes.begin();
    };
    EXPECT_LT(at("moov"), at("mdat"));
    EXPECT_LT(at("mdat"), (long)boxes.size());
}

TEST(VideoFormat, PaletteColoursSurviveTheRoundTrip) {
    std::string file;
    std::vector<int> worst = round_trip(VideoQuality::upload, "bt709", &file);
    ASSERT_EQ(worst.size(), palette().size());
    for (size_t i = 0; i < worst.size(); ++i)
        EXPECT_LE(worst[i], 2) << palette()[i].name;
    // The test sees a wrong matrix: read as BT.601 the orange moves by far more.
    worst = round_trip(VideoQuality::upload, "bt601", &file);
    ASSERT_EQ(worst.size(), palette().size());
    EXPECT_GT(worst[1], 10) << "orange";

    worst = round_trip(VideoQuality::archive, "bt709", &file);
    ASSERT_EQ(worst.size(), palette().size());
    for (size_t i = 0; i < worst.size(); ++i)
        EXPECT_LE(worst[i], 1) << palette()[i].name;
    auto v = probe_stream(file, "v:0");
    EXPECT_EQ(v["profile"], "High 4:4:4 Predictive");
    EXPECT_EQ(v["pix_fmt"], "yuv444p");
    EXPECT_EQ(v["color_space"], "bt709");
    EXPECT_EQ(probe_stream(file, "a:0")["codec_name"], "alac");
}

TEST(VideoFormat, SupersamplingAveragesInLinearLight) {
    RgbImage big;
    big.width = 4;
    big.height = 2;
    // Left 2 x 2: black and white checks; right: flat palette orange.
    const uint8_t o[3] = {242, 103, 33};
    big.pixels.assign(4 * 2 * 3, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &big.pixels[((size_t)y * 4 + x) * 3];
            if (x >= 2)
                std::copy_n(o, 3, p);
            else if ((x + y) % 2)
                std::fill_n(p, 3, 255);
        }
    RgbImage small = downsample_box(big, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    // Half the light of white is level 188 in sRGB (not 128).
    EXPECT_EQ(small.pixels[0], 188);
    EXPECT_EQ(small.pixels[2], 188);
    // A flat area keeps its exact levels.
    EXPECT_EQ(small.pixels[3], 242);
    EXPECT_EQ(small.pixels[4], 103);
    EXPECT_EQ(small.pixels[5], 33);
    for (int v = 0; v < 256; ++v) {
        RgbImage flat;
        flat.width = flat.height = 4;
        flat.pixels.assign(48, (uint8_t)v);
        ASSERT_EQ(downsample_box(flat, 4).pixels[0], v);
    }

    // Through the capture: the first frame is the plain background at any multiple.
    ScratchDir dir;
    ProgramResult r = run_capture({"--music", test_soundtrack(), "--frames", "0,21000", "--size",
                                   "160x90", "--supersample", "2", "--out", dir.path});
    ASSERT_EQ(r.status, 0) << r.err;
    PngImage image;
    ASSERT_TRUE(read_png(dir.file("frame_000000.png"), &image));
    EXPECT_EQ(image.width, 160);
    EXPECT_EQ(image.height, 90);
    for (size_t i = 0; i < image.pixels.size(); i += 3)
        ASSERT_TRUE(image.pixels[i] == 190 && image.pixels[i + 1] == 196 &&
                    image.pixels[i + 2] == 204)
            << i;
    ASSERT_TRUE(read_png(dir.file("frame_021000.png"), &image));
    EXPECT_EQ(image.width, 160);
}

TEST(VideoFormat, BigVideosKeepThe720pLook) {
    auto look = [](std::vector<std::string> args) {
        args.insert(args.begin(), "oske-capture");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        CaptureOptions options;
        std::string error;
        EXPECT_TRUE(parse_capture_options((int)argv.size(), argv.data(), &options, &error))
            << error;
        return capture_scaled_look(options);
    };
    EXPECT_FALSE(look({"--video", "v.mp4"}));
    EXPECT_FALSE(look({"--video", "v.mp4", "--size", "1920x1080"}));
    EXPECT_TRUE(look({"--video", "v.mp4", "--size", "2560x1440"}));
    EXPECT_TRUE(look({"--video", "v.mp4", "--size", "3840x2160"}));
    EXPECT_TRUE(look({"--video", "v.mp4", "--supersample", "2"}));
    EXPECT_FALSE(look({"--video", "v.mp4", "--size", "3840x2160", "--pixel-look"}));
    // Frames are what the demo draws in a window of that size, unless asked.
    EXPECT_FALSE(look({"--out", "f", "--size", "3840x2160"}));
    EXPECT_TRUE(look({"--out", "f", "--size", "3840x2160", "--scale-look"}));

    // Drawn at 1440p and filtered down, the scaled look is the 720p frame give or take the
    // edges; with widths in pixels every line loses half its weight.
    ScratchDir dir;
    const std::string frame = "110000"; // scene 6: strands and panels outlined in wide lines
    for (auto [name, extra] : {std::pair<std::string, std::string>{"720", ""},
                               {"pixels", "--pixel-look"},
                               {"scaled", "--scale-look"}}) {
        std::vector<std::string> args = {
            "--music", test_soundtrack(), "--frames",
            frame,     "--size",          name == "720" ? "1280x720" : "2560x1440",
            "--out",   dir.file(name),    "--quiet"};
        if (!extra.empty())
            args.push_back(extra);
        ASSERT_EQ(run_capture(args).status, 0) << name;
    }
    auto load = [&](const std::string& name) {
        PngImage png;
        EXPECT_TRUE(read_png(dir.file(name) + "/frame_" + frame + ".png", &png)) << name;
        RgbImage image;
        image.width = png.width;
        image.height = png.height;
        image.pixels = png.pixels;
        return png.width == 1280 ? image : downsample_box(image, 2);
    };
    RgbImage reference = load("720");
    auto distance = [&](const RgbImage& image) {
        double sum = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i)
            sum += std::abs((int)image.pixels[i] - (int)reference.pixels[i]);
        return sum / image.pixels.size();
    };
    double pixels = distance(load("pixels")), scaled = distance(load("scaled"));
    EXPECT_LT(scaled * 2, pixels) << "scaled " << scaled << ", pixels " << pixels;
}
