// Photosensitivity report of the demo's own picture: draws every frame at 60 fps on the capture's
// virtual clock, headless, and measures general and red flashes by WCAG 2.3.1 (see
// tools/flash_analysis/flash_analysis.h for how): per scene the worst second, over the whole
// demo the share of seconds over the limit and where they are, and a plot over time.
//
//   build/bench/flash_report [--size WxH] [--fps N] [--from MS] [--to MS] [--music FILE]
//                            [--plot FILE] [--native]
//
// Drawn at 1280 x 720 by default: the demo's lines are so many pixels wide whatever the size,
// so a smaller drawing would give them more of the frame than the viewer sees.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture_options.h"
#include "flash_report.h"
#include "frame_source.h"
#include "runtime/demo.h"
#include "runtime/timeline.h"

namespace {

// The defaults cover the whole capture timeline at 60 fps and 1280 x 720.
struct ReportOptions {
    int width = 1280, height = 720, fps = 60;
    int from_ms = 0, to_ms = capture_timeline_end_ms;
    std::string music = OSKE_BUILT_MUSIC;
    std::string plot = "flash_report.png";
    bool native = false;
};

// Prints the reason and the usage text, then exits with status 2, so a bad option never returns to
// the caller.
[[noreturn]] void usage(const char* why) {
    fprintf(stderr,
            "flash_report: %s\nusage: flash_report [--size WxH] [--fps N] [--from MS] [--to MS] "
            "[--music FILE] [--plot FILE] [--native]\n",
            why);
    exit(2);
}

ReportOptions parse(int argc, char** argv) {
    ReportOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --native is the only option that takes no value; every other option takes the next
        // argument.
        if (a == "--native") {
            o.native = true;
            continue;
        }
        // An option given as the last argument has no value and ends in usage, even when its name
        // is unknown.
        if (i + 1 >= argc)
            usage(("unknown option or missing value: " + a).c_str());
        const char* v = argv[++i];
        if (a == "--size") {
            // Both numbers must parse and both must be positive; "640x" fails because sscanf
            // returns 1.
            if (sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1)
                usage("--size WxH");
        } else if (a == "--fps") {
            o.fps = atoi(v);
            if (o.fps < 1 || o.fps > flash_max_fps)
                usage("--fps 1 ... 64");
        } else if (a == "--from")
            o.from_ms = atoi(v);
        else if (a == "--to")
            o.to_ms = atoi(v);
        else if (a == "--music")
            o.music = v;
        else if (a == "--plot")
            o.plot = v;
        else
            usage(("unknown option " + a).c_str());
    }
    // Checked after the loop, so --from and --to may come in either order. Equal values give a run
    // of exactly one frame.
    if (o.from_ms < 0 || o.to_ms > capture_timeline_end_ms || o.to_ms < o.from_ms)
        usage("--from/--to within 0 ... 200000");
    return o;
}

// Formats milliseconds as minutes:seconds.tenths; for example, 83456 ms gives 1:23.4.
std::string clock_time(int ms) {
    char text[32];
    snprintf(text, sizeof text, "%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    return text;
}

void print_worst(const char* what, const FlashSample* s, FlashKind kind) {
    // A null sample prints a dash in place of a figure.
    if (!s) {
        printf("  %-8s -\n", what);
        return;
    }
    const FlashWindow& w = flash_window(*s, kind);
    printf("  %-8s %2d flashes/s in the second to %7.3f s (%s) over %5.1f %% of the field; "
           "flashing more than 3 times: %5.1f %%%s\n",
           what, w.flashes, s->ms / 1000.0, clock_time(s->ms).c_str(), 100 * w.count_area,
           100 * w.area, w.fails() ? "  FAILS" : "");
}

} // namespace

