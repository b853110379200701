/*
 * Draws the overlay through gfx immediate-mode calls. hud_overlay_begin saves the carried state
 * and pushes a pixel-space projection and an identity modelview. Rectangles, lines and text are
 * each emitted in one flat colour. hud_overlay_end pops both matrices and restores the saved
 * state. Drawing has to sit inside one begin and end pair, and pairs cannot nest, because the
 * saved state is a single static.
 */
#include "runtime/hud_text.h"

#include <vector>

#include "render/gfx.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

// What the frame left, put back after the overlay: the next frame finds what it would have
// found without it.
static GfxCarriedState hud_saved_state;

void hud_overlay_begin(int width, int height) {
    hud_saved_state = gfx_carried_state();
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_push_matrix();
    gfx_load_identity();
    // Top 0 and bottom `height` make y run downwards from the window's top left.
    gfx_ortho(0.0, width, height, 0.0, -1.0, 1.0);
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_push_matrix();
    gfx_load_identity();
    gfx_viewport(0, 0, width, height);
    // With depth testing and texturing off, shapes cover the picture in flat colour. Blending lets
    // the panel's alpha show.
    gfx_disable(GFX_DEPTH_TEST);
    gfx_disable(GFX_TEXTURE_2D);
    gfx_disable(GFX_LINE_SMOOTH);
    gfx_enable(GFX_BLEND);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_line_width(1.0f);
}

void hud_overlay_end() {
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_pop_matrix();
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_pop_matrix();
    gfx_restore_carried_state(hud_saved_state);
}

// Two triangles that share the diagonal from (x0, y0) to (x1, y1).
void hud_rect(float x0, float y0, float x1, float y1, HudColour c) {
    gfx_color4f(c.r, c.g, c.b, c.a);
    gfx_begin(GFX_TRIANGLES);
    gfx_vertex2f(x0, y0);
    gfx_vertex2f(x1, y0);
    gfx_vertex2f(x1, y1);
    gfx_vertex2f(x0, y0);
    gfx_vertex2f(x1, y1);
    gfx_vertex2f(x0, y1);
    gfx_end();
}

void hud_line(float x0, float y0, float x1, float y1, HudColour c) {
    gfx_color4f(c.r, c.g, c.b, c.a);
    gfx_begin(GFX_LINES);
    gfx_vertex2f(x0, y0);
    gfx_vertex2f(x1, y1);
    gfx_end();
}

void hud_text(float x, float y, const char* text, float scale, HudColour c) {
    // About 270 bytes a character; the display's lines are short.
    static std::vector<char> quads(64 * 1024);
    // Text is laid out at the origin with no colour and then offset and scaled here, so one layout
    // serves any position and scale. The colour comes from `c`.
    int count =
        stb_easy_font_print(0.0f, 0.0f, (char*)text, nullptr, quads.data(), (int)quads.size());
    gfx_color4f(c.r, c.g, c.b, c.a);
    gfx_begin(GFX_TRIANGLES);
    for (int q = 0; q < count; ++q) {
        // Four vertices of 16 bytes (x, y, z, colour) a quad; corners 0 and 2 are opposite.
        const float* v = (const float*)(quads.data() + q * 64);
        // Floats 0 and 1 are corner 0, and floats 8 and 9 (byte 32) are corner 2. Each quad
        // becomes two triangles.
        float ax = x + v[0] * scale, ay = y + v[1] * scale;
        float bx = x + v[8] * scale, by = y + v[9] * scale;
        gfx_vertex2f(ax, ay);
        gfx_vertex2f(bx, ay);
        gfx_vertex2f(bx, by);
        gfx_vertex2f(ax, ay);
        gfx_vertex2f(bx, by);
        gfx_vertex2f(ax, by);
    }
    gfx_end();
}

float hud_text_width(const char* text, float scale) {
    // stb's width is in font units, so it is multiplied by the scale.
    return (float)stb_easy_font_width((char*)text) * scale;
}
