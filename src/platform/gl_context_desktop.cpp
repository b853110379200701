#include "platform/gl_context.h"

#include <SDL.h>

bool platform_gl_has_fixed_pipeline() {
    return true;
}

// OpenGL 3.3 core, forward-compatible as some systems demand for anything past 2.1.
void platform_gl_request_shader_context() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}
