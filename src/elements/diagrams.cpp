/*
 * Keeps heap copies of four figures' point lists and draws them as diagrams that grow with a
 * progress value, each with coloured square markers. diagram_lines_init makes the copies,
 * diagram_lines_free deletes them, and a draw before init or after free falls back to an empty
 * list. Lines and markers each draw a wide translucent pass in their colour, then a thin additive
 * white one.
 */
#include "elements/diagrams.h"

#include "render/gfx.h"
#include "runtime/scene_data.h"

// Each is owned here from diagram_lines_init to diagram_lines_free and is null outside that span.
DiagramLines* diagram_1_lines = nullptr;
DiagramLines* diagram_2_lines = nullptr;
DiagramLines* diagram_3_lines = nullptr;
DiagramLines* diagram_4_lines = nullptr;

// The caller owns the new list and its points; release it only with diagram_lines_delete, which
// frees both.
static DiagramLines* diagram_lines_copy(const Vector3* figure, int count) {
    DiagramLines* lines = new DiagramLines;
    lines->count = count;
    lines->points = new Vector3[count];
    for (int i = 0; i < count; ++i)
        lines->points[i] = figure[i];
    return lines;
}

// Takes the pointer by reference so it is nulled after the delete: a null or already freed list is
// skipped, so freeing twice does nothing.
static void diagram_lines_delete(DiagramLines*& lines) {
    if (!lines)
        return;
    delete[] lines->points;
    delete lines;
    lines = nullptr;
}

void diagram_lines_init() {
    diagram_lines_free(); // a second init must not leak the first copies
    // The second to fourth lists take figure_4, figure_2 and figure_3 in that order, not by their
    // numbers.
    diagram_1_lines = diagram_lines_copy(figure_1, figure_1_size);
    diagram_2_lines = diagram_lines_copy(figure_4, figure_4_size);
    diagram_3_lines = diagram_lines_copy(figure_2, figure_2_size);
    diagram_4_lines = diagram_lines_copy(figure_3, figure_3_size);
}

void diagram_lines_free() {
    diagram_lines_delete(diagram_1_lines);
    diagram_lines_delete(diagram_2_lines);
    diagram_lines_delete(diagram_3_lines);
    diagram_lines_delete(diagram_4_lines);
}

// Turns a reveal fraction into how many points to draw and how strongly to draw the last. Reveal
// is capped at 1, e = reveal × count, points is e rounded down and at most count, and tail is e -
// (points - 1), from 1 up to just under 2. For count 10 and reveal 0.35, e = 3.5, so 3 points are
// drawn with tail 1.5; reveal 1 gives all 10 with tail 1.
DiagramReveal diagram_reveal(int count, float reveal) {
    // Negative and NaN reveals show nothing; the test keeps NaN away from the int cast.
    if (!(reveal > 0.0f) || count <= 0)
        return {0, 1.0f};
    const float e = (reveal < 1.0f ? reveal : 1.0f) * (float)count;
    int n = (int)e;
    if (n > count)
        n = count;
    return {n, e - (float)(n - 1)};
}

void draw_diagram_lines(const DiagramLines& lines, const Vector3& colour, float reveal,
                        float alpha) {
    const DiagramReveal shown = diagram_reveal(lines.count, reveal);
    const int n = shown.points;
    const float body_alpha = 0.6f * alpha;

    // The wide pass writes no depth, so it cannot hide the thin core drawn over the same points
    // next.
    gfx_depth_mask(false);
    gfx_enable(GFX_DEPTH_TEST);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_line_width(6.0f);
    gfx_color4f(colour.x, colour.y, colour.z, body_alpha);
    // The newest point is drawn stronger, so the growing end of the drawing glows.
    gfx_begin(GFX_LINES);
    for (int i = 0; i < n; ++i) {
        // Only the last shown point is brightened, by tail, to between 1 and 2 times the body
        // alpha.
        const float a = i == n - 1 ? body_alpha * shown.tail : body_alpha;
        gfx_color4f(colour.x, colour.y, colour.z, a);
        gfx_vertex3fv(&lines.points[i].x);
    }
    gfx_end();

    // The depth test is still on from above.
    gfx_depth_mask(true);
    gfx_line_width(1.0f);
    // The core is additive white at 1.8 times alpha, through the same n points.
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_color4f(1.0f, 1.0f, 1.0f, 1.8f * alpha);
    gfx_begin(GFX_LINES);
    for (int i = 0; i < n; ++i)
        gfx_vertex3fv(&lines.points[i].x);
    gfx_end();
}

