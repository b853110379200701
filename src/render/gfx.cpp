// The drawing layer's front: the current back end and the look scale. Every call is forwarded
// as it comes, so the back end sees the calls in the order the picture makes them.
#include "render/gfx.h"

#include "render/gfx_backend.h"

// Calls reach whichever back end is current; the null one draws nothing and needs no context, so
// calls made before gfx_start go to it.
static const GfxBackend* gfx_backend = &gfx_null_backend;
static GfxRenderer gfx_current = GFX_RENDERER_NULL;
// Indexed by GfxRenderer; the null entry is true from the start and never cleared, so gfx_start
// skips its start and gfx_switch never refuses it.
static bool gfx_started[3] = {false, false, true}; // the null back end needs no context
static float gfx_scale = 1.0f;
// Set by gfx_start only: gfx_switch, gfx_restart and gfx_stop leave it, so gfx_limits reports the
// back end started last.
static GfxLimits gfx_started_limits; // asked once, when the back end starts

// The layer keeps what a frame leaves behind whatever the back end, so that after frames
// replayed on the null back end the real one is handed the state they left.
static GfxCarriedState gfx_carried;

// Pushes every carried field onto the current back end: all five capabilities in enum order,
// blending, depth writes, widths, colour and matrix mode. The widths are stored already scaled, so
// they are not scaled twice; the matrices, viewport, clear colour and bound texture are not
// carried.
static void gfx_hand_over_carried_state() {
    const GfxCarriedState& c = gfx_carried;
    for (int k = 0; k <= GFX_POINT_SMOOTH; ++k)
        gfx_backend->enable((GfxCapability)k, c.enabled[k]);
    gfx_backend->blend_func(c.blend_source, c.blend_destination);
    gfx_backend->depth_mask(c.depth_write);
    gfx_backend->line_width(c.line_width);
    gfx_backend->point_size(c.point_size);
    gfx_backend->color4f(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
    gfx_backend->matrix_mode(c.matrix_mode);
}

GfxCarriedState gfx_carried_state() {
    return gfx_carried;
}

// Hands the state over at once, whichever back end is current, the null one included.
void gfx_restore_carried_state(const GfxCarriedState& state) {
    gfx_carried = state;
    gfx_hand_over_carried_state();
}

// Any value outside the enum falls back to the null back end.
static const GfxBackend* gfx_backend_of(GfxRenderer renderer) {
    switch (renderer) {
    case GFX_RENDERER_FIXED:
        return &gfx_fixed_backend;
    case GFX_RENDERER_SHADER:
        return &gfx_shader_backend;
    case GFX_RENDERER_NULL:
        break;
    }
    return &gfx_null_backend;
}

// Starts a back end only the first time it is asked for; later calls just make it current again. A
// failed start leaves the current back end in place. Unlike gfx_switch, no carried state is handed
// over.
bool gfx_start(GfxRenderer renderer) {
    const GfxBackend* backend = gfx_backend_of(renderer);
    if (!gfx_started[renderer]) {
        if (!backend->start())
            return false;
        gfx_started[renderer] = true;
    }
    gfx_backend->suspend();
    gfx_backend = backend;
    gfx_current = renderer;
    gfx_backend->resume();
    gfx_started_limits = gfx_backend->limits();
    return true;
}

// An unstarted target or the current one is ignored without a word; otherwise the target is handed
// the carried state, so after frames replayed on null it finds what they left.
void gfx_switch(GfxRenderer renderer) {
    if (renderer == gfx_current || !gfx_started[renderer])
        return;
    gfx_backend->suspend();
    gfx_backend = gfx_backend_of(renderer);
    gfx_current = renderer;
    gfx_backend->resume();
    gfx_hand_over_carried_state();
}

// Stops every started real back end and returns the layer to its first state: null back end, scale
// 1, default carried state. The limits are left as they were.
void gfx_stop() {
    gfx_backend->suspend();
    for (int r = GFX_RENDERER_FIXED; r <= GFX_RENDERER_NULL; ++r)
        if (gfx_started[r] && r != GFX_RENDERER_NULL) {
            gfx_backend_of((GfxRenderer)r)->stop();
            gfx_started[r] = false;
        }
    gfx_backend = &gfx_null_backend;
    gfx_current = GFX_RENDERER_NULL;
    gfx_scale = 1.0f;
    gfx_carried = GfxCarriedState();
}

// Nothing to remake on the null back end. The carried state survives the loss and is handed to the
// remade back end.
bool gfx_restart() {
    if (gfx_current == GFX_RENDERER_NULL)
        return true;
    // No stop first: the old names belong to the lost context, and deleting them would only
    // raise errors on the new one.
    if (!gfx_backend->start()) {
        // A failed restart marks this back end unstarted and falls to null, so gfx_switch refuses
        // it until a gfx_start starts it again.
        gfx_started[gfx_current] = false;
        gfx_backend = &gfx_null_backend;
        gfx_current = GFX_RENDERER_NULL;
        return false;
    }
    gfx_backend->resume();
    gfx_hand_over_carried_state();
    return true;
}

GfxRenderer gfx_renderer() {
    return gfx_current;
}

const char* gfx_renderer_name(GfxRenderer renderer) {
    switch (renderer) {
    case GFX_RENDERER_FIXED:
        return "fixed";
    case GFX_RENDERER_SHADER:
        return "shader";
    case GFX_RENDERER_NULL:
        break;
    }
    return "null";
}

GfxLimits gfx_limits() {
    return gfx_started_limits;
}

void gfx_set_look_scale(float scale) {
    // Zero, negative and NaN scales all become 1, since each fails the comparison. At a drawable
    // 1080 high, 1080 / 720 = 1.5 turns gfx_line_width(6) into 9.
    gfx_scale = scale > 0.0f ? scale : 1.0f;
}
float gfx_look_scale() {
    return gfx_scale;
}

void gfx_enable(GfxCapability capability) {
    gfx_carried.enabled[capability] = true;
    gfx_backend->enable(capability, true);
}
void gfx_disable(GfxCapability capability) {
    gfx_carried.enabled[capability] = false;
    gfx_backend->enable(capability, false);
}
bool gfx_is_enabled(GfxCapability capability) {
    // On the null back end the layer's record answers instead of the back end.
    if (gfx_current == GFX_RENDERER_NULL)
        return gfx_carried.enabled[capability];
    return gfx_backend->is_enabled(capability);
}
void gfx_smooth_hint_nicest(GfxCapability smoothing) {
    gfx_backend->smooth_hint_nicest(smoothing);
}
void gfx_blend_func(GfxBlendFactor source, GfxBlendFactor destination) {
    gfx_carried.blend_source = source;
    gfx_carried.blend_destination = destination;
    gfx_backend->blend_func(source, destination);
}
void gfx_depth_mask(bool write) {
    gfx_carried.depth_write = write;
    gfx_backend->depth_mask(write);
}
// Multiplying by exactly 1 leaves every width as it was, so the unscaled look is untouched.
void gfx_line_width(float width) {
    // Recorded scaled, as it is handed over later; a later look scale does not change the record
    // until the next call.
    gfx_carried.line_width = width * gfx_scale;
    gfx_backend->line_width(width * gfx_scale);
}
void gfx_point_size(float size) {
    gfx_carried.point_size = size * gfx_scale;
    gfx_backend->point_size(size * gfx_scale);
}
// Clear colour, clearing and viewport are forwarded unrecorded, so a back end switch does not
// carry them.
void gfx_clear_color(float r, float g, float b, float a) {
    gfx_backend->clear_color(r, g, b, a);
}
void gfx_clear(unsigned bits) {
    gfx_backend->clear(bits);
}
void gfx_viewport(int x, int y, int width, int height) {
    gfx_backend->viewport(x, y, width, height);
}

void gfx_matrix_mode(GfxMatrixMode mode) {
    gfx_carried.matrix_mode = mode;
    gfx_backend->matrix_mode(mode);
}
// Matrix operations are forwarded unrecorded: only the mode is carried, not the matrices.
void gfx_load_identity() {
    gfx_backend->load_identity();
}
void gfx_push_matrix() {
    gfx_backend->push_matrix();
}
void gfx_pop_matrix() {
    gfx_backend->pop_matrix();
}
void gfx_translatef(float x, float y, float z) {
    gfx_backend->translatef(x, y, z);
}
void gfx_rotatef(float degrees, float x, float y, float z) {
    gfx_backend->rotatef(degrees, x, y, z);
}
void gfx_scalef(float x, float y, float z) {
    gfx_backend->scalef(x, y, z);
}
void gfx_perspective(double fovy, double aspect, double z_near, double z_far) {
    gfx_backend->perspective(fovy, aspect, z_near, z_far);
}
void gfx_look_at(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                 double centre_z, double up_x, double up_y, double up_z) {
    gfx_backend->look_at(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z);
}
void gfx_ortho(double left, double right, double bottom, double top, double z_near, double z_far) {
    gfx_backend->ortho(left, right, bottom, top, z_near, z_far);
}

void gfx_begin(GfxPrimitive primitive) {
    gfx_backend->begin(primitive);
}
void gfx_end() {
    gfx_backend->end();
}
void gfx_vertex3fv(const float* v) {
    gfx_backend->vertex3fv(v);
}
void gfx_vertex2f(float x, float y) {
    gfx_backend->vertex2f(x, y);
}
void gfx_color4f(float r, float g, float b, float a) {
    // Recorded on every call, inside begin/end too, so the carried colour is the last one given.
    gfx_carried.colour[0] = r;
    gfx_carried.colour[1] = g;
    gfx_carried.colour[2] = b;
    gfx_carried.colour[3] = a;
    gfx_backend->color4f(r, g, b, a);
}
void gfx_tex_coord2f(float s, float t) {
    gfx_backend->tex_coord2f(s, t);
}

void gfx_enable_client_state(GfxClientArray array) {
    gfx_backend->client_state(array, true);
}
void gfx_disable_client_state(GfxClientArray array) {
    gfx_backend->client_state(array, false);
}
void gfx_vertex_pointer(int size, int stride, const void* pointer) {
    gfx_backend->vertex_pointer(size, stride, pointer);
}
void gfx_color_pointer(int size, int stride, const void* pointer) {
    gfx_backend->color_pointer(size, stride, pointer);
}
void gfx_draw_arrays(GfxPrimitive primitive, int first, int count) {
    gfx_backend->draw_arrays(primitive, first, count);
}

unsigned gfx_make_picture_texture(const unsigned char* rgba, int width, int height) {
    return gfx_backend->make_picture_texture(rgba, width, height);
}
void gfx_bind_texture(unsigned texture) {
    gfx_backend->bind_texture(texture);
}

void gfx_finish() {
    gfx_backend->finish();
}
void gfx_flush() {
    gfx_backend->flush();
}
void gfx_present() {
    gfx_backend->present();
}
void gfx_read_pixels_rgb(int x, int y, int width, int height, unsigned char* rgb) {
    gfx_backend->read_pixels_rgb(x, y, width, height, rgb);
}
GfxError gfx_get_error() {
    return gfx_backend->get_error();
}
