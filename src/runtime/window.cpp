#include "runtime/window.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "platform/gl_context.h"
#include "render/gfx.h"
#include "runtime/failure_message.h"

SDL_Window* demo_window = nullptr;
std::string window_renderer_report;
static bool window_offscreen = false; // the drawable is a pbuffer, not shown anywhere
WindowFailure window_failure = WindowFailure::none;
int window_swap_interval = 0;
std::string window_vsync_report;

// Adaptive vsync waits for the display unless a frame is late, which it then shows at once
// instead of waiting a whole refresh; drivers without it get plain vsync.
static void window_set_vsync(WindowVsync vsync) {
    window_vsync_report = "left to the driver";
    if (window_offscreen && vsync != WindowVsync::driver_default) {
        // A pbuffer is shown nowhere: no display to wait for.
        window_vsync_report = "not asked for: offscreen";
        window_swap_interval = SDL_GL_GetSwapInterval();
        return;
    }
    if (vsync == WindowVsync::on) {
        if (SDL_GL_SetSwapInterval(-1) == 0)
            window_vsync_report = "adaptive";
        else if (SDL_GL_SetSwapInterval(1) == 0)
            window_vsync_report = "on (no adaptive vsync here)";
        else
            window_vsync_report = std::string("refused by the driver: ") + SDL_GetError();
    } else if (vsync == WindowVsync::off) {
        window_vsync_report = SDL_GL_SetSwapInterval(0) == 0 ? "off" : "off refused by the driver";
    }
    window_swap_interval = SDL_GL_GetSwapInterval();
}

bool parse_renderer_choice(const char* text, RendererChoice* choice) {
    if (strcmp(text, "auto") == 0)
        *choice = RendererChoice::automatic;
    else if (strcmp(text, "fixed") == 0)
        *choice = RendererChoice::fixed;
    else if (strcmp(text, "shader") == 0)
        *choice = RendererChoice::shader;
    else
        return false;
    return true;
}

typedef void (*WindowGetIntegerv)(unsigned pname, int* data);
typedef const unsigned char* (*WindowGetString)(unsigned name);

// True for a context that still has the fixed-function pipeline: any before 3.2, and a 3.2 or
// later one whose profile mask says compatibility.
static bool window_context_is_compatibility() {
    auto get_string = (WindowGetString)SDL_GL_GetProcAddress("glGetString");
    auto get_integer = (WindowGetIntegerv)SDL_GL_GetProcAddress("glGetIntegerv");
    if (!get_string || !get_integer)
        return false;
    const char* version = (const char*)get_string(0x1F02 /* GL_VERSION */);
    if (!version || strstr(version, "OpenGL ES"))
        return false;
    int major = 0, minor = 0;
    if (sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    if (major < 3 || (major == 3 && minor < 2))
        return true;
    int mask = 0;
    get_integer(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &mask);
    return (mask & 0x2 /* compatibility */) != 0;
}

// A context for the shader back end: OpenGL 3.3 core on the desktop, ES 3.0 in a browser.
static SDL_GLContext window_core_context(SDL_Window* window) {
    platform_gl_request_shader_context();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return context;
}

// Makes the context the choice asks for and starts the drawing layer on it. The fixed back end
// keeps the context SDL makes by default, as the demo always had.
static SDL_GLContext window_start_renderer(SDL_Window* window, RendererChoice choice) {
    char why[256];
    // Where there is no fixed pipeline (a browser), a first context of another kind would even
    // keep the shader back end's from being made (a canvas has one for good).
    if (!platform_gl_has_fixed_pipeline())
        choice = RendererChoice::shader;
    if (choice != RendererChoice::shader) {
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            failure_say(stderr, "oske: cannot create the OpenGL context: %s", SDL_GetError());
            return nullptr;
        }
        if (window_context_is_compatibility() && gfx_start(GFX_RENDERER_FIXED)) {
            GfxLimits limits = gfx_limits();
            bool wide_enough = limits.max_line_width >= picture_widest_line &&
                               limits.max_point_size >= picture_largest_point;
            if (choice == RendererChoice::fixed || wide_enough) {
                snprintf(why, sizeof why,
                         "renderer fixed: %s (smooth lines up to %g px, points up to %g px)",
                         choice == RendererChoice::fixed ? "asked for"
                                                         : "the driver draws every width",
                         limits.max_line_width, limits.max_point_size);
                window_renderer_report = why;
                return context;
            }
            gfx_stop();
            snprintf(why, sizeof why,
                     "renderer shader: the driver's smooth lines stop at %g px and points at "
                     "%g px, the picture needs %g and %g",
                     limits.max_line_width, limits.max_point_size, picture_widest_line,
                     picture_largest_point);
        } else if (choice == RendererChoice::fixed) {
            SDL_GL_DeleteContext(context);
            failure_say(stderr, "oske: the fixed renderer needs an OpenGL compatibility context");
            return nullptr;
        } else {
            snprintf(why, sizeof why, "renderer shader: no compatibility context could be had");
        }
        // The same context serves the shader back end when it is 3.3 or later.
        if (gfx_start(GFX_RENDERER_SHADER)) {
            window_renderer_report = why;
            return context;
        }
        SDL_GL_DeleteContext(context);
    } else {
        snprintf(why, sizeof why, "renderer shader: asked for");
    }
    SDL_GLContext context = window_core_context(window);
    if (!context) {
        failure_say(stderr, "oske: cannot create an OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    if (!gfx_start(GFX_RENDERER_SHADER)) {
        failure_say(stderr, "oske: the shader renderer cannot start on this OpenGL context");
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    window_renderer_report = why;
    return context;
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
    SDL_GLContext context = window_start_renderer(window, options.renderer);
    if (!context) {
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
    gfx_flush();
    gfx_present();
    SDL_GL_SwapWindow(window);
    if (window_offscreen)
        gfx_finish();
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
