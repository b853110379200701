/*
 * Turns the capture tool's command line into a CaptureOptions, checks the combinations, and then
 * lays out the frame times of the run. parse_capture_options walks argv once. Plain flags set
 * booleans. Valued options take their value after '=' or from the next argument, and are checked
 * by parse_int, parse_time, parse_frames or parse_size. Checks that span several options run only
 * after the loop, so options may come in any order. After a successful parse, plan_capture_run
 * fills frame_times (and may set fps), and capture_scaled_look decides from the same options
 * whether line widths follow the drawn height.
 */
#include "capture_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "frame_source.h"
#include "platform/output_file.h"

// The text deliberately stops after "(default " so that capture_usage can put the platform's music
// path there; the tail then opens with the closing parenthesis.
static const char* capture_usage_head =
    "Usage: oske-capture [OPTIONS]\n"
    "Runs the demo headless on a virtual clock and writes the frames it draws.\n"
    "\n"
    "What to draw (one run; frame times in ms, 0 ... 200000):\n"
    "  --frames MS[,MS...]  draw only these frame times, in ascending order\n"
    "                       e.g. --frames 21000,60000\n"
    "  --from MS --to MS --fps N\n"
    "                       every frame of the range at N frames per second of demo time\n"
    "                       (frame k at from + trunc(k * 1000 / N)), N 1 ... 1000\n"
    "                       e.g. --from 20000 --to 24000 --fps 25\n"
    "  --every MS           without --frames or --fps: one frame every MS from --from\n"
    "                       (default 0) to --to (default 200000); default 5000. Also the\n"
    "                       spacing of the contact sheet's thumbnails\n"
    "\n"
    "What to write (at least one):\n"
    "  --out DIR            frame_NNNNNN.png per frame (NNNNNN = frame time in ms)\n"
    "                       e.g. --frames 21000 --out /tmp/f  ->  /tmp/f/frame_021000.png\n"
    "  --contact-sheet FILE one PNG of labelled thumbnails over the run\n"
    "                       e.g. --contact-sheet sheet.png  (the whole demo, every 5 s)\n"
    "  --wav FILE           the soundtrack as rendered: 48000 Hz, stereo, 32-bit float\n"
    "                       e.g. --wav music.wav\n"
    "  --video FILE         an MP4 (H.264 + AAC) of the run with its sound, made by ffmpeg;\n"
    "                       without --fps the run is --from ... --to at 30 fps\n"
    "                       e.g. --video oske.mp4 --fps 60\n"
    "  --quality upload|archive\n"
    "                       what the video is for (default upload):\n"
    "                       upload: ready for a video site. H.264 High profile, 4:2:0, studio\n"
    "                         range, BT.709 matrix with BT.709 colour tags (so players show\n"
    "                         the palette as drawn); a bitrate from the size and rate (12 Mb/s\n"
    "                         at 1080p60, 24 at 1440p60, 60 at 2160p60; 2/3 of that at 30 fps);\n"
    "                         a closed GOP every half second with 2 B-frames (quick to seek\n"
    "                         and re-encode); AAC-LC stereo 48 kHz 384 kb/s; the index at the\n"
    "                         front, so playback starts before the download ends\n"
    "                       archive: near-lossless, to encode anything else from later.\n"
    "                         H.264 High 4:4:4 Predictive coded lossless (every chroma sample\n"
    "                         of thin coloured lines kept; only the conversion's rounding, a\n"
    "                         level at most, is lost), the sound in ALAC; several times larger\n"
    "  --supersample N      draw each frame at N times the size (N 1 ... 4) and average every\n"
    "                       N x N pixels, in linear light, into one: clean edges in a video;\n"
    "                       takes about N x N times as long to draw\n"
    "  --scale-look         keep the 1280 x 720 look at any size: line widths and point sizes\n"
    "                       times the drawn height / 720 (at 2160p lines 3 times as wide).\n"
    "                       The default for a --video drawn 1440 or more pixels high (1440p,\n"
    "                       2160p, or with --supersample); otherwise widths stay in pixels\n"
    "  --pixel-look         widths in pixels whatever the size, as the demo draws in a window\n"
    "\n"
    "Other options:\n"
    "  --size WxH           frame size in pixels (default 1280x720), e.g. --size 640x360\n"
    "  --music FILE         the soundtrack module (default ";
