// The director: the demo as an instrument. Paused at 0 with a heads-up display, it pauses,
// seeks, steps, changes the speed and loops a scene, with the sound following. What it shows
// is always a frame of the run a 60 fps display shows (see replay.h), wherever it came from.
#pragma once

#include <SDL.h>

#include "runtime/timeline.h"

struct DemoOptions;

constexpr int director_speed_count = 6;
extern const double director_speeds[director_speed_count]; // 1/8 ... 4
constexpr int director_normal_speed = 3;                   // index of 1x
// The soundtrack's bars: 4/4 at eight rows a beat.
constexpr int director_rows_per_bar = 32;
constexpr int director_frame_history = 256; // frame times kept for the graph

struct Director {
    int frame = 0;          // the frame of the 60 fps run shown
    double position_ms = 0; // the picture's time; frame is the last frame at or before it
    bool playing = false;
    int speed_index = director_normal_speed;
    bool loop_scene = false; // the picture wraps within loop_window
    SceneWindow loop_window{0, 0};
    int loop_scene_number = 0; // 1-based
    bool loop_demo = false;    // --loop: back to 0 at the end
    bool hud_visible = true;
    bool shown_valid = false; // shown_state holds the state before `frame`
    double wall_last_ms = 0;
    double last_seek_ms = 0; // what the last jump took: replay and the frame drawn
    double slowest_seek_ms = 0;
    double last_replay_ms = 0; // of which the frames replayed without pixels
    int seeks = 0;
    float frame_ms_history[director_frame_history] = {};
    int history_head = 0;
    int history_count = 0;
    bool sound_started = false;
};

extern Director director;
// The wall clock the director's time runs on, in ms (SDL's performance counter; tests set
// their own).
extern double (*director_wall_ms)();

double director_speed();

// The whole program in director mode: start-up, loop, shut-down. Returns the exit status.
int director_run(const DemoOptions& options);

// Parts of the loop, for the tests.
// After demo_startup() on the virtual clock: the replay begins, the sound opens paused at 0.
bool director_begin(const DemoOptions& options);
// Handles a key of the director's; false for keys it leaves to the demo (quit, fullscreen).
bool director_handle_key(const SDL_KeyboardEvent& key);
// Time goes on by the wall clock, the frame of that time is drawn (the display over it when
// shown), the sound is fed.
void director_frame();
// Shows frame k next: exact, whatever was shown before.
void director_seek_frame(int k);
void director_set_playing(bool play);
void director_set_speed(int index);
void director_toggle_loop();
void director_end();

// The display over the picture; director_frame() calls it.
void director_draw_hud();
