// What the director's exact seeks cost and that they land right: the first pass that records
// the checkpoints, then a seek to each of twenty times spread over the demo (in a scattered
// order, backwards and forwards), each compared pixel for pixel with the frame an uninterrupted
// 60 fps run draws at that time (what `oske-capture --from 0 --to T --fps 60` ends on). For
// each time it also prints how much of the frame differs when drawn alone, after nothing.
//
//   build/bench/seek_report [--size WxH] [--music FILE] [--no-compare]
//
// Default 320x180 and the build's song; --no-compare times the seeks only (the uninterrupted
// run drawn for comparison takes a quarter of an hour on a small machine).
//
// Headless (SDL's offscreen driver, no sound device), renderer pinned like the capture's.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/gfx.h"
#include "runtime/demo.h"
#include "runtime/director.h"
#include "runtime/replay.h"
#include "runtime/virtual_clock.h"

namespace {

const int seek_times[20] = {3000,   12000,  21000,  30000,  41000,  50000,  59500,
                            69000,  79500,  89000,  101500, 112000, 124500, 133000,
                            141000, 150000, 160000, 170000, 181000, 199000};
// Visited in this order: far jumps both ways.
const int seek_order[20] = {11, 2, 19, 5, 14, 0, 17, 8, 3, 15, 9, 1, 18, 6, 12, 4, 16, 10, 7, 13};

double now_ms() {
    return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    gfx_read_pixels_rgb(0, 0, screen_width, screen_height, rgb.data());
    return rgb;
}

double share_differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = std::min(a.size(), b.size()) / 3, differ = 0;
    for (size_t i = 0; i < n; ++i)
        differ += memcmp(&a[i * 3], &b[i * 3], 3) != 0;
    return n ? (double)differ / n : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    int width = 320, height = 180;
    std::string music = OSKE_BENCH_MUSIC;
    bool compare = true;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--no-compare"))
            compare = false;
        else if (!strcmp(argv[i], "--size") && i + 1 < argc)
            sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!strcmp(argv[i], "--music") && i + 1 < argc)
            music = argv[++i];
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("GALLIUM_OVERRIDE_CPU_CAPS", "sse4.1", 0);

    virtual_clock_install();
    DemoOptions options = demo_default_options();
    options.music_path = music.c_str();
    options.audio = false;
    options.window.width = width;
    options.window.height = height;
    options.window.hidden = true;
    if (demo_startup(options) != 0)
        return 1;
    if (!director_begin(options))
        return 1;
    director.hud_visible = false;

    double began = now_ms();
    while (!replay_record_for(1000.0)) {
    }
    double first_pass = now_ms() - began;
    printf("first pass: %d frames replayed without pixels in %.0f ms (%.3f ms a frame)\n",
           replay_last_frame(), first_pass, first_pass / replay_last_frame());

    director_frame(); // the first frame begins the run; the seeks follow
    std::vector<std::vector<unsigned char>> sought(20);
    std::vector<double> seek_ms(20), replay_part(20);
    for (int j : seek_order) {
        director_seek_frame(replay_frame_at(seek_times[j]));
        director_frame();
        seek_ms[j] = director.last_seek_ms;
        replay_part[j] = director.last_replay_ms;
        sought[j] = read_frame();
    }

    // The longest replay a seek can need: to the last frame before each checkpoint.
    double slowest_far = 0, slowest_far_replay = 0;
    for (int j : seek_order) {
        int k =
            replay_frame_at(seek_times[j]) / replay_checkpoint_frames * replay_checkpoint_frames;
        director_seek_frame(std::min(k + replay_checkpoint_frames - 1, replay_last_frame()));
        director_frame();
        slowest_far = std::max(slowest_far, director.last_seek_ms);
        slowest_far_replay = std::max(slowest_far_replay, director.last_replay_ms);
    }
    printf("seeks to the frame before a checkpoint (59 frames replayed): slowest %.1f ms, of "
           "which %.1f ms replay\n",
           slowest_far, slowest_far_replay);

    if (!compare) {
        double slowest = 0;
        printf("\n%9s  %9s  %11s\n", "time (ms)", "seek (ms)", "replay (ms)");
        for (int j = 0; j < 20; ++j) {
            slowest = std::max(slowest, seek_ms[j]);
            printf("%9d  %9.1f  %11.1f\n", seek_times[j], seek_ms[j], replay_part[j]);
        }
        printf("\nslowest seek: %.1f ms at %dx%d\n", slowest, width, height);
        director_end();
        demo_shutdown();
        return 0;
    }

    // Each time drawn alone: the state right after start-up, then straight to the frame.
    std::vector<std::vector<unsigned char>> alone(20);
    for (int j = 0; j < 20; ++j) {
        demo_state_restore(replay.checkpoints[0]);
        virtual_clock_set_frame(seek_times[j]);
        demo_render_frame();
        alone[j] = read_frame();
    }

    // The uninterrupted run, every frame drawn for real.
    printf("drawing the uninterrupted 60 fps run for comparison (%d frames)...\n",
           replay_last_frame());
    fflush(stdout);
    demo_state_restore(replay.checkpoints[0]);
    std::vector<std::vector<unsigned char>> straight(20);
    int next_time = 0;
    double run_began = now_ms();
    for (int k = 0; next_time < 20; ++k) {
        virtual_clock_set_frame(replay_frame_ms(k));
        demo_render_frame();
        // Finished as a display's swap would: unpaced, the renderer queues frames without end.
        gfx_finish();
        if (replay_frame_ms(k) == seek_times[next_time])
            straight[next_time++] = read_frame();
    }
    double run_ms = now_ms() - run_began;

    printf("\n%9s  %9s  %14s  %17s\n", "time (ms)", "seek (ms)", "same as run", "alone differs");
    int mismatches = 0;
    double slowest = 0;
    for (int j = 0; j < 20; ++j) {
        bool same = sought[j] == straight[j];
        mismatches += !same;
        slowest = std::max(slowest, seek_ms[j]);
        printf("%9d  %9.1f  %14s  %16.1f%%\n", seek_times[j], seek_ms[j], same ? "yes" : "NO",
               share_differing(alone[j], straight[j]) * 100.0);
    }
    printf("\nslowest seek: %.1f ms; %d of 20 frames differ from the run; the run itself took "
           "%.0f s\n",
           slowest, mismatches, run_ms / 1000.0);
    director_end();
    demo_shutdown();
    return mismatches == 0 ? 0 : 1;
}
