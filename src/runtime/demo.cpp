#include "runtime/demo.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>

#include "elements/diagrams.h"
#include "math/random.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/frame_loop.h"
#include "platform/page.h"
#include "platform/signals.h"
#include "render/gfx.h"
#include "render/images.h"
#include "render/ortho.h"
#include "runtime/clock.h"
#include "runtime/command_line.h"
#include "runtime/demo_state.h"
#include "runtime/director.h"
#include "runtime/failure_message.h"
#include "runtime/music_player.h"
#include "runtime/scene_data.h"
#include "runtime/timeline.h"
#include "scenes/scenes.h"

int screen_width = 1280;
int screen_height = 720;
Uint32 demo_window_id = 0;
bool demo_quit = false;
volatile std::sig_atomic_t demo_signal_received = 0;

// Test-only record of the life-cycle milestones, so a test can tell start-up, running and a
// completed shut-down apart from the outside.
static FILE* demo_trace_file = nullptr;
static bool demo_scale_look = false;
static bool demo_look_warned = false;

bool (*demo_key_hook)(const SDL_Event& event) = nullptr;

// The state right after start-up, for --loop.
static DemoState demo_initial_state;

// The same milestones go to whatever hosts the demo (a web page shows its end screen on them).
void demo_trace(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    platform_announce(line);
    if (!demo_trace_file)
        return;
    fputs(line, demo_trace_file);
    fputc('\n', demo_trace_file);
    fflush(demo_trace_file);
}

// Where the sound device may not be waited for at start-up (a browser), the loop's first passes
// wait for it instead, drawing nothing, and start the clock once it has begun to take the song.
static bool demo_clock_waiting = false;
static Uint64 demo_clock_wait_began = 0;
static int demo_clock_start_ms = 0;

static void demo_start_clock() {
    demo_clock_waiting = false;
    demo_clock.start();
    if (demo_clock_start_ms > 0) {
        demo_clock.start_seconds -= (float)demo_clock_start_ms / 1000.0f;
        demo_clock.update();
    }
}

const SceneEntry scene_table[10] = {
    {scene1_init, scene1_draw, scene1_free}, {scene2_init, scene2_draw, scene2_free},
    {scene3_init, scene3_draw, scene3_free}, {scene4_init, scene4_draw, scene4_free},
    {scene5_init, scene5_draw, scene5_free}, {scene6_init, scene6_draw, scene6_free},
    {scene7_init, scene7_draw, scene7_free}, {scene8_init, scene8_draw, scene8_free},
    {scene9_init, scene9_draw, scene9_free}, {scene10_init, scene10_draw, scene10_free},
};

DemoOptions demo_default_options() {
    DemoOptions options;
    options.music_path = platform_default_music_path();
    return options;
}

DemoOptions demo_options_from(const DemoSwitches& switches) {
    DemoOptions options = demo_default_options();
    options.window.width = switches.width;
    options.window.height = switches.height;
    options.window.fullscreen = switches.fullscreen;
    options.window.display = switches.display;
    options.window.vsync = switches.vsync ? WindowVsync::on : WindowVsync::off;
    options.loop = switches.loop;
    options.director = switches.director;
    options.window.renderer = switches.renderer;
    options.scale_look = switches.scale_look;
    options.verbose = switches.verbose;
    return options;
}

const char* demo_renderer_name() {
    return gfx_renderer_name(gfx_renderer());
}

void demo_apply_test_hooks(DemoOptions* options) {
    // A prepared module instead of the installed one.
    if (const char* path = getenv("OSKE_TEST_MUSIC_PATH"))
        options->music_path = path;
    // The life-cycle milestones (start-up, running, shut-down), appended to a file.
    options->trace_path = getenv("OSKE_TEST_TRACE");
    // The timeline ends after the first frame past this time (ms).
    if (const char* end = getenv("OSKE_TEST_LAST_FRAME_MS"))
        options->last_frame_ms = atoi(end);
    // The timeline and the song start this many ms in, for runs over the end.
    if (const char* start = getenv("OSKE_TEST_START_MS"))
        options->start_ms = atoi(start);
}

void demo_install_signal_handlers() {
    // SDL would turn some of these into SDL_QUIT only once events are pumped, and leave the
    // others to kill us without a shut-down; our own flag covers them all, start-up included,
    // when the song is still being decoded.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    platform_install_stop_handlers(&demo_signal_received);
}

// The inits draw from one random sequence, so this order is part of the picture.
void demo_build_data() {
    load_images();
    scene6_init();
    scene2_init();
    scene4_init();
    scene3_init();
    scene5_init();
    scene7_init();
    scene1_init();
    scene8_init();
    scene10_init();
    diagram_lines_init();
    scene9_init();
    // Fixes where the draws that scene 4 takes while drawing start in the sequence.
    for (int i = 0; i < 50000; ++i)
        random_unit();
}

