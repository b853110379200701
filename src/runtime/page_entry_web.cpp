// What the web page calls besides main: the capture entry (frames on the virtual clock, drawn
// exactly as oske-capture --frames draws them: the 60 fps run's frames, handed back as pixels) and
// the sound's figures the browser tests read.
#include <SDL.h>
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "runtime/capture_frame.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/failure_message.h"
#include "runtime/music_player.h"
#include "runtime/replay.h"
#include "runtime/virtual_clock.h"

static std::vector<uint8_t> page_capture_pixels;
static int page_capture_width = 0;
static int page_capture_height = 0;
static bool page_capture_running = false;

// Starts a capture run at width x height: 0, or 1 when the demo could not start (the page shows
// why).
extern "C" int oske_capture_begin(int width, int height) {
    virtual_clock_install();
    DemoOptions demo = demo_default_options();
    demo.audio = false;
    demo.window.width = width;
    demo.window.height = height;
    if (demo_startup(demo) != 0) {
        virtual_clock_uninstall();
        platform_show_error(failure_last());
        return 1;
    }
    page_capture_width = width;
    page_capture_height = height;
    page_capture_running = true;
    replay_begin();
    return 0;
}

// Draws the frame at frame_ms and returns its RGB rows from the top, valid until the next call;
// null when it could not be drawn at that time.
extern "C" const uint8_t* oske_capture_frame(int frame_ms) {
    int drawn_ms = 0;
    if (!page_capture_running ||
        capture_draw_run_frame(frame_ms, &drawn_ms) != CaptureFrameResult::drawn)
        return nullptr;
    capture_read_frame(page_capture_width, page_capture_height, &page_capture_pixels);
    capture_finish_frame();
    return page_capture_pixels.data();
}

extern "C" void oske_capture_end() {
    if (!page_capture_running)
        return;
    page_capture_running = false;
    demo_shutdown();
    virtual_clock_uninstall();
}

// The song time the audio device has taken from the demo, -1 without a device.
extern "C" double oske_sound_taken_seconds() {
    if (music_player.device == 0)
        return -1.0;
    int64_t queued = SDL_GetQueuedAudioSize(music_player.device) / (2 * sizeof(float));
    return music_player.taken_seconds(queued);
}

// The demo clock as it reads now (the picture shows it as of the last frame), which the sound
// follows.
extern "C" double oske_clock_seconds() {
    if (demo_clock.start_seconds == 0.0f)
        return 0.0;
    return (double)((float)SDL_GetTicks() / 1000.0f - demo_clock.start_seconds);
}

// How often the sound was brought back to the clock (after a stall, a hidden tab).
extern "C" int oske_sound_resyncs() {
    return music_player.resyncs;
}
