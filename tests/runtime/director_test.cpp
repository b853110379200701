// The director in process: real SDL key events, a real Mesa context (offscreen), the real
// soundtrack through libopenmpt and SDL's dummy audio device. Its wall clock is the test's, so
// time moves only when a test says so; the sound device runs on real time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "render/gfx.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/director.h"
#include "runtime/director_sound.h"
#include "runtime/music_player.h"
#include "runtime/replay.h"
#include "runtime/virtual_clock.h"

namespace {

constexpr int W = 160, H = 90;
double test_wall = 1000.0;
double test_wall_ms() {
    return test_wall;
}

void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = demo_window_id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    demo_poll_events();
}

std::vector<unsigned char> picture() {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    gfx_read_pixels_rgb(0, 0, screen_width, screen_height, rgb.data());
    return rgb;
}

// A frame of the director, read back before the next is drawn.
std::vector<unsigned char> show() {
    director_frame();
    return picture();
}

// The song time, at its own tempo, at which the row the director's sound is at begins.
double song_time_of_row() {
    music_player.timeline_index_at(music_player.song_seconds);
    int order = director_sound.module->get_current_order();
    int row = director_sound.module->get_current_row();
    for (const MusicRowMark& mark : music_player.timeline)
        if (mark.order == order && mark.row == row)
            return (double)mark.frame / music_rate;
    ADD_FAILURE() << "no row " << order << "/" << row << " in the song's timeline";
    return -1.0;
}

class DirectorMode : public ::testing::Test {
  protected:
    void SetUp() override {
        virtual_clock_install();
        saved_wall_ = director_wall_ms;
        director_wall_ms = test_wall_ms;
        DemoOptions options = demo_default_options();
        options.music_path = OSKE_BUILD_DIR "/music.xm";
        options.audio = false;
        options.window.width = W;
        options.window.height = H;
        options.window.hidden = true;
        options.director = true;
        ASSERT_EQ(demo_startup(options), 0);
        options.audio = true; // the director's own sound, on the dummy device
        ASSERT_TRUE(director_begin(options));
        demo_key_hook = [](const SDL_Event& e) {
            return e.type == SDL_KEYDOWN && director_handle_key(e.key);
        };
        demo_poll_events();
    }
    void TearDown() override {
        demo_key_hook = nullptr;
        director_end();
        demo_shutdown();
        virtual_clock_uninstall();
        director_wall_ms = saved_wall_;
    }
    void wait_wall(double ms) { test_wall += ms; }
    double (*saved_wall_)() = nullptr;
};

} // namespace

TEST_F(DirectorMode, OpensPausedAtZeroWithItsDisplay) {
    EXPECT_EQ(director.frame, 0);
    EXPECT_FALSE(director.playing);
    EXPECT_TRUE(director.hud_visible);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(director_sound.device), SDL_AUDIO_PAUSED);
    std::vector<unsigned char> with = show();
    press(SDLK_h);
    EXPECT_FALSE(director.hud_visible);
    std::vector<unsigned char> without = show();
    EXPECT_NE(with, without) << "the display draws nothing";
    // Hidden, the picture is the run's own frame: the display left no state behind.
    EXPECT_EQ(show(), without);
    press(SDLK_h);
    EXPECT_TRUE(director.hud_visible);
}

TEST_F(DirectorMode, PauseHoldsPictureAndSound) {
    director.hud_visible = false;
    press(SDLK_SPACE);
    ASSERT_TRUE(director.playing);
    wait_wall(500.0);
    show();
    EXPECT_EQ(director.frame, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    press(SDLK_SPACE);
    ASSERT_FALSE(director.playing);
    std::vector<unsigned char> held = show();
    int frame = director.frame;
    double heard = director_sound.heard_seconds();
    Uint32 queued = SDL_GetQueuedAudioSize(director_sound.device);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(director_sound.device), SDL_AUDIO_PAUSED);
    // Time passes, on the wall and for the device: nothing moves.
    for (int i = 0; i < 3; ++i) {
        wait_wall(400.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(show(), held) << "the picture moved while paused";
    }
    EXPECT_EQ(director.frame, frame);
    EXPECT_EQ(director_sound.heard_seconds(), heard);
    EXPECT_EQ(SDL_GetQueuedAudioSize(director_sound.device), queued);
    // Played again, both go on from where they stood.
    press(SDLK_SPACE);
    EXPECT_NEAR(director_sound.segment_song, frame / 60.0 + director_sound.latency_seconds, 0.002);
    wait_wall(250.0);
    show();
    EXPECT_EQ(director.frame, frame + 15);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(director_sound.device), SDL_AUDIO_PLAYING);
}

TEST_F(DirectorMode, SpeedChangesTheClockAndTheSongsTempoTogether) {
    ASSERT_NE(director_sound.interactive, nullptr) << "libopenmpt has no tempo control";
    press(SDLK_SPACE);
    for (int step = 0; step < 5; ++step)
        press(SDLK_LEFTBRACKET); // down to the slowest, and no further
    const double expected[] = {0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 4.0};
    for (double speed : expected) {
        EXPECT_EQ(director_speed(), speed);
        EXPECT_FALSE(director_sound.silent) << speed;
        EXPECT_DOUBLE_EQ(director_sound.interactive->get_tempo_factor(), speed);
        // The picture's clock: wall time times the speed.
        double before = director.position_ms;
        wait_wall(800.0);
        show();
        EXPECT_NEAR(director.position_ms - before, 800.0 * speed, 1e-6) << speed;
        // The song: two seconds of sound move it on by twice the speed in its own time, read
        // from the rows it reaches (libopenmpt counts its position in seconds of sound).
        double song_before = song_time_of_row();
        std::vector<float> sound(96000 * 2);
        director_sound.module->read_interleaved_stereo(48000, 96000, sound.data());
        EXPECT_NEAR(song_time_of_row() - song_before, 2.0 * speed, 0.1) << speed;
        director_sound.start(director.position_ms / 1000.0, director_speed());
        press(SDLK_RIGHTBRACKET);
    }
}