void demo_free_data() {
    scene6_free();
    scene2_free();
    scene4_free();
    scene3_free();
    scene5_free();
    scene7_free();
    scene1_free();
    scene8_free();
    scene10_free();
    diagram_lines_free();
    scene9_free();
    free_images();
}

static void demo_trace_close() {
    if (demo_trace_file)
        fclose(demo_trace_file);
    demo_trace_file = nullptr;
}

int demo_startup(const DemoOptions& options) {
    demo_install_signal_handlers();
    if (options.trace_path)
        demo_trace_file = fopen(options.trace_path, "a");
    demo_trace("startup");
    screen_width = options.window.width;
    screen_height = options.window.height;
    demo_quit = false;
    if (!create_window(&demo_window, options.window)) {
        gfx_stop();
        SDL_Quit();
        demo_trace("failed");
        demo_trace_close();
        return window_failure == WindowFailure::bad_option ? 2 : 1;
    }
    // Fullscreen from the start: the picture takes the size the window was given.
    SDL_GetWindowSize(demo_window, &screen_width, &screen_height);
    demo_scale_look = options.scale_look;
    demo_look_warned = false;
    if (options.verbose)
        fprintf(stderr, "oske: %s\n", window_renderer_report.c_str());
    if (!music_player.open(options.music_path, options.audio)) {
        music_player.close();
        gfx_stop();
        SDL_Quit();
        demo_trace("failed");
        demo_trace_close();
        return 1;
    }
    demo_build_data();
    clear_colour = background_colour;
    bool may_wait = platform_may_block();
    music_player.play(options.start_ms / 1000.0, may_wait);
    demo_clock_start_ms = options.start_ms;
    demo_clock_waiting = !may_wait && !music_player.device_started();
    demo_clock_wait_began = SDL_GetTicks64();
    if (!demo_clock_waiting)
        demo_start_clock();
    demo_window_id = SDL_GetWindowID(demo_window);
    demo_state_save(&demo_initial_state);
    demo_trace("swap interval %d (vsync %s)", window_swap_interval, window_vsync_report.c_str());
    return 0;
}

void demo_restart() {
    demo_state_restore(demo_initial_state);
    music_player.restart();
    demo_clock.start();
    demo_trace("loop");
}

void demo_handle_event(const SDL_Event& event) {
    if (demo_key_hook && demo_key_hook(event))
        return;
    switch (event.type) {
    case SDL_QUIT:
        demo_quit = true;
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_q || event.key.keysym.sym == SDLK_ESCAPE)
            demo_quit = true;
        else if (event.key.keysym.sym == SDLK_f)
            toggle_fullscreen(demo_window);
        // Alt+Enter, as in most players; a held key repeats nothing.
        else if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
                 (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat)
            toggle_fullscreen(demo_window);
        break;
    case SDL_WINDOWEVENT:
        // Sizes below zero can only come from a forged event; they would make glViewport fail.
        if (event.window.windowID == demo_window_id &&
            event.window.event == SDL_WINDOWEVENT_RESIZED) {
            screen_width = event.window.data1 > 0 ? event.window.data1 : 0;
            screen_height = event.window.data2 > 0 ? event.window.data2 : 0;
        }
        break;
    default:
        break;
    }
}

void demo_poll_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        demo_handle_event(event);
    if (demo_signal_received)
        demo_quit = true;
}

void demo_draw_scenes(int frame_ms, const SceneEntry* table) {
    for (int k = 0; k < scene_count; ++k)
        if (window_active(frame_ms, scene_windows[k]))
            table[k].draw(window_progress(frame_ms, scene_windows[k]));
}

// The look option: widths and sizes in units of a 720-line picture. A fixed back end whose
// driver stops short of the widest line says so once.
static void demo_apply_look_scale() {
    float scale = demo_scale_look && screen_height > 0 ? screen_height / 720.0f : 1.0f;
    if (scale == gfx_look_scale())
        return;
    gfx_set_look_scale(scale);
    GfxLimits limits = gfx_limits();
    if (!demo_look_warned && (picture_widest_line * scale > limits.max_line_width ||
                              picture_largest_point * scale > limits.max_point_size)) {
        fprintf(stderr,
                "oske: at this size the look needs lines of %g px and points of %g px; the %s "
                "renderer stops at %g and %g px (--renderer shader has no limit)\n",
                picture_widest_line * scale, picture_largest_point * scale,
                gfx_renderer_name(gfx_renderer()), limits.max_line_width, limits.max_point_size);
        demo_look_warned = true;
    }
}

