#include "runtime/hud_text.h"

#include <vector>

#include "render/gl.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

void hud_overlay_begin(int width, int height) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
}

void hud_overlay_end() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void hud_rect(float x0, float y0, float x1, float y1, HudColour c) {
    glColor4f(c.r, c.g, c.b, c.a);
    glBegin(GL_TRIANGLES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void hud_line(float x0, float y0, float x1, float y1, HudColour c) {
    glColor4f(c.r, c.g, c.b, c.a);
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

void hud_text(float x, float y, const char* text, float scale, HudColour c) {
    // About 270 bytes a character; the display's lines are short.
    static std::vector<char> quads(64 * 1024);
    int count =
        stb_easy_font_print(0.0f, 0.0f, (char*)text, nullptr, quads.data(), (int)quads.size());
    glColor4f(c.r, c.g, c.b, c.a);
    glBegin(GL_TRIANGLES);
    for (int q = 0; q < count; ++q) {
        // Four vertices of 16 bytes (x, y, z, colour) a quad; corners 0 and 2 are opposite.
        const float* v = (const float*)(quads.data() + q * 64);
        float ax = x + v[0] * scale, ay = y + v[1] * scale;
        float bx = x + v[8] * scale, by = y + v[9] * scale;
        glVertex2f(ax, ay);
        glVertex2f(bx, ay);
        glVertex2f(bx, by);
        glVertex2f(ax, ay);
        glVertex2f(bx, by);
        glVertex2f(ax, by);
    }
    glEnd();
}

float hud_text_width(const char* text, float scale) {
    return (float)stb_easy_font_width((char*)text) * scale;
}
