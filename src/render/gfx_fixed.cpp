// The fixed back end: every call of the layer is the OpenGL 1.x or GLU call the demo has always
// made, with the same arguments, so its frames are the frames it always drew.
#include <GL/gl.h>
#include <GL/glu.h>

#include "render/gfx_backend.h"

// The table is indexed by the GfxPrimitive value itself, so its entries must stay in the order
// that enum declares its primitives; the capability and blend-factor tables below follow their
// enums the same way.
static GLenum fixed_primitive(GfxPrimitive primitive) {
    static const GLenum modes[] = {GL_POINTS,    GL_LINES,          GL_LINE_LOOP,    GL_LINE_STRIP,
                                   GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS};
    return modes[primitive];
}

static GLenum fixed_capability(GfxCapability capability) {
    static const GLenum caps[] = {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LINE_SMOOTH,
                                  GL_POINT_SMOOTH};
    return caps[capability];
}

static GLenum fixed_factor(GfxBlendFactor factor) {
    static const GLenum factors[] = {GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    return factors[factor];
}

// Starting cannot fail, and stop, resume and suspend do nothing here: every call below goes
// straight to the current context, so this back end keeps no state of its own to hand back.
static bool fixed_start() {
    return true;
}
static void fixed_nothing() {}

static GfxLimits fixed_limits() {
    GfxLimits limits;
    // Each range starts as 1 to 1 and is reset before the second query, so a query that writes
    // nothing reports a maximum of 1 rather than the line result; element 1 is the upper end of
    // the range.
    GLfloat range[2] = {1.0f, 1.0f};
    // OpenGL 1.1's names for the smooth ranges: Windows' headers stop at 1.1.
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    limits.max_line_width = range[1];
    range[0] = range[1] = 1.0f;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    limits.max_point_size = range[1];
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits.max_viewport);
    return limits;
}

static void fixed_enable(GfxCapability capability, bool on) {
    if (on)
        glEnable(fixed_capability(capability));
    else
        glDisable(fixed_capability(capability));
}
static bool fixed_is_enabled(GfxCapability capability) {
    return glIsEnabled(fixed_capability(capability)) == GL_TRUE;
}
static void fixed_smooth_hint_nicest(GfxCapability smoothing) {
    // Only GFX_POINT_SMOOTH selects the point hint; any other capability sets the line hint.
    glHint(smoothing == GFX_POINT_SMOOTH ? GL_POINT_SMOOTH_HINT : GL_LINE_SMOOTH_HINT, GL_NICEST);
}
static void fixed_blend_func(GfxBlendFactor source, GfxBlendFactor destination) {
    glBlendFunc(fixed_factor(source), fixed_factor(destination));
}
static void fixed_depth_mask(bool write) {
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}
// The layer's bits are translated one by one and any other bit is dropped; with neither bit set,
// glClear receives 0 and clears nothing.
static void fixed_clear(unsigned bits) {
    GLbitfield mask = 0;
    if (bits & GFX_COLOR_BUFFER_BIT)
        mask |= GL_COLOR_BUFFER_BIT;
    if (bits & GFX_DEPTH_BUFFER_BIT)
        mask |= GL_DEPTH_BUFFER_BIT;
    glClear(mask);
}
static void fixed_matrix_mode(GfxMatrixMode mode) {
    glMatrixMode(mode == GFX_PROJECTION ? GL_PROJECTION : GL_MODELVIEW);
}

static void fixed_begin(GfxPrimitive primitive) {
    glBegin(fixed_primitive(primitive));
}

static void fixed_client_state(GfxClientArray array, bool on) {
    // Anything other than the colour array is taken as the vertex array.
    GLenum which = array == GFX_COLOR_ARRAY ? GL_COLOR_ARRAY : GL_VERTEX_ARRAY;
    if (on)
        glEnableClientState(which);
    else
        glDisableClientState(which);
}
static void fixed_vertex_pointer(int size, int stride, const void* pointer) {
    // Components are always floats, and stride is the byte distance between vertices, with 0
    // meaning tightly packed. The pointer is read when the arrays are drawn, so the data must
    // still be there at fixed_draw_arrays.
    glVertexPointer(size, GL_FLOAT, stride, pointer);
}
static void fixed_color_pointer(int size, int stride, const void* pointer) {
    glColorPointer(size, GL_FLOAT, stride, pointer);
}
static void fixed_draw_arrays(GfxPrimitive primitive, int first, int count) {
    glDrawArrays(fixed_primitive(primitive), first, count);
}

static unsigned fixed_make_picture_texture(const unsigned char* rgba, int width, int height) {
    GLuint texture = 0;
    // The new texture stays bound to GL_TEXTURE_2D after this returns. gluBuild2DMipmaps rescales
    // a side that is not a power of two and uploads every level down to 1 x 1, the levels
    // gfx_build_mipmaps reproduces for back ends without GLU; the 4 asks for four components per
    // texel.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}
static void fixed_bind_texture(unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
}

static void fixed_read_pixels_rgb(int x, int y, int width, int height, unsigned char* rgb) {
    // Alignment 1 packs each row as exactly width * 3 bytes, so a 5-pixel row takes 15 bytes
    // instead of being padded to 16; the setting stays in force after this call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the frame before the swap, so this must run before the window
    // presents; rows arrive bottom row first.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}
static GfxError fixed_get_error() {
    // The cast keeps glGetError's code unchanged, so GfxError's values must equal GL's error
    // codes.
    return (GfxError)glGetError();
}

static void fixed_vertex2f(float x, float y) {
    glVertex2f(x, y);
}
static void fixed_vertex3fv(const float* v) {
    glVertex3fv(v);
}

// Initialised by position, so every entry must stay in the order of GfxBackend's fields; each
// lambda captures nothing, which lets it convert to the function pointer its field holds.
const GfxBackend gfx_fixed_backend = {
    fixed_start,
    fixed_nothing,
    fixed_nothing,
    fixed_nothing,
    fixed_limits,
    fixed_enable,
    fixed_is_enabled,
    fixed_smooth_hint_nicest,
    fixed_blend_func,
    fixed_depth_mask,
    [](float width) { glLineWidth(width); },
    [](float size) { glPointSize(size); },
    [](float r, float g, float b, float a) { glClearColor(r, g, b, a); },
    fixed_clear,
    [](int x, int y, int width, int height) { glViewport(x, y, width, height); },
    fixed_matrix_mode,
    [] { glLoadIdentity(); },
    [] { glPushMatrix(); },
    [] { glPopMatrix(); },
    [](float x, float y, float z) { glTranslatef(x, y, z); },
    [](float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); },
    [](float x, float y, float z) { glScalef(x, y, z); },
    [](double fovy, double aspect, double z_near, double z_far) {
        gluPerspective(fovy, aspect, z_near, z_far);
    },
    [](double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
       double uz) { gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz); },
    [](double l, double r, double b, double t, double n, double f) { glOrtho(l, r, b, t, n, f); },
    fixed_begin,
    [] { glEnd(); },
    fixed_vertex3fv,
    fixed_vertex2f,
    [](float r, float g, float b, float a) { glColor4f(r, g, b, a); },
    [](float s, float t) { glTexCoord2f(s, t); },
    fixed_client_state,
    fixed_vertex_pointer,
    fixed_color_pointer,
    fixed_draw_arrays,
    fixed_make_picture_texture,
    fixed_bind_texture,
    [] { glFinish(); },
    fixed_nothing, // a buffer swap sends the commands; the demo never flushed on its own
    fixed_read_pixels_rgb,
    fixed_get_error,
    fixed_nothing, // the window's buffer is the one drawn into
};
