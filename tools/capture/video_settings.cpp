#include "video_settings.h"

#include <algorithm>
#include <cmath>

// The guide's figures for 60 fps, by pixel count: 720p 7.5 Mb/s, 1080p 12, 1440p 24 and 2160p
// 53 to 68 (we take 60). Between them the bitrate follows the pixel count on a log-log line;
// outside it the nearest segment goes on.
struct BitratePoint {
    double pixels;
    double bits;
};
static const BitratePoint video_bitrate_table[] = {
    {1280.0 * 720, 7.5e6}, {1920.0 * 1080, 12e6}, {2560.0 * 1440, 24e6}, {3840.0 * 2160, 60e6}};
// The guide asks 2/3 of the 60 fps figure at 24-30 fps: each doubling of the rate costs 1.5
// times the bits, the share of a frame that changes growing slower than the frames.
static const double video_rate_exponent = 0.585; // log2(1.5)
// Below this x264 starves even tiny frames of their flat colours.
static const double video_min_bitrate = 1e6;

long long video_upload_bitrate(int width, int height, int fps) {
    const BitratePoint* t = video_bitrate_table;
    const int last = (int)(sizeof video_bitrate_table / sizeof *video_bitrate_table) - 1;
    double pixels = (double)width * height;
    int i = 0;
    while (i < last - 1 && pixels > t[i + 1].pixels)
        ++i;
    double slope = std::log(t[i + 1].bits / t[i].bits) / std::log(t[i + 1].pixels / t[i].pixels);
    double bits = t[i].bits * std::pow(pixels / t[i].pixels, slope);
    bits *= std::pow(fps / 60.0, video_rate_exponent);
    return std::llround(std::max(bits, video_min_bitrate) / 1000.0) * 1000;
}

int video_gop_frames(int fps) {
    return std::max(1, fps / 2);
}

std::vector<std::string> video_encoder_args(const VideoSettings& s) {
    const bool archive = s.quality == VideoQuality::archive;
    // RGB to Y'CbCr with the BT.709 matrix into studio range; the frames are sRGB, whose
    // primaries are BT.709's, so only the matrix and the range change. Sites read an untagged
    // or BT.601 HD file as BT.709 and would shift every colour. Full chroma interpolation and
    // exact rounding keep the palette within a level. 4:2:0 wants even sides; the archive keeps
    // every chroma sample, as thin coloured lines lose half their colour at 4:2:0.
    std::string filter = std::string("pad=ceil(iw/2)*2:ceil(ih/2)*2,") +
                         "scale=out_color_matrix=bt709:out_range=tv:" +
                         "flags=accurate_rnd+full_chroma_int+full_chroma_inp," +
                         "format=" + (archive ? "yuv444p" : "yuv420p");
    const std::string gop = std::to_string(video_gop_frames(s.fps));
    std::vector<std::string> args = {"-vf", filter, "-c:v", "libx264"};
    if (archive) {
        // Lossless coding of the converted picture (High 4:4:4 Predictive, qp 0): what is lost is
        // the 8-bit rounding of the conversion alone, a level at most, so a later encode for any
        // site starts from the frames as drawn.
        args.insert(args.end(), {"-profile:v", "high444", "-qp", "0"});
    } else {
        long long bits = video_upload_bitrate(s.width, s.height, s.fps);
        // The average the guide asks for; busy scenes may peak at 1.5 times it, over a buffer
        // of two seconds of the average.
        args.insert(args.end(),
                    {"-profile:v", "high", "-b:v", std::to_string(bits), "-maxrate",
                     std::to_string(bits * 3 / 2), "-bufsize", std::to_string(bits * 2)});
    }
    // A closed GOP every half second, two B-frames: what the sites re-encode from quickly and
    // seek in. No extra keyframes at cuts (scenecut off), so the cadence is fixed.
    args.insert(args.end(), {"-g", gop, "-keyint_min", gop, "-sc_threshold", "0", "-bf", "2",
                             "-flags", "+cgop", "-x264-params", "open-gop=0:scenecut=0"});
    // The tags a player reads to undo the conversion above.
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                             "bt709", "-color_range", "tv"});
    // Sound: AAC-LC stereo at 48 kHz, 384 kb/s, as the guide asks; the archive keeps the
    // samples (ALAC, 24 bits of the float render).
    if (archive)
        args.insert(args.end(), {"-c:a", "alac", "-sample_fmt", "s32p"});
    else
        args.insert(args.end(), {"-c:a", "aac", "-profile:a", "aac_low", "-b:a", "384k"});
    args.insert(args.end(), {"-ar", "48000", "-ac", "2", "-movflags", "+faststart", "-f", "mp4"});
    return args;
}