// The default soundtrack is where this platform installs it, so it is named at run time.
static const char* capture_usage_tail =
    ")\n"
    "  --native             lift the renderer's pin (below): faster, but the frames may\n"
    "                       differ from those another processor draws\n"
    "  --alone              draw each frame after only the run's own frames before it, not\n"
    "                       after every frame a 60 fps display shows first (see below)\n"
    "  --renderer NAME      auto (default), fixed or shader: how lines and points are\n"
    "                       drawn (see oske --help)\n"
    "  --verbose            say which renderer draws, and why\n"
    "  --strict             exit with status 1 when any GL error was seen\n"
    "  --quiet              no progress bar\n"
    "  --dry-run            print the frame times the run would draw, one a line, and stop\n"
    "                       e.g. --from 0 --to 1000 --fps 30 --dry-run\n"
    "  --help               this text\n"
    "  --version            print the version and exit\n"
    "\n"
    "A frame shows what the demo shows at its time: what a frame draws depends on the frames\n"
    "before it (random draws, music triggers, what the scenes keep), so every frame a 60 fps\n"
    "display shows before it is run through first, without pixels. A --from/--to/--fps run\n"
    "goes on from there at its own rate; --frames and --every frames are each the 60 fps\n"
    "run's frame at their time. --alone draws only the run's own frames.\n"
    "Runs without a display or sound card: SDL's offscreen video driver is used unless\n"
    "SDL_VIDEODRIVER is set, and no audio device is opened.\n"
    "Mesa's software renderer compiles its drawing for the processor it runs on, and the\n"
    "instruction set changes the rounding of the pixels. So that every x86-64 processor draws\n"
    "the same frames, the capture pins it to SSE4.1 (GALLIUM_OVERRIDE_CPU_CAPS=sse4.1) unless\n"
    "--native is given.\n"
    "Exit status: 0 done, 1 failure, 2 bad command line, 130 interrupted. Files appear only\n"
    "when complete (written under a .part name of the run's own, then renamed).\n";

std::string capture_usage() {
    // Joins head, default music path and tail, which gives "(default PATH)" in the --music line.
    return std::string(capture_usage_head) + platform_default_music_path() + capture_usage_tail;
}

