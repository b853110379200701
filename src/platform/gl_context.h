// Which GL contexts the system offers the drawing layer. The desktop has a compatibility context
// (the fixed pipeline) by default and OpenGL 3.3 core for the shader back end; a browser has only
// WebGL 2 (OpenGL ES 3.0), made opaque there, since the page would otherwise blend the canvas's
// alpha with what lies behind it and show another picture than the one read back.
#pragma once

bool platform_gl_has_fixed_pipeline();
// Sets SDL's GL attributes for the context the shader back end runs on.
void platform_gl_request_shader_context();
