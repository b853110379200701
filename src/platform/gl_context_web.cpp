#include "platform/gl_context.h"

#include <SDL.h>

bool platform_gl_has_fixed_pipeline() {
    return false;
}

// OpenGL ES 3.0 is WebGL 2. No alpha channel: the canvas is opaque.
void platform_gl_request_shader_context() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
}