// Accepts an optional '-' followed by decimal digits and nothing else. Empty text, leading
// whitespace and '+' are refused here because strtoll would let them through. errno catches values
// beyond 64 bits, and *end catches trailing characters such as "12ms". The low and high bounds are
// inclusive, and on any failure *value is left untouched. For example, "-3" with a low bound of 1
// parses but is refused by range.
static bool parse_int(const char* text, long long low, long long high, long long* value) {
    if (!*text || strchr(" \t\n+", *text))
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Tells a number that is out of range apart from text that is not a number at all, so callers can
// pick the error message. Digits beyond the 64-bit range overflow and therefore count as "not a
// number".
static bool is_number(const char* text) {
    long long v;
    return parse_int(text, INT64_MIN, INT64_MAX, &v);
}

// A frame time: a whole number of ms within the timeline.
static bool parse_time(const std::string& option, const char* text, int* value,
                       std::string* error) {
    long long v;
    // The range check uses capture_timeline_end_ms. Only a failure here leads to the second parse
    // in is_number, whose only job is to choose the message.
    if (parse_int(text, 0, capture_timeline_end_ms, &v)) {
        *value = (int)v;
        return true;
    }
    if (is_number(text))
        *error = option + ": frame time " + text + " is outside 0 ... 200000 ms";
    else
        *error = option + ": '" + text + "' is not a whole number of milliseconds";
    return false;
}

// Appends each comma-separated time to *times without clearing it, so repeated --frames options
// add up. Order and duplicates are not checked here; plan_capture_run sorts the list and drops
// repeats.
static bool parse_frames(const char* text, std::vector<int>* times, std::string* error) {
    std::string list = text;
    size_t begin = 0;
    for (;;) {
        size_t comma = list.find(',', begin);
        // With no further comma, the length npos takes the rest of the text. In "21000," the
        // second item is the empty rest, so a trailing comma is reported as an empty frame time,
        // as is ",," in "21000,,60000".
        std::string item = list.substr(begin, comma == std::string::npos ? comma : comma - begin);
        int ms;
        if (item.empty()) {
            *error = std::string("--frames: empty frame time in '") + text + "'";
            return false;
        }
        if (!parse_time("--frames", item.c_str(), &ms, error))
            return false;
        times->push_back(ms);
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

// Splits at the first lowercase 'x'. Each side must be a whole number in 0 ... INT32_MAX. In
// "1280x720x3" the height part "720x3" fails, and "1280X720" has no split point. Zero is allowed
// through parse_int so that it gets its own clearer message. Width and height are written only
// when both sides pass.
static bool parse_size(const char* text, int* width, int* height, std::string* error) {
    const char* x = strchr(text, 'x');
    long long w = 0, h = 0;
    if (x) {
        std::string ws(text, x - text);
        if (parse_int(ws.c_str(), 0, INT32_MAX, &w) && parse_int(x + 1, 0, INT32_MAX, &h)) {
            if (w < 1 || h < 1) {
                *error = std::string("--size: ") + text + " has a zero side";
                return false;
            }
            if (w > capture_max_size || h > capture_max_size) {
                *error = std::string("--size: ") + text + " is beyond the GL limit of " +
                         std::to_string(capture_max_size) + " pixels a side";
                return false;
            }
            *width = (int)w;
            *height = (int)h;
            return true;
        }
    }
    *error = std::string("--size: '") + text + "' is not WIDTHxHEIGHT (e.g. 1280x720)";
    return false;
}

static bool is_option(const std::string& text) {
    // "-5" is not treated as an option, so a negative number can still be taken as a value and
    // then refused by range.
    return text.rfind("--", 0) == 0 || text == "-h";
}

// Two of the files named on the command line are one file: the later written would replace
// the other (or the soundtrack being read). Names as given, then what they name.
static bool same_file_named(const CaptureOptions& o, std::string* error) {
    // Holds the option's name for the message, a pointer to the path inside the options, and the
    // identity the platform reports for that path.
    struct Named {
        const char* option;
        const std::string* path;
        std::string identity;
    };
    std::vector<Named> files;
    // Each Named is a copy, so its identity can be filled in before it joins the list. Because the
    // checks follow this fixed order, the message always names the earlier option first.
    for (Named named : {Named{"--out", &o.out_dir, ""},
                        Named{"--contact-sheet", &o.contact_sheet, ""}, Named{"--wav", &o.wav, ""},
                        Named{"--video", &o.video, ""}, Named{"--music", &o.music, ""}}) {
        if (named.path->empty())
            continue;
        named.identity = platform_file_identity(*named.path);
        for (const Named& earlier : files) {
            // Two paths clash if their text is equal or if both report the same non-empty
            // identity. An empty identity never matches, so two differently spelled paths with no
            // identity are only compared as text.
            if (*earlier.path == *named.path ||
                (!named.identity.empty() && earlier.identity == named.identity)) {
                *error = std::string(earlier.option) + " and " + named.option +
                         " name the same file '" + *earlier.path + "'" +
                         (*earlier.path == *named.path ? "" : " ('" + *named.path + "')");
                // Stops at the first clash found; true here means the command line is in error.
                return true;
            }
        }
        files.push_back(named);
    }
    return false;
}

bool parse_capture_options(int argc, char** argv, CaptureOptions* options, std::string* error) {
    CaptureOptions& o = *options;
    // Set before the loop so that a --music anywhere on the line replaces the default.
    o.music = platform_default_music_path();
    bool from_given = false, to_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help and version return at once and skip every later check. "--help --bogus" therefore
        // succeeds, but "--bogus --help" fails at --bogus first.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return true;
        }
        if (arg == "--version") {
            o.version = true;
            return true;
        }
        if (arg == "--strict") {
            o.strict = true;
            continue;
        }
        if (arg == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (arg == "--dry-run") {
            o.dry_run = true;
            continue;
        }
        if (arg == "--native") {
            o.native = true;
            continue;
        }
        if (arg == "--pixel-look") {
            o.pixel_look = true;
            continue;
        }
        if (arg == "--alone") {
            o.alone = true;
            continue;
        }
        if (arg == "--scale-look") {
            o.scale_look = true;
            continue;
        }
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        // Single-dash words other than -h land here, as do stray values.
        if (arg.rfind("--", 0) != 0) {
            *error = "unexpected argument '" + arg + "' (options start with --; see --help)";
            return false;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg, value;
        bool has_value = false;
        // Splits at the first '=' only, so "--out=a=b" gives the value "a=b". "--quiet=1" matches
        // no flag above and is reported as the unknown option "--quiet".
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        static const char* valued[] = {"--frames",  "--from",       "--to",    "--fps",
                                       "--every",   "--size",       "--out",   "--contact-sheet",
                                       "--wav",     "--video",      "--music", "--renderer",
                                       "--quality", "--supersample"};
        bool known = std::any_of(std::begin(valued), std::end(valued),
                                 [&](const char* v) { return name == v; });
        if (!known) {
            *error = "unknown option '" + name + "' (see --help)";
            return false;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                *error = "option " + name + " needs a value";
                return false;
            }
            // A forgotten value must not swallow the option after it (--out --quiet). Negative
            // numbers still pass, to be refused by range; --name=VALUE takes anything.
            if (is_option(argv[i + 1])) {
                *error = "option " + name + " needs a value, not the option '" + argv[i + 1] +
                         "' (write " + name + "=VALUE if that is the value)";
                return false;
            }
            // Uses up the next argument, so the loop continues after the value.
            value = argv[++i];
        }
        const char* v = value.c_str();
        bool is_path = name == "--out" || name == "--contact-sheet" || name == "--wav" ||
                       name == "--video" || name == "--music";
        // Catches "--out=" with nothing after it. A separate empty argument is caught here as
        // well.
        if (is_path && value.empty()) {
            *error = "option " + name + " needs a non-empty path";
            return false;
        }
        long long n;
        // Later occurrences of a scalar option overwrite earlier ones; only --frames accumulates.
        if (name == "--renderer") {
            if (!parse_renderer_choice(v, &o.renderer)) {
                *error = "--renderer takes auto, fixed or shader, not '" + value + "'";
                return false;
            }
        } else if (name == "--frames") {
            if (!parse_frames(v, &o.frame_times, error))
                return false;
            // Records that --frames was given at all, which the later checks and plan_capture_run
            // rely on.
            o.frames_listed = true;
        } else if (name == "--from") {
            if (!parse_time(name, v, &o.from_ms, error))
                return false;
            from_given = true;
        } else if (name == "--to") {
            if (!parse_time(name, v, &o.to_ms, error))
                return false;
            to_given = true;
        } else if (name == "--fps") {
            // The upper bound of 1000 is what keeps the times that plan_capture_run derives from
            // this value distinct.
            if (!parse_int(v, 1, 1000, &n)) {
                *error = is_number(v) ? "--fps: " + value + " is outside 1 ... 1000"
                                      : "--fps: '" + value + "' is not a whole number";
                return false;
            }
            o.fps = (int)n;
        } else if (name == "--every") {
            if (!parse_int(v, 1, capture_timeline_end_ms, &n)) {
                *error = is_number(v) ? "--every: " + value + " is outside 1 ... 200000 ms"
                                      : "--every: '" + value + "' is not a whole number";
                return false;
            }
            o.every_ms = (int)n;
            // Recorded separately from the value itself, so later code can tell whether --every
            // was given.
            o.every_given = true;
        } else if (name == "--size") {
            if (!parse_size(v, &o.width, &o.height, error))
                return false;
        } else if (name == "--out") {
            o.out_dir = value;
        } else if (name == "--contact-sheet") {
            o.contact_sheet = value;
        } else if (name == "--wav") {
            o.wav = value;
        } else if (name == "--video") {
            o.video = value;
        } else if (name == "--music") {
            o.music = value;
        } else if (name == "--quality") {
            if (value == "upload")
                o.quality = VideoQuality::upload;
            else if (value == "archive")
                o.quality = VideoQuality::archive;
            else {
                *error = "--quality: '" + value + "' is not upload or archive";
                return false;
            }
        } else if (name == "--supersample") {
            if (!parse_int(v, 1, capture_max_supersample, &n)) {
                *error = "--supersample: '" + value + "' is not a whole number 1 ... " +
                         std::to_string(capture_max_supersample);
                return false;
            }
            o.supersample = (int)n;
        }
    }
    // Checked only after the loop because --size and --supersample may come in either order. The
    // products are formed in long long so that a large side times N cannot overflow int.
    if ((long long)o.width * o.supersample > capture_max_size ||
        (long long)o.height * o.supersample > capture_max_size) {
        *error = "--supersample " + std::to_string(o.supersample) + " would draw " +
                 std::to_string((long long)o.width * o.supersample) + "x" +
                 std::to_string((long long)o.height * o.supersample) + ", beyond the GL limit of " +
                 std::to_string(capture_max_size) + " pixels a side";
        return false;
    }
    // A listed run and a ranged run are exclusive. Any positive fps counts as given.
    if (o.frames_listed && (from_given || to_given || o.fps > 0)) {
        *error = "--frames cannot be combined with --from, --to or --fps";
        return false;
    }
    // Compares the final values, so a --to below the default start is caught even without --from.
    if (o.to_ms < o.from_ms) {
        *error =
            "--to " + std::to_string(o.to_ms) + " is before --from " + std::to_string(o.from_ms);
        return false;
    }
    // Video frames must be evenly spaced in time, which only a --from/--to/--fps run (or the
    // default fps) gives.
    if (!o.video.empty() && o.frames_listed) {
        *error = "--video needs evenly timed frames: use --from/--to/--fps, not --frames";
        return false;
    }
    // A dry run writes nothing, so it is the only case allowed without an output.
    if (!o.dry_run && o.out_dir.empty() && o.contact_sheet.empty() && o.wav.empty() &&
        o.video.empty()) {
        *error = "nothing to write: give --out, --contact-sheet, --wav or --video (see --help)";
        return false;
    }
    // Runs last, once all paths, including the music path, are final.
    return !same_file_named(o, error);
}

// Rewrites frame_times into ascending, distinct times, and may set fps.
void plan_capture_run(CaptureOptions* options) {
    CaptureOptions& o = *options;
    std::vector<int>& times = o.frame_times;
    if (o.frames_listed) {
        // A listed run keeps its own times. For example, "60000,21000,21000" becomes 21000, 60000.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return;
    }
    // Drops anything already in the vector, so the ranged run below starts from empty.
    times.clear();
    // A video needs a frame rate, so a video run without --fps gets the default rate here.
    if (o.fps == 0 && !o.video.empty())
        o.fps = capture_default_video_fps;
    if (o.fps > 0) {
        // N <= 1000 keeps consecutive frame times distinct.
        for (long long k = 0;; ++k) {
            // Each time is computed from k directly, with the division after the multiplication,
            // so rounding never builds up over the run. At --fps 3 from 0 this gives 0, 333, 666,
            // 1000. At --fps 25 from 20000 to 24000 it gives 101 frames, 40 ms apart, with k = 100
            // landing exactly on 24000.
            long long t = o.from_ms + k * 1000 / o.fps;
            if (t > o.to_ms)
                break;
            times.push_back((int)t);
        }
        return;
    }
    // --to is included only when a step lands on it. From 0 to 12000 every 5000 gives 0, 5000,
    // 10000.
    for (long long t = o.from_ms; t <= o.to_ms; t += o.every_ms)
        times.push_back((int)t);
}

bool capture_scaled_look(const CaptureOptions& o) {
    // An explicit choice wins, and if both --pixel-look and --scale-look were given, --scale-look
    // wins.
    if (o.pixel_look || o.scale_look)
        return o.scale_look;
    // The drawn height counts supersampling. 720 lines at --supersample 2 reach 1440 and scale,
    // while 1080 lines at N = 1 do not.
    return !o.video.empty() && (long long)o.height * o.supersample >= 1440;
}
