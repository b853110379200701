/*
 * Sets up and undoes a flat projection over 0 ... width by 0 ... height, and darkens a screen edge
 * with a fading black band. begin_ortho pushes both the projection and the modelview matrix and
 * end_ortho pops both, so each begin needs exactly one end; both leave modelview as the current
 * mode.
 */
#include "render/ortho.h"

#include "render/gfx.h"

void begin_ortho(float width, float height) {
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_push_matrix();
    gfx_load_identity();
    gfx_ortho(0.0, (double)width, 0.0, (double)height, -1.0, 1.0);
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_push_matrix();
    gfx_load_identity();
}

void end_ortho() {
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_pop_matrix();
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_pop_matrix();
}

// One band: black with `alpha` along the edge at y = edge, transparent along y = inner.
static void shade_band(float edge, float inner, float alpha) {
    gfx_depth_mask(false);
    begin_ortho(1.0f, 1.0f);
    gfx_load_identity();
    gfx_enable(GFX_BLEND);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_begin(GFX_QUADS);
    gfx_color4f(0.0f, 0.0f, 0.0f, alpha);
    // In the 1 x 1 projection y = 0 is the bottom; shade_top(0.2, a) draws alpha a at y = 1,
    // fading to none at y = 0.8.
    gfx_vertex2f(0.0f, edge);
    gfx_vertex2f(1.0f, edge);
    gfx_color4f(0.0f, 0.0f, 0.0f, 0.0f);
    gfx_vertex2f(1.0f, inner);
    gfx_vertex2f(0.0f, inner);
    gfx_end();
    end_ortho();
    gfx_load_identity();
    gfx_depth_mask(true);
}

void shade_bottom(float height, float alpha) {
    if (alpha > 0.0f)
        shade_band(0.0f, height, alpha);
}

void shade_top(float height, float alpha) {
    if (alpha > 0.0f)
        shade_band(1.0f, 1.0f - height, alpha);
}
