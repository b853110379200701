/*
 * Draws glowing lines and rotated rectangular panels. Each shape is a coloured, alpha-blended base
 * with a pass added on top by additive blending, which reads as a bright core or rim. Panel
 * corners come from one helper that keeps the rotation matrix of the last angles it was given. The
 * blend function and line width are left as the last pass set them.
 */
#include "render/glow.h"

#include <cstring>

#include "math/matrix3.h"
#include "render/gfx.h"

void draw_glow_line(const Vector3& a, const Vector3& b, const Vector3& colour, float width,
                    float alpha, float core_alpha) {
    // The halo is a line `width` pixels wide in the given colour, mixed over what is already there
    // by its alpha.
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_enable(GFX_BLEND);
    gfx_line_width(width);
    gfx_color4f(colour.x, colour.y, colour.z, alpha);
    gfx_begin(GFX_LINES);
    gfx_vertex3fv(&a.x);
    gfx_vertex3fv(&b.x);
    gfx_end();

    // The core is a one-pixel white line added to the halo (source times alpha plus destination),
    // so it brightens instead of covering; with core_alpha 0 it adds nothing.
    gfx_color4f(1.0f, 1.0f, 1.0f, core_alpha);
    gfx_line_width(1.0f);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_begin(GFX_LINES);
    gfx_vertex3fv(&a.x);
    gfx_vertex3fv(&b.x);
    gfx_end();
}

// Bottom-left, bottom-right, top-right, top-left of the rectangle turned by `angles`.
static void panel_corners(const Vector3& centre, const Vector3& angles, float half_width,
                          float half_height, Vector3 corners[4]) {
    // Callers draw several copies of a panel at one set of angles: the matrix of the last
    // angles is kept (compared bit for bit, so the result is exactly a fresh one).
    static Vector3 last_angles;
    static Matrix3 r = make_rotation(0.0f, 0.0f, 0.0f);
    // The comparison is bit for bit, so 0.0 and -0.0 count as different angles and rebuild the
    // matrix.
    if (memcmp(&angles, &last_angles, sizeof angles) != 0) {
        r = make_rotation(angles.x, angles.y, angles.z);
        last_angles = angles;
    }
    // Each corner is an offset in the panel's own z = 0 plane, rotated and then moved to centre;
    // with zero angles, half_width 2 and half_height 1, corner 0 is centre + (-2, -1, 0).
    corners[0] = sum(centre, transformed(Vector3(-half_width, -half_height, 0.0f), r));
    corners[1] = sum(centre, transformed(Vector3(half_width, -half_height, 0.0f), r));
    corners[2] = sum(centre, transformed(Vector3(half_width, half_height, 0.0f), r));
    corners[3] = sum(centre, transformed(Vector3(-half_width, half_height, 0.0f), r));
}

void draw_panel(const Vector3& centre, const Vector3& angles, float half_width, float half_height,
                const Vector3& colour, float fill_alpha, float outline_alpha, float core_alpha) {
    Vector3 c[4];
    panel_corners(centre, angles, half_width, half_height, c);

    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_color4f(colour.x, colour.y, colour.z, fill_alpha);
    gfx_begin(GFX_QUADS);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();

    // The thick outline must not hide the core drawn over it.
    gfx_line_width(4.0f);
    gfx_depth_mask(false);
    gfx_color4f(colour.x, colour.y, colour.z, outline_alpha);
    gfx_begin(GFX_LINE_LOOP);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();
    // Depth writes come back on before the core, so the core and any later drawing write depth
    // again.
    gfx_depth_mask(true);

    gfx_line_width(1.0f);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_color4f(1.0f, 1.0f, 1.0f, core_alpha);
    gfx_begin(GFX_LINE_LOOP);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();
}

void draw_glow_panel(const Vector3& centre, const Vector3& angles, float half_width,
                     float half_height, const Vector3& colour, float fill_alpha,
                     float outline_alpha) {
    Vector3 c[4];
    panel_corners(centre, angles, half_width, half_height, c);

    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_color4f(colour.x, colour.y, colour.z, fill_alpha);
    gfx_begin(GFX_QUADS);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();

    // No line width is set here, so the outline is as wide as the last gfx_line_width call left
    // it.
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_color4f(colour.x, colour.y, colour.z, outline_alpha);
    gfx_begin(GFX_LINE_LOOP);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();
}
