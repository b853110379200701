// Flat shapes and text over the picture in window pixels (origin top left), for the director's
// heads-up display. Text is stb's line font, the one the contact sheet labels are written in.
#pragma once

struct HudColour {
    float r, g, b, a;
};

// Opens and closes a stretch of overlay drawing: pixel coordinates, blending on, nothing of
// the scenes' GL state changed once closed.
void hud_overlay_begin(int width, int height);
void hud_overlay_end();

void hud_rect(float x0, float y0, float x1, float y1, HudColour colour);
void hud_line(float x0, float y0, float x1, float y1, HudColour colour);
// Text at (x, y), its top left, `scale` pixels per font unit (2: 14-pixel capitals).
void hud_text(float x, float y, const char* text, float scale, HudColour colour);
// The width the text takes at `scale`.
float hud_text_width(const char* text, float scale);
