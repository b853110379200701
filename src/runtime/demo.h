// The demo's life cycle as library functions: start-up, one frame, shut-down. The interactive
// program and the offline capture run the very same sequence; only the clock and the
// presentation differ.
#pragma once

#include <SDL.h>
#include <csignal>

#include "runtime/timeline.h"
#include "runtime/window.h"

struct DemoOptions {
    const char* music_path;           // the soundtrack to load
    bool audio = true;                // false: no audio device, the song is decoded for positions
    const char* trace_path = nullptr; // test-only: life-cycle milestones are appended here
    int last_frame_ms = demo_last_frame_ms; // test-only: an earlier end of the timeline
    int start_ms = 0;      // test-only: the timeline and the song start this far in
    bool loop = false;     // start again at the end, until quit
    bool director = false; // the director: paused at 0, the heads-up display, its keys
    WindowOptions window;
    bool scale_look = false; // widths follow the drawable's height: the 1280 x 720 look at any size
    bool verbose = false;    // say on standard error which renderer draws, and why
};

DemoOptions demo_default_options();
struct DemoSwitches;
// The options the command line's switches ask for.
DemoOptions demo_options_from(const DemoSwitches& switches);
// The test suite's OSKE_TEST_* variables (module path, trace file, a shorter or later timeline);
// none is set in normal use.
void demo_apply_test_hooks(DemoOptions* options);

extern int screen_width;
extern int screen_height;
extern Uint32 demo_window_id;
extern bool demo_quit; // latched: later events do not clear it
// A terminating signal was received (interrupt, terminate, hang-up, quit, broken pipe).
extern volatile std::sig_atomic_t demo_signal_received;

struct SceneEntry {
    void (*init)();
    void (*draw)(float progress);
    void (*free)();
};
extern const SceneEntry scene_table[10];

// Consulted first for every event: true when it took the event (the director's keys).
extern bool (*demo_key_hook)(const SDL_Event& event);

// Appends a line to the test-only life-cycle trace, when there is one.
void demo_trace(const char* format, ...);

// The name of the renderer drawing the frames, for the director's display.
const char* demo_renderer_name();

// Every terminating signal ends the demo like a quit request (see demo_poll_events).
void demo_install_signal_handlers();

// Window, music, every scene's data, then music and clock start. Returns 0 on success, else
// the exit status the program should end with (a message has been printed).
int demo_startup(const DemoOptions& options);

// Builds and frees all scene data in the fixed order; the random sequence depends on it.
void demo_build_data();
void demo_free_data();

// Handles one event the way the main loop does (quit keys, fullscreen, resize of our window).
void demo_handle_event(const SDL_Event& event);
// Drains every pending event; a signal received meanwhile counts as a quit request.
void demo_poll_events();

// Steps 2-9 of a loop pass: GL resets, projection, clock, bands, scenes. Returns frame_ms.
int demo_render_frame();
// The per-frame GL resets, clear, viewport and projection: what every scene finds on entry.
void demo_begin_frame();
// The four background bands whose strength follows the frame time.
void demo_draw_bands(float frame_t);
// Draws the scenes of `table` that are active at frame_ms, in timeline order.
void demo_draw_scenes(int frame_ms, const SceneEntry* table = scene_table);
// Around a frame drawn for what it changes, not for its pixels (a replay): every state change
// of a real frame, nothing drawn.
void demo_quiet_begin();
void demo_quiet_end();
// True when the loop ends after the frame just drawn and presented.
bool demo_frame_is_last(int frame_ms);

void demo_shutdown();

// --loop at the end of the run: everything as it was after start-up, the song and the clock
// from 0, so that the second pass draws the first pass's frames.
void demo_restart();

// One pass of the interactive loop after start-up: events, frame, presentation, sound. False
// after the last frame.
bool demo_step();
// After the last pass: the closing trace and the shut-down.
void demo_finish();
// The GL context was lost and given back: what lived in it is made again.
void demo_context_restored();

// The whole interactive program: start-up, then the loop of demo_step() and demo_finish() as
// the platform drives it (on the desktop, all of it before this returns; in a browser, the
// animation frames call on after it returned). Returns the exit status.
int demo_run(const DemoOptions& options);
