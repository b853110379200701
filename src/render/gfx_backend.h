// What every back end of the drawing layer provides: one table of functions, filled in by
// gfx_fixed.cpp, gfx_shader.cpp and gfx_null.cpp. The front (gfx.cpp) only forwards.
#pragma once

#include "render/gfx.h"

struct GfxBackend {
    bool (*start)();
    void (*stop)();
    // Called when the layer turns to this back end, and away from it: state that only the
    // layer knows must reach the context again.
    void (*resume)();
    void (*suspend)();
    GfxLimits (*limits)();

    void (*enable)(GfxCapability capability, bool on);
    bool (*is_enabled)(GfxCapability capability);
    void (*smooth_hint_nicest)(GfxCapability smoothing);
    void (*blend_func)(GfxBlendFactor source, GfxBlendFactor destination);
    void (*depth_mask)(bool write);
    void (*line_width)(float width);
    void (*point_size)(float size);
    void (*clear_color)(float r, float g, float b, float a);
    void (*clear)(unsigned bits);
    void (*viewport)(int x, int y, int width, int height);

    void (*matrix_mode)(GfxMatrixMode mode);
    void (*load_identity)();
    void (*push_matrix)();
    void (*pop_matrix)();
    void (*translatef)(float x, float y, float z);
    void (*rotatef)(float degrees, float x, float y, float z);
    void (*scalef)(float x, float y, float z);
    void (*perspective)(double fovy, double aspect, double z_near, double z_far);
    void (*look_at)(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                    double centre_z, double up_x, double up_y, double up_z);
    void (*ortho)(double left, double right, double bottom, double top, double z_near,
                  double z_far);

    void (*begin)(GfxPrimitive primitive);
    void (*end)();
    void (*vertex3fv)(const float* v);
    void (*vertex2f)(float x, float y);
    void (*color4f)(float r, float g, float b, float a);
    void (*tex_coord2f)(float s, float t);

    void (*client_state)(GfxClientArray array, bool on);
    void (*vertex_pointer)(int size, int stride, const void* pointer);
    void (*color_pointer)(int size, int stride, const void* pointer);
    void (*draw_arrays)(GfxPrimitive primitive, int first, int count);

    unsigned (*make_picture_texture)(const unsigned char* rgba, int width, int height);
    void (*bind_texture)(unsigned texture);

    void (*finish)();
    void (*flush)();
    void (*read_pixels_rgb)(int x, int y, int width, int height, unsigned char* rgb);
    GfxError (*get_error)();
    // The frame is drawn: before the window's buffers swap, it must be in the window's.
    void (*present)();
};

extern const GfxBackend gfx_fixed_backend;
extern const GfxBackend gfx_shader_backend;
extern const GfxBackend gfx_null_backend;
