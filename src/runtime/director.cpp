#include "runtime/director.h"

#include <algorithm>
#include <cmath>

#include "runtime/demo.h"
#include "runtime/director_sound.h"
#include "runtime/music_player.h"
#include "runtime/replay.h"
#include "runtime/virtual_clock.h"
#include "render/gfx.h"
#include "runtime/window.h"

Director director;
const double director_speeds[director_speed_count] = {0.125, 0.25, 0.5, 1.0, 2.0, 4.0};

static double director_default_wall_ms() {
    return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency();
}
double (*director_wall_ms)() = director_default_wall_ms;

// The state before the frame shown, so that the frame can be drawn again (paused, or a display
// faster than the speed) without the run moving on.
static DemoState director_shown_state;

// How long the recorder may run per frame: more while nothing moves.
static const double director_record_paused_ms = 40.0;
static const double director_record_playing_ms = 4.0;
// The sound is started again when it is this far from the picture (song seconds).
static const double director_sound_tolerance = 0.06;

double director_speed() {
    return director_speeds[director.speed_index];
}

// The sound from the picture's time on, heard by the time the device has played its buffer.
static void director_restart_sound() {
    if (!director_sound.module)
        return;
    director_sound.playing = director.playing;
    double ahead = director.playing ? director_sound.latency_seconds * director_speed() : 0.0;
    director_sound.start(director.position_ms / 1000.0 + ahead, director_speed());
    director.sound_started = true;
}

bool director_begin(const DemoOptions& options) {
    director = Director();
    director.loop_demo = options.loop;
    replay_begin();
    if (!director_sound.open(options.music_path, options.audio))
        return false;
    director.wall_last_ms = director_wall_ms();
    director_restart_sound();
    return true;
}

void director_end() {
    director_sound.close();
}

void director_set_playing(bool play) {
    if (play && director.frame >= replay_last_frame() && !director.loop_demo)
        director_seek_frame(0); // played to the end: play again from the start
    director.playing = play;
    director.wall_last_ms = director_wall_ms();
    // Resumed where the picture is, in step with it (a seek while paused moved it).
    director_restart_sound();
}

void director_set_speed(int index) {
    director.speed_index = std::clamp(index, 0, director_speed_count - 1);
    director_restart_sound();
}

void director_seek_frame(int k) {
    k = std::clamp(k, 0, replay_last_frame());
    director.frame = k;
    director.position_ms = replay_frame_ms(k);
    director.wall_last_ms = director_wall_ms();
    director_restart_sound();
}

static int director_current_scene() {
    int ms = replay_frame_ms(director.frame);
    int current = 0;
    for (int i = 0; i < scene_count; ++i)
        if (window_active(ms, scene_windows[i]))
            current = i; // the latest to begin
    return current;
}

void director_toggle_loop() {
    if (director.loop_scene) {
        director.loop_scene = false;
        return;
    }
    int i = director_current_scene();
    director.loop_scene = true;
    director.loop_scene_number = i + 1;
    director.loop_window = scene_windows[i];
}

// The start of the bar before (direction -1) or after (+1) the picture's time, from the rows
// the song plays; -1 when there is none.
static int director_bar_ms(int direction) {
    int now = replay_frame_ms(director.frame);
    // Decode the song's positions a little past where the search may go.
    music_player.timeline_index_at(std::min(music_player.song_seconds, now / 1000.0 + 10.0));
    const std::vector<MusicRowMark>& marks = music_player.timeline;
    int found = -1;
    for (const MusicRowMark& mark : marks) {
        if (mark.row % director_rows_per_bar != 0)
            continue;
        int ms = (int)std::ceil((double)mark.frame * 1000.0 / music_rate);
        // Backwards, a bar begun within the last frame or two counts as the one we are at.
        if (direction < 0 && ms < now - 40)
            found = ms;
        if (direction > 0 && ms > now)
            return ms;
    }
    return direction < 0 ? (found < 0 ? 0 : found) : -1;
}

static int director_scene_start_ms(int direction) {
    int now = replay_frame_ms(director.frame);
    int found = direction < 0 ? 0 : -1;
    for (int i = 0; i < scene_count; ++i) {
        int start = scene_windows[i].start;
        if (direction < 0 && start < now - 40)
            found = std::max(found, start);
        if (direction > 0 && start > now && (found < 0 || start < found))
            found = start;
    }
    return found;
}

