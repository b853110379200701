// The single demo window with its GL context and the drawing layer's back end on it, and the
// fullscreen toggle.
#pragma once

#include <string>

struct SDL_Window;

// Which back end of the drawing layer draws: `automatic` keeps the fixed one where the driver
// draws every smooth width the picture uses, and takes the shader one otherwise.
enum class RendererChoice { automatic, fixed, shader };

// The widest smooth line and the largest smooth point the picture draws, in pixels at 720 lines.
constexpr float picture_widest_line = 6.0f;
constexpr float picture_largest_point = 4.0f;

extern SDL_Window* demo_window;

// What the swap of a frame waits for. The capture leaves it to the driver; the demo asks for
// vsync unless told not to.
enum class WindowVsync { driver_default, off, on };

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool hidden = false;     // offline capture: no visible window
    bool fullscreen = false; // desktop fullscreen from the start
    int display = 0;         // SDL's display index
    WindowVsync vsync = WindowVsync::driver_default;
    RendererChoice renderer = RendererChoice::automatic;
};

// Why create_window() failed: the system could not give a window, or the options asked for
// what is not there (a display beyond the last).
enum class WindowFailure { none, system, bad_option };
extern WindowFailure window_failure;

// The swap interval the context runs with after create_window(): -1 adaptive, 1 vsync, 0 none,
// as SDL reports it.
extern int window_swap_interval;
// What became of the vsync asked for, in a few words.
extern std::string window_vsync_report;
// "auto", "fixed" or "shader"; false for anything else.
bool parse_renderer_choice(const char* text, RendererChoice* choice);

// Which back end was taken, and why, in one line (for --verbose).
extern std::string window_renderer_report;

// Creates the window and GL context. On failure prints what failed (with SDL's reason) on
// standard error and returns false.
bool create_window(SDL_Window** window_out, const WindowOptions& options = WindowOptions());
void toggle_fullscreen(SDL_Window* window);
// Shows the frame just drawn. A real window's swap waits for the display when frames come
// faster than it shows them; an offscreen surface (SDL's offscreen driver draws into a
// pbuffer) has no display to wait for, so there the frame is finished before the next one is
// queued, or the renderer would queue frames without bound.
void present_frame(SDL_Window* window);
