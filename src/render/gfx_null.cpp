// The null back end: draws nothing, so that replaying frames for the state they leave behind
// (the random sequences, the scenes' own records) costs no drawing. What a caller can ask back,
// which capabilities are on, the layer's front answers from the state it carries.
#include "render/gfx_backend.h"

static bool null_start() {
    return true;
}
static void null_nothing() {}
static GfxLimits null_limits() {
    GfxLimits limits;
    limits.max_line_width = 1e9f;
    limits.max_point_size = 1e9f;
    limits.max_viewport[0] = limits.max_viewport[1] = 16384;
    return limits;
}

const GfxBackend gfx_null_backend = {
    null_start,
    null_nothing,
    null_nothing,
    null_nothing,
    null_limits,
    [](GfxCapability, bool) {},
    [](GfxCapability) { return false; },
    [](GfxCapability) {},
    [](GfxBlendFactor, GfxBlendFactor) {},
    [](bool) {},
    [](float) {},
    [](float) {},
    [](float, float, float, float) {},
    [](unsigned) {},
    [](int, int, int, int) {},
    [](GfxMatrixMode) {},
    null_nothing,
    null_nothing,
    null_nothing,
    [](float, float, float) {},
    [](float, float, float, float) {},
    [](float, float, float) {},
    [](double, double, double, double) {},
    [](double, double, double, double, double, double, double, double, double) {},
    [](double, double, double, double, double, double) {},
    [](GfxPrimitive) {},
    null_nothing,
    [](const float*) {},
    [](float, float) {},
    [](float, float, float, float) {},
    [](float, float) {},
    [](GfxClientArray, bool) {},
    [](int, int, const void*) {},
    [](int, int, const void*) {},
    [](GfxPrimitive, int, int) {},
    [](const unsigned char*, int, int) { return 0u; },
    [](unsigned) {},
    null_nothing,
    null_nothing,
    [](int, int, int width, int height, unsigned char* rgb) {
        for (long i = 0; i < 3L * width * height; ++i)
            rgb[i] = 0;
    },
    [] { return GFX_NO_ERROR; },
    null_nothing,
};
