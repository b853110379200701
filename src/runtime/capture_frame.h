// One frame of a capture run, the same steps for oske-capture and for the web page's capture
// entry: the virtual clock set to the frame's time, the events, the frame drawn, read back, and
// the buffers swapped. A capture is one run of the demo: the frames before count.
#pragma once

#include <cstdint>
#include <vector>

enum class CaptureFrameResult {
    drawn,
    quit,        // a quit request (a signal, a closed window) came first; nothing was drawn
    clock_missed // the clock gave another time than asked for (see drawn_ms)
};

// Sets the virtual clock to frame_ms, handles pending events and draws the frame; drawn_ms
// receives the time the demo drew.
CaptureFrameResult capture_draw_frame(int frame_ms, int* drawn_ms);
// Draws the frame the 60 fps run shows at frame_ms (replay_begin() once after start-up): the
// run's frames before it are drawn quietly first. A time between two of the run's frames is
// drawn from the state before it, which is then put back, so the run goes on as it would have.
CaptureFrameResult capture_draw_run_frame(int frame_ms, int* drawn_ms);
// The frame just drawn, width x height, as RGB rows from the top.
void capture_read_frame(int width, int height, std::vector<uint8_t>* rgb);
// After the frame is read: the buffers swap, as the demo's own frames do.
void capture_finish_frame();