TEST_F(DirectorMode, LoopWrapsAtTheScenesEnd) {
    director.hud_visible = false;
    // Scene 4 runs 59 ... 79 s; start half a second before its end, inside it only.
    director_seek_frame(replay_frame_at(78500));
    show();
    press(SDLK_l);
    ASSERT_TRUE(director.loop_scene);
    EXPECT_EQ(director.loop_window.start, 59000);
    EXPECT_EQ(director.loop_window.end, 79000);
    press(SDLK_SPACE);
    for (int i = 0; i < 8; ++i) {
        wait_wall(100.0);
        show();
    }
    EXPECT_TRUE(director.playing);
    int start = replay_frame_from(59000);
    EXPECT_GE(director.frame, start);
    EXPECT_LT(director.frame, start + 30) << "the loop did not wrap to the scene's start";
    // L again: the run goes on past the scene's end.
    press(SDLK_l);
    EXPECT_FALSE(director.loop_scene);
}

TEST_F(DirectorMode, KeysSeekToSecondsBarsScenesAndFrames) {
    press(SDLK_RIGHT);
    EXPECT_EQ(director.frame, 60);
    press(SDLK_PAGEDOWN);
    EXPECT_EQ(replay_frame_ms(director.frame), 20000);
    press(SDLK_PAGEDOWN);
    EXPECT_EQ(replay_frame_ms(director.frame), 39500);
    press(SDLK_PAGEUP);
    EXPECT_EQ(replay_frame_ms(director.frame), 20000);
    press(SDLK_LEFT);
    EXPECT_EQ(replay_frame_ms(director.frame), 19000);
    // A bar: the row heard at the new frame opens one (32 rows).
    for (SDL_Keycode direction : {SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT}) {
        int before = director.frame;
        press(direction, KMOD_LSHIFT);
        EXPECT_NE(director.frame, before);
        // Read at the frame's own time (the recorder moves the clock between frames).
        virtual_clock_set_frame(replay_frame_ms(director.frame));
        demo_clock.update();
        int index = music_player.audible_index();
        ASSERT_GE(index, 0);
        EXPECT_EQ(music_player.timeline[(size_t)index].row % director_rows_per_bar, 0)
            << "at " << replay_frame_ms(director.frame) << " ms";
    }
    // Steps: paused, one frame either way.
    int at = director.frame;
    press(SDLK_PERIOD);
    EXPECT_EQ(director.frame, at + 1);
    press(SDLK_COMMA);
    press(SDLK_COMMA);
    EXPECT_EQ(director.frame, at - 1);
    EXPECT_FALSE(director.playing);
    press(SDLK_HOME);
    EXPECT_EQ(director.frame, 0);
}

// A seek lands on the frame the uninterrupted run draws: here the run draws, for real, the
// last stretch before each time in a scene whose frames depend on the ones before (triggers,
// scene state, the random and C library sequences), and the director jumps there from far away.
TEST_F(DirectorMode, SeekLandsOnTheFrameTheRunDraws) {
    director.hud_visible = false;
    struct Stretch {
        int from_ms, to_ms;
    };
    for (Stretch s : {Stretch{40000, 41500}, Stretch{111000, 112000}, Stretch{149500, 150500}}) {
        // The run, drawn for real over the stretch.
        replay_reach(replay_frame_at(s.from_ms));
        std::vector<unsigned char> run;
        for (int k = replay_frame_at(s.from_ms); k <= replay_frame_at(s.to_ms); ++k) {
            virtual_clock_set_frame(replay_frame_ms(k));
            demo_render_frame();
            replay_drawn(k);
            run = picture();
        }
        // The director, from the far end of the demo, then a step away and back.
        director_seek_frame(replay_last_frame() - 1);
        show();
        director_seek_frame(replay_frame_at(s.to_ms));
        EXPECT_EQ(show(), run) << "a seek to " << s.to_ms << " ms";
        press(SDLK_PERIOD);
        show();
        press(SDLK_COMMA);
        EXPECT_EQ(show(), run) << "a step back to " << s.to_ms << " ms";
        EXPECT_EQ(show(), run) << "the same frame drawn again at " << s.to_ms << " ms";
    }
}

// --loop: the second pass draws the first pass's frames.
TEST_F(DirectorMode, RestartDrawsTheFirstPassAgain) {
    auto frame_at = [](int ms) {
        for (int k = 0; replay_frame_ms(k) < ms; ++k)
            replay_quiet_frame(k);
        virtual_clock_set_frame(ms);
        demo_render_frame();
        return picture();
    };
    demo_restart();
    std::vector<unsigned char> first = frame_at(41000);
    demo_restart();
    EXPECT_EQ(frame_at(41000), first);
}