int main(int argc, char** argv) {
    ReportOptions o = parse(argc, argv);
    capture_prepare_environment(o.native);
    FrameSourceOptions source;
    source.music = o.music;
    source.width = o.width;
    source.height = o.height;
    std::string error;
    bool too_big = false;
    if (!frame_source_start(source, &error, &too_big)) {
        fprintf(stderr, "flash_report: %s\n", error.c_str());
        return 1;
    }
    // The analyser carries state from frame to frame, so frames must be added in time order. The
    // field geometry follows from the size given here.
    FlashAnalyser analyser = flash_begin(o.width, o.height, o.fps);
    const FlashGeometry& g = analyser.geometry;
    printf("Flash report: %dx%d at %d fps, %d ... %d ms\n", o.width, o.height, o.fps, o.from_ms,
           o.to_ms);
    printf("10-degree field %.0f x %.0f px (341 x 256 at 1024 x 768, scaled by height); blocks "
           "of %d px, field %d x %d blocks\n",
           g.field_px_w, g.field_px_h, g.block, g.field_w, g.field_h);
    fflush(stdout);

    std::vector<FlashSample> samples;
    auto started = std::chrono::steady_clock::now();
    // The frame time is computed in long long so that k * 1000 cannot overflow. At 60 fps the
    // times are 0, 16, 33, 50 ms and so on, truncated. The first frame always falls at from_ms,
    // which is never past to_ms, so there is always at least one sample.
    for (long long k = 0;; ++k) {
        long long t = o.from_ms + k * 1000 / o.fps;
        if (t > o.to_ms)
            break;
        // A negative result means the render was interrupted. The source is stopped and the
        // program exits with 130.
        int drawn = frame_source_render((int)t);
        if (drawn < 0) {
            fprintf(stderr, "flash_report: interrupted\n");
            frame_source_stop();
            return 130;
        }
        RgbImage frame = frame_source_read(source);
        frame_source_present();
        // Each sample keeps the time that was actually drawn, paired with the analysis of that
        // frame.
        samples.push_back({drawn, flash_add_frame(&analyser, frame.pixels.data())});
        // Progress is reported every 10 s of demo time; at 60 fps that is every 600 frames.
        if (k > 0 && k % (10 * o.fps) == 0) {
            double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            fprintf(stderr, "flash_report: %d s of demo time, %.0f s\n", drawn / 1000, s);
        }
    }
    frame_source_stop();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The divisions by samples.size() rely on the loop above, which always yields at least one
    // sample.
    printf("\nframes %zu, drawn and analysed in %.0f s (%.1f ms a frame)\n\n", samples.size(),
           seconds, 1000 * seconds / samples.size());
    printf("Per scene, the worst second (flashes a second shared by more than a quarter of some "
           "field, the share of that field):\n");
    std::vector<FlashSpan> scenes;
    for (int i = 0; i < scene_count; ++i) {
        FlashSpan span{scene_windows[i].start, scene_windows[i].end};
        // Every scene is kept for the plot, including scenes outside --from/--to that the report
        // skips.
        scenes.push_back(span);
        if (span.end_ms < o.from_ms || span.start_ms > o.to_ms)
            continue;
        // Only the share of failing seconds uses this filtered copy; flash_worst receives every
        // sample together with the span.
        std::vector<FlashSample> in_scene;
        for (const FlashSample& s : samples)
            if (s.ms >= span.start_ms && s.ms <= span.end_ms)
                in_scene.push_back(s);
        printf("scene %d (%d ... %d ms): seconds over the limit %.1f %% general, %.1f %% red\n",
               i + 1, span.start_ms, span.end_ms,
               100 * flash_failing_share(in_scene, FlashKind::general),
               100 * flash_failing_share(in_scene, FlashKind::red));
        // print_worst receives the same kind that was used to pick the worst sample, so the
        // figures it prints come from that kind's window.
        print_worst("general", flash_worst(samples, FlashKind::general, span), FlashKind::general);
        print_worst("red", flash_worst(samples, FlashKind::red, span), FlashKind::red);
    }

    printf("\nWhole run:\n");
    for (FlashKind kind : {FlashKind::general, FlashKind::red}) {
        const char* name = kind == FlashKind::general ? "general" : "red";
        double sum = 0;
        int most = 0;
        // The mean and the maximum both take each sample's flashes per second for this kind.
        for (const FlashSample& s : samples) {
            sum += flash_window(s, kind).flashes;
            most = std::max(most, flash_window(s, kind).flashes);
        }
        printf("  %-8s flashes per second in the worst field: mean %.2f, most %d; seconds over "
               "the limit: %.2f %%\n",
               name, sum / samples.size(), most, 100 * flash_failing_share(samples, kind));
        std::vector<FlashSpan> stretches = flash_failing_stretches(samples, kind);
        int total = 0;
        // The total is the summed length of the failing stretches; the stretches are then listed
        // one per line.
        for (const FlashSpan& span : stretches)
            total += span.end_ms - span.start_ms;
        printf("  %-8s over the limit in %zu stretch%s, %.1f s in all%s\n", name, stretches.size(),
               stretches.size() == 1 ? "" : "es", total / 1000.0, stretches.empty() ? "" : ":");
        for (const FlashSpan& span : stretches)
            printf("             %8.3f ... %8.3f s (%s ... %s)\n", span.start_ms / 1000.0,
                   span.end_ms / 1000.0, clock_time(span.start_ms).c_str(),
                   clock_time(span.end_ms).c_str());
    }
    size_t either = 0;
    for (const FlashSample& s : samples)
        either += s.frame.general.fails() || s.frame.red.fails();
    printf("  seconds over either limit: %.2f %%\n", 100.0 * either / samples.size());

    PlotImage plot = flash_plot(samples, scenes, o.to_ms);
    // If the plot cannot be written, the program exits with status 1, after the text report has
    // already been printed.
    if (!write_plot_png(o.plot, plot, &error)) {
        fprintf(stderr, "flash_report: %s\n", error.c_str());
        return 1;
    }
    printf("\nwrote %s\n", o.plot.c_str());
    return 0;
}