void demo_begin_frame() {
    demo_apply_look_scale();
    gfx_enable(GFX_POINT_SMOOTH);
    gfx_smooth_hint_nicest(GFX_POINT_SMOOTH);
    gfx_enable(GFX_LINE_SMOOTH);
    gfx_smooth_hint_nicest(GFX_LINE_SMOOTH);

    gfx_clear_color(clear_colour.x, clear_colour.y, clear_colour.z, 1.0f);
    gfx_line_width(1.0f);
    gfx_depth_mask(true);
    gfx_clear(GFX_COLOR_BUFFER_BIT | GFX_DEPTH_BUFFER_BIT);

    gfx_viewport(0, 0, screen_width, screen_height);
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_load_identity();
    // A window squeezed to zero height would make the aspect undefined: treat it as one pixel.
    int aspect_height = screen_height > 0 ? screen_height : 1;
    gfx_perspective(45.0, (double)(screen_width / (float)aspect_height), 0.01, 1000.0);
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_load_identity();
}

void demo_draw_bands(float frame_t) {
    shade_bottom(0.4f, pulse_envelope(frame_t, 35000.0f, 124000.0f, 12.0f));
    shade_top(0.4f, pulse_envelope(frame_t, 35000.0f, 182000.0f, 12.0f));
    shade_bottom(0.5f, ramp(frame_t, 140000.0f, 160000.0f));
    shade_bottom(0.5f, ramp(frame_t, 180000.0f, 188000.0f));
}

int demo_render_frame() {
    demo_begin_frame();
    demo_clock.update();
    music_player.follow_clock();
    int frame_ms = seconds_to_frame_ms(demo_clock.seconds);
    demo_draw_bands((float)frame_ms);
    demo_draw_scenes(frame_ms);
    return frame_ms;
}

static GfxRenderer demo_loud_renderer = GFX_RENDERER_FIXED;
void demo_quiet_begin() {
    demo_loud_renderer = gfx_renderer();
    gfx_switch(GFX_RENDERER_NULL);
}

void demo_quiet_end() {
    gfx_switch(demo_loud_renderer);
}

bool demo_frame_is_last(int frame_ms) {
    return frame_ms > demo_last_frame_ms || demo_quit;
}

void demo_shutdown() {
    demo_trace("shutdown");
    demo_free_data();
    music_player.close();
    gfx_stop();
    SDL_Quit();
    demo_window = nullptr;
    demo_trace("ended");
    demo_trace_close();
}

// The interactive loop's state between passes: the browser calls each pass separately.
static long demo_frames = 0;
static int demo_frame_ms = 0;
static int demo_loop_last_frame_ms = demo_last_frame_ms;
static bool demo_looping = false; // --loop: the end of the timeline starts it again

bool demo_step() {
    demo_poll_events();
    if (demo_clock_waiting) {
        if (!demo_quit && !music_player.device_started() &&
            SDL_GetTicks64() - demo_clock_wait_began < (Uint64)music_start_wait_ms)
            return true;
        demo_start_clock();
        // The frame that notices may come a while after the device began (a busy page thread
        // delays both): the clock starts where the device is, less its first buffer.
        if (music_player.device != 0) {
            int64_t queued = SDL_GetQueuedAudioSize(music_player.device) / (2 * sizeof(float));
            double ahead = music_player.taken_seconds(queued) - demo_clock_start_ms / 1000.0 -
                           music_player.latency_seconds;
            if (ahead > 0) {
                demo_clock.start_seconds -= (float)ahead;
                demo_clock.update();
            }
        }
    }
    demo_frame_ms = demo_render_frame();
    present_frame(demo_window);
    music_player.pump();
    if (++demo_frames == 1)
        demo_trace("running");
    bool more = !demo_frame_is_last(demo_frame_ms) && demo_frame_ms <= demo_loop_last_frame_ms;
    if (!more && demo_looping && !demo_quit) {
        demo_restart();
        return true;
    }
    return more;
}

void demo_finish() {
    demo_trace("frames %ld last %d resyncs %d", demo_frames, demo_frame_ms, music_player.resyncs);
    demo_shutdown();
}

void demo_context_restored() {
    gfx_restart();
    // The textures went with the context: the pictures are made again, in their slots.
    image_count = 0;
    load_images();
}

int demo_run(const DemoOptions& options) {
    if (options.director)
        return director_run(options);
    int status = demo_startup(options);
    if (status != 0) {
        platform_show_error(failure_last());
        return status;
    }
    demo_frames = 0;
    demo_frame_ms = 0;
    demo_loop_last_frame_ms = options.last_frame_ms;
    demo_looping = options.loop;
    platform_run_frame_loop({demo_step, demo_finish, demo_context_restored});
    return 0;
}
