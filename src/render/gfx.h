// The drawing layer: the one door between the picture and OpenGL. It speaks the immediate-mode
// subset the demo draws with (begin/end, a matrix stack, blending, wide smooth lines and points,
// mipmapped pictures) and hands it to one of three back ends:
//   fixed  - the same OpenGL 1.x and GLU calls, one for one, as the demo always made;
//   shader - OpenGL 3.3 core / OpenGL ES 3.0: lines and points become coverage-shaded triangles,
//            so widths and smoothing no longer depend on what the driver offers;
//   null   - draws nothing, for replaying frames only for the state they leave behind.
#pragma once

enum GfxRenderer { GFX_RENDERER_FIXED, GFX_RENDERER_SHADER, GFX_RENDERER_NULL };

enum GfxPrimitive {
    GFX_POINTS,
    GFX_LINES,
    GFX_LINE_LOOP,
    GFX_LINE_STRIP,
    GFX_TRIANGLES,
    GFX_TRIANGLE_STRIP,
    GFX_TRIANGLE_FAN,
    GFX_QUADS,
};
enum GfxCapability { GFX_BLEND, GFX_DEPTH_TEST, GFX_TEXTURE_2D, GFX_LINE_SMOOTH, GFX_POINT_SMOOTH };
enum GfxBlendFactor { GFX_ONE, GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA };
enum GfxMatrixMode { GFX_MODELVIEW, GFX_PROJECTION };
enum GfxClientArray { GFX_VERTEX_ARRAY, GFX_COLOR_ARRAY };
enum GfxClearBits { GFX_COLOR_BUFFER_BIT = 1, GFX_DEPTH_BUFFER_BIT = 2 };
enum GfxError {
    GFX_NO_ERROR = 0,
    GFX_INVALID_ENUM = 0x0500,
    GFX_INVALID_VALUE = 0x0501,
    GFX_INVALID_OPERATION = 0x0502,
    GFX_STACK_OVERFLOW = 0x0503,
    GFX_STACK_UNDERFLOW = 0x0504,
    GFX_OUT_OF_MEMORY = 0x0505,
};

// The drawing surface's size limits and widths, as the context reports them.
struct GfxLimits {
    float max_line_width = 1.0f;  // widest smooth line
    float max_point_size = 1.0f;  // largest smooth point
    int max_viewport[2] = {0, 0}; // largest viewport
};

// What a frame leaves behind for the next one besides its pixels: the switches, blending, widths,
// the current colour and matrix mode.
struct GfxCarriedState {
    bool enabled[GFX_POINT_SMOOTH + 1] = {};
    GfxBlendFactor blend_source = GFX_ONE, blend_destination = GFX_ONE;
    bool depth_write = true;
    float line_width = 1.0f, point_size = 1.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GfxMatrixMode matrix_mode = GFX_MODELVIEW;
};
// A checkpoint of a run holds it, and an overlay drawn between frames puts it back, so the next
// frame finds what the frame before left.
GfxCarriedState gfx_carried_state();
void gfx_restore_carried_state(const GfxCarriedState& state);

// --- life cycle -----------------------------------------------------------------------------
// Starts `renderer` on the current GL context (the null renderer needs none). False when the
// context cannot serve it (the shader back end on a context without OpenGL 3.3 or ES 3.0).
bool gfx_start(GfxRenderer renderer);
// Switches the back end mid-run, keeping textures: a replay runs on the null back end between
// frames drawn by a real one. The target must have been started before (fixed or shader).
void gfx_switch(GfxRenderer renderer);
void gfx_stop();
// The GL context was lost and has come back without any object of ours: the current back end
// makes its own again and is handed the state the layer keeps. Textures are their owners' to
// make again. False when the back end cannot start on the context any more.
bool gfx_restart();
GfxRenderer gfx_renderer();
const char* gfx_renderer_name(GfxRenderer renderer);
GfxLimits gfx_limits();

// Line widths and point sizes are multiplied by this before they reach the back end: 1 keeps
// them in pixels; drawable height / 720 keeps the 1280 x 720 look at any size.
void gfx_set_look_scale(float scale);
float gfx_look_scale();

// --- state ----------------------------------------------------------------------------------
void gfx_enable(GfxCapability capability);
void gfx_disable(GfxCapability capability);
bool gfx_is_enabled(GfxCapability capability);
void gfx_smooth_hint_nicest(GfxCapability smoothing); // GFX_LINE_SMOOTH or GFX_POINT_SMOOTH
void gfx_blend_func(GfxBlendFactor source, GfxBlendFactor destination);
void gfx_depth_mask(bool write);
void gfx_line_width(float width);
void gfx_point_size(float size);
void gfx_clear_color(float r, float g, float b, float a);
void gfx_clear(unsigned bits);
void gfx_viewport(int x, int y, int width, int height);

// --- matrices -------------------------------------------------------------------------------
void gfx_matrix_mode(GfxMatrixMode mode);
void gfx_load_identity();
void gfx_push_matrix();
void gfx_pop_matrix();
void gfx_translatef(float x, float y, float z);
void gfx_rotatef(float degrees, float x, float y, float z);
void gfx_scalef(float x, float y, float z);
void gfx_perspective(double fovy, double aspect, double z_near, double z_far);
void gfx_look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                 double centre_z, double up_x, double up_y, double up_z);
void gfx_ortho(double left, double right, double bottom, double top, double z_near, double z_far);

// --- vertices -------------------------------------------------------------------------------
void gfx_begin(GfxPrimitive primitive);
void gfx_end();
void gfx_vertex3fv(const float* v);
void gfx_vertex2f(float x, float y);
void gfx_color4f(float r, float g, float b, float a);
void gfx_tex_coord2f(float s, float t);

// Arrays of floats: positions of 3, colours of 4; stride in bytes, 0 for tightly packed.
void gfx_enable_client_state(GfxClientArray array);
void gfx_disable_client_state(GfxClientArray array);
void gfx_vertex_pointer(int size, int stride, const void* pointer);
void gfx_color_pointer(int size, int stride, const void* pointer);
void gfx_draw_arrays(GfxPrimitive primitive, int first, int count);

// --- pictures -------------------------------------------------------------------------------
// A mipmapped RGBA picture, filtered linearly and repeated at its edges; 0 when none could be
// made. Its levels are those GLU builds: the picture scaled to powers of two, then halved.
unsigned gfx_make_picture_texture(const unsigned char* rgba, int width, int height);
void gfx_bind_texture(unsigned texture);

// --- the frame ------------------------------------------------------------------------------
// Sends what is batched and waits until it is drawn.
void gfx_finish();
// Sends what is batched without waiting (before a buffer swap).
void gfx_flush();
// The frame is done: puts it in the window's buffer, which swaps next. Read-back sees the frame
// before and after this, until the next frame's clear.
void gfx_present();
// Reads the back buffer's RGB rows, bottom row first, packed without padding.
void gfx_read_pixels_rgb(int x, int y, int width, int height, unsigned char* rgb);
// The oldest error the back end has seen since the last call, or GFX_NO_ERROR.
GfxError gfx_get_error();
