// A small RGB canvas for the reports' plots: points, lines, 7-pixel labels without a font file,
// a heat colour scale, and writing the result as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlotImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3
};

struct Rgb {
    uint8_t r, g, b;
};

// A dark canvas (every channel 16).
PlotImage blank_plot(int width, int height);
// Points outside the canvas are dropped.
void put(PlotImage* image, int x, int y, Rgb c);
void vertical(PlotImage* image, int x, int y0, int y1, Rgb c);
void horizontal(PlotImage* image, int x0, int x1, int y, Rgb c);
// stb_easy_font's quads, one pixel per unit; (x, y) is the top left of the text.
void text(PlotImage* image, int x, int y, const char* s, Rgb c);
// Dark blue through red and yellow to white over 0 ... 1.
Rgb heat(double v);
bool write_plot_png(const std::string& path, const PlotImage& image, std::string* error);