// Draws a square 0.3 units a side around centre in the colour the caller set last, then a thin
// white core over it.
void draw_marker_outline(const Vector3& centre, float alpha) {
    const Vector3 c[4] = {
        sum(centre, Vector3(-0.15f, -0.15f, 0.0f)), sum(centre, Vector3(0.15f, -0.15f, 0.0f)),
        sum(centre, Vector3(0.15f, 0.15f, 0.0f)), sum(centre, Vector3(-0.15f, 0.15f, 0.0f))};

    // The wide pass keeps the depth test as the caller left it; only the thin pass turns it on.
    gfx_depth_mask(false);
    gfx_line_width(4.0f);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_begin(GFX_LINE_LOOP);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();

    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_line_width(1.0f);
    gfx_depth_mask(true);
    gfx_enable(GFX_DEPTH_TEST);
    gfx_color4f(1.0f, 1.0f, 1.0f, 0.6f * alpha);
    gfx_begin(GFX_LINE_LOOP);
    for (const Vector3& v : c)
        gfx_vertex3fv(&v.x);
    gfx_end();
}

// Each coloured marker sets its colour first, because the outline's wide pass draws with the
// current colour.
void draw_marker_blue(const Vector3& centre, float alpha) {
    gfx_color4f(0.1f, 0.1f, 0.8f, alpha);
    draw_marker_outline(centre, alpha);
}

void draw_marker_red(const Vector3& centre, float alpha) {
    gfx_color4f(0.8f, 0.1f, 0.1f, alpha);
    draw_marker_outline(centre, alpha);
}

void draw_marker_purple(const Vector3& centre, float alpha) {
    gfx_color4f(0.5f, 0.3f, 0.65f, alpha);
    draw_marker_outline(centre, alpha);
}

void draw_marker_green(const Vector3& centre, float alpha) {
    gfx_color4f(0.2f, 0.6f, 0.2f, alpha);
    draw_marker_outline(centre, alpha);
}

void draw_marker_grey(const Vector3& centre, float alpha) {
    gfx_color4f(0.2f, 0.2f, 0.2f, alpha);
    draw_marker_outline(centre, alpha);
}

// Drawing before init or after free shows only the markers, with the same state afterwards.
static const DiagramLines diagram_no_lines;

static const DiagramLines& diagram_or_empty(const DiagramLines* lines) {
    return lines ? *lines : diagram_no_lines;
}

void draw_diagram_1(float alpha, float progress) {
    // Progress is stretched by 1.1, so all the lines show from progress 1/1.1, about 0.91, on; the
    // markers fade in with progress × alpha instead.
    draw_diagram_lines(diagram_or_empty(diagram_1_lines), navy_colour, progress * 1.1f, alpha);
    const float m = progress * alpha;
    draw_marker_blue(Vector3(3.0f, -3.5f, 0.0f), m);
    draw_marker_blue(Vector3(1.0f, -0.5f, 0.0f), m);
    draw_marker_red(Vector3(1.0f, -1.5f, 0.0f), m);
    draw_marker_red(Vector3(-3.0f, -3.5f, 0.0f), m);
    draw_marker_purple(Vector3(0.0f, 5.0f, 0.0f), m);
    draw_marker_purple(Vector3(-1.0f, 4.0f, 0.0f), m);
    draw_marker_purple(Vector3(1.0f, 4.0f, 0.0f), m);
    draw_marker_green(Vector3(3.3f, -3.2f, 0.0f), m);
    draw_marker_green(Vector3(3.0f, -3.89f, 0.0f), m);
}

void draw_diagram_2(float alpha, float progress) {
    draw_diagram_lines(diagram_or_empty(diagram_2_lines), red_colour, progress * 1.1f, alpha);
    const float m = progress * alpha;
    draw_marker_red(Vector3(0.0f, 4.0f, 0.0f), m);
    draw_marker_blue(Vector3(-4.9f, 1.5f, 0.0f), m);
    draw_marker_blue(Vector3(-0.5f, -0.3f, 0.0f), m);
}

void draw_diagram_3(float alpha, float progress) {
    draw_diagram_lines(diagram_or_empty(diagram_3_lines), orange_colour, progress * 1.1f, alpha);
    const float m = progress * alpha;
    draw_marker_red(Vector3(-1.0f, 0.5f, 0.0f), m);
    draw_marker_blue(Vector3(3.0f, 0.5f, 0.0f), m);
    draw_marker_purple(Vector3(-1.0f, 5.5f, 0.0f), m);
    draw_marker_purple(Vector3(-2.0f, 4.5f, 0.0f), m);
    draw_marker_purple(Vector3(0.0f, 4.5f, 0.0f), m);
    draw_marker_green(Vector3(3.3f, 0.2f, 0.0f), m);
}

void draw_diagram_4(float alpha, float progress) {
    draw_diagram_lines(diagram_or_empty(diagram_4_lines), purple_colour, progress * 1.1f, alpha);
    const float m = progress * alpha;
    draw_marker_grey(Vector3(0.0f, -4.0f, 0.0f), m);
    draw_marker_blue(Vector3(0.0f, -5.0f, 0.0f), m);
    draw_marker_red(Vector3(-1.0f, 0.2f, 0.0f), m);
    draw_marker_purple(Vector3(0.0f, 4.0f, 0.0f), m);
    draw_marker_blue(Vector3(4.0f, 0.0f, 0.0f), m);
}
