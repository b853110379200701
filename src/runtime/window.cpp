#include "runtime/window.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "render/gl.h"
#include "runtime/failure_message.h"

SDL_Window* demo_window = nullptr;
static bool window_offscreen = false; // the drawable is a pbuffer, not shown anywhere
WindowFailure window_failure = WindowFailure::none;
int window_swap_interval = 0;

// Adaptive vsync waits for the display unless a frame is late, which it then shows at once
// instead of waiting a whole refresh; drivers without it get plain vsync.
static void window_set_vsync(WindowVsync vsync) {
    if (vsync == WindowVsync::on) {
        if (SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
    } else if (vsync == WindowVsync::off) {
        SDL_GL_SetSwapInterval(0);
    }
    window_swap_interval = SDL_GL_GetSwapInterval();
}

bool create_window(SDL_Window** window_out, const WindowOptions& options) {
    window_failure = WindowFailure::system;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        failure_say(stderr, "oske: cannot initialise video: %s", SDL_GetError());
        return false;
    }
    int displays = SDL_GetNumVideoDisplays();
    if (options.display > 0 && options.display >= displays) {
        window_failure = WindowFailure::bad_option;
        failure_say(stderr,
                    "oske: --display %d: there is no such display (this system has %d, from 0)",
                    options.display, displays < 0 ? 0 : displays);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The windowed size is kept for when fullscreen is left.
    int position = (int)SDL_WINDOWPOS_CENTERED_DISPLAY(options.display);
    SDL_Window* window = SDL_CreateWindow("Quorvent::OSKE", position, position, options.width,
                                          options.height, flags);
    if (!window) {
        failure_say(stderr, "oske: cannot create the window: %s", SDL_GetError());
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        failure_say(stderr, "oske: cannot create the OpenGL context: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    window_offscreen = driver && strcmp(driver, "offscreen") == 0;
    window_set_vsync(options.vsync);
    window_failure = WindowFailure::none;
    *window_out = window;
    return true;
}

void present_frame(SDL_Window* window) {
    SDL_GL_SwapWindow(window);
    if (window_offscreen)
        glFinish();
}

void toggle_fullscreen(SDL_Window* window) {
    Uint32 mode = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (mode == 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_ShowCursor(SDL_ENABLE);
    }
}
