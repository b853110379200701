// The demo's frames as the capture draws them: its own start-up on the virtual clock in a hidden
// headless window, each frame read back as RGB, optionally drawn at a multiple of the size and
// filtered down. Shared by oske-capture and the benchmarks that look at its frames.
#pragma once

#include <string>

#include "output_files.h"
#include "runtime/window.h"

constexpr int capture_max_supersample = 4;

struct FrameSourceOptions {
    std::string music;
    int width = 1280; // the frames handed out
    int height = 720;
    int supersample = 1; // drawn at this multiple of the size, then filtered down
    // Line widths and point sizes follow the drawn height (their 720p weight at any size):
    // the drawing layer's look scale, drawn height / 720.
    bool scaled_look = false;
    RendererChoice renderer = RendererChoice::automatic;
    bool verbose = false; // say which renderer draws, and why
};

// Headless video unless SDL_VIDEODRIVER says otherwise, and the renderer pinned to SSE4.1
// unless native (see capture_options.h). Before anything loads Mesa.
void capture_prepare_environment(bool native);

// Installs the virtual clock and starts the demo drawing at the supersampled size. On failure
// returns false with the reason; *too_big says the size is beyond this GL's viewport.
bool frame_source_start(const FrameSourceOptions& options, std::string* error, bool* too_big);
// Draws frame_ms after the frames before it (events first: a quit request returns -1 before
// drawing). Returns the frame time the demo drew.
int frame_source_render(int frame_ms);
// The same for the frame the 60 fps run shows at frame_ms, reached by replaying the run.
int frame_source_render_run_frame(int frame_ms);
// The frame just drawn, at the output size. Before it is presented.
RgbImage frame_source_read(const FrameSourceOptions& options);
// Presents the frame (the next one draws into a fresh back buffer).
void frame_source_present();
void frame_source_stop();

// Each output pixel the mean of the factor x factor pixels it covers, taken in linear light.
RgbImage downsample_box(const RgbImage& image, int factor);
