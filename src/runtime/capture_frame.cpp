/*
 * Runs one capture frame: it sets the virtual clock, lets the demo handle events and draw, reads
 * the pixels back top row first, and then swaps the buffers. The run variant first brings the
 * replay up to the frame. When the time falls between two of the run's frames, it saves the demo
 * state before drawing and restores it afterwards.
 */
#include "runtime/capture_frame.h"

#include <SDL.h>
#include <algorithm>

#include "render/gfx.h"
#include "runtime/demo.h"
#include "runtime/demo_state.h"
#include "runtime/replay.h"
#include "runtime/virtual_clock.h"
#include "runtime/window.h"

CaptureFrameResult capture_draw_frame(int frame_ms, int* drawn_ms) {
    virtual_clock_set_frame(frame_ms);
    demo_poll_events();
    if (demo_quit)
        return CaptureFrameResult::quit;
    *drawn_ms = demo_render_frame();
    // Any drawn time other than frame_ms is reported as clock_missed, and the time that was drawn
    // is still left in drawn_ms.
    return *drawn_ms == frame_ms ? CaptureFrameResult::drawn : CaptureFrameResult::clock_missed;
}

CaptureFrameResult capture_draw_run_frame(int frame_ms, int* drawn_ms) {
    const int k = replay_frame_from(frame_ms);
    replay_reach(k);
    const bool on_run = replay_frame_ms(k) == frame_ms;
    static DemoState before; // large; one capture runs at a time
    if (!on_run)
        demo_state_save(&before);
    const CaptureFrameResult result = capture_draw_frame(frame_ms, drawn_ms);
    if (result == CaptureFrameResult::quit)
        return result;
    if (on_run)
        replay_drawn(replay.next);
    else
        demo_state_restore(before);
    return result;
}

void capture_read_frame(int width, int height, std::vector<uint8_t>* rgb) {
    std::vector<uint8_t> rows((size_t)width * height * 3);
    gfx_read_pixels_rgb(0, 0, width, height, rows.data());
    rgb->resize(rows.size());
    size_t stride = (size_t)width * 3;
    // With height 2, output row 0 is copied from GL row 1 and output row 1 from GL row 0.
    for (int y = 0; y < height; ++y) // GL's rows run bottom to top
        std::copy_n(&rows[(size_t)(height - 1 - y) * stride], stride, &(*rgb)[y * stride]);
}

void capture_finish_frame() {
    gfx_present();
    SDL_GL_SwapWindow(demo_window);
}