bool director_handle_key(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN)
        return false;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    switch (key.keysym.sym) {
    case SDLK_SPACE:
        director_set_playing(!director.playing);
        return true;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        int direction = key.keysym.sym == SDLK_LEFT ? -1 : 1;
        if (shift) {
            int ms = director_bar_ms(direction);
            if (ms >= 0)
                director_seek_frame(replay_frame_from(ms));
        } else {
            director_seek_frame(director.frame + direction * replay_fps);
        }
        return true;
    }
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN: {
        int ms = director_scene_start_ms(key.keysym.sym == SDLK_PAGEUP ? -1 : 1);
        if (ms >= 0)
            director_seek_frame(replay_frame_from(ms));
        return true;
    }
    case SDLK_HOME:
        director_seek_frame(0);
        return true;
    case SDLK_COMMA:
    case SDLK_PERIOD:
        // A step is a still: playing stops first.
        if (director.playing)
            director_set_playing(false);
        director_seek_frame(director.frame + (key.keysym.sym == SDLK_COMMA ? -1 : 1));
        return true;
    case SDLK_LEFTBRACKET:
        director_set_speed(director.speed_index - 1);
        return true;
    case SDLK_RIGHTBRACKET:
        director_set_speed(director.speed_index + 1);
        return true;
    case SDLK_l:
        director_toggle_loop();
        return true;
    case SDLK_h:
        director.hud_visible = !director.hud_visible;
        return true;
    default:
        return false;
    }
}

// Time goes on while playing; at a loop's end or the run's end it wraps or stops.
static void director_advance_time() {
    double now = director_wall_ms();
    double elapsed = now - director.wall_last_ms;
    director.wall_last_ms = now;
    if (!director.playing)
        return;
    director.position_ms += std::max(0.0, elapsed) * director_speed();
    int k = replay_frame_at((int)std::min(director.position_ms, 1e9));
    if (director.loop_scene && replay_frame_ms(k) > director.loop_window.end) {
        director_seek_frame(replay_frame_from(director.loop_window.start));
        return;
    }
    if (k > replay_last_frame()) {
        if (director.loop_demo) {
            director_seek_frame(0);
            return;
        }
        director.frame = replay_last_frame();
        director.position_ms = replay_frame_ms(director.frame);
        director.playing = false;
        director_sound.set_playing(false);
        return;
    }
    director.frame = k;
}

// Draws frame k of the run: the state before it restored when it is shown again, reached
// through the frames between otherwise.
static void director_draw_frame(int k) {
    double began = director_wall_ms();
    // The first frame is no seek: it only begins the run.
    bool jump = director.shown_valid && k != replay.next && k != replay.next - 1;
    if (director.shown_valid && k == replay.next - 1) {
        demo_state_restore(director_shown_state);
        replay.next = k;
    } else {
        replay_reach(k);
    }
    double replayed = director_wall_ms();
    demo_state_save(&director_shown_state);
    director.shown_valid = true;
    virtual_clock_set_frame(replay_frame_ms(k));
    demo_render_frame();
    replay_drawn(k);
    if (jump) {
        gfx_finish();
        director.last_seek_ms = director_wall_ms() - began;
        director.last_replay_ms = replayed - began;
        director.slowest_seek_ms = std::max(director.slowest_seek_ms, director.last_seek_ms);
        ++director.seeks;
    }
}

static void director_follow_sound() {
    if (!director.playing || director_sound.silent || !director_sound.module)
        return;
    director_sound.pump();
    double heard = director_sound.heard_seconds();
    // Only once the device has played past its first buffer does the reading mean anything.
    int64_t taken = director_sound.segment_queued - director_sound.queued_frames();
    if (heard < 0 || taken < 4096)
        return;
    if (std::fabs(heard - director.position_ms / 1000.0) >
        director_sound_tolerance * std::max(1.0, director_speed()))
        director_restart_sound();
}

void director_frame() {
    double began = director_wall_ms();
    director_advance_time();
    director_draw_frame(director.frame);
    if (director.hud_visible)
        director_draw_hud();
    present_frame(demo_window);
    director_follow_sound();
    replay_record_for(director.playing ? director_record_playing_ms : director_record_paused_ms);
    double took = director_wall_ms() - began;
    director.frame_ms_history[director.history_head] = (float)took;
    director.history_head = (director.history_head + 1) % director_frame_history;
    director.history_count = std::min(director.history_count + 1, director_frame_history);
}

// For the test-only trace: where the director stands after each of its keys.
static void director_trace_state() {
    demo_trace("director frame %d playing %d speed %g loop %d display %d", director.frame,
               director.playing ? 1 : 0, director_speed(), director.loop_scene ? 1 : 0,
               director.hud_visible ? 1 : 0);
}

static bool director_key_hook(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || !director_handle_key(event.key))
        return false;
    director_trace_state();
    return true;
}

int director_run(const DemoOptions& options) {
    virtual_clock_install();
    DemoOptions picture = options;
    picture.audio = false; // the picture reads positions only; the director plays the sound
    int status = demo_startup(picture);
    if (status != 0)
        return status;
    if (!director_begin(options)) {
        demo_shutdown();
        return 1;
    }
    demo_key_hook = director_key_hook;
    long frames = 0;
    while (!demo_quit) {
        demo_poll_events();
        if (demo_quit)
            break;
        director_frame();
        if (++frames == 1)
            demo_trace("running");
    }
    demo_key_hook = nullptr;
    director_end();
    demo_shutdown();
    virtual_clock_uninstall();
    return 0;
}
