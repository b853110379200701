// The fixed back end where there is no fixed pipeline (WebGL 2): it never starts, so the layer
// never forwards anything to it, and the window takes the shader back end.
#include "render/gfx_backend.h"

const GfxBackend gfx_fixed_backend = {.start = []() { return false; }};
