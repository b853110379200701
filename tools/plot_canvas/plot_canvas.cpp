/*
 * Draws into a PlotImage held as row-major RGB bytes, three per pixel. Every drawing call goes
 * through put, which clips to the canvas, so callers may pass coordinates off the edge; heat maps
 * a 0 to 1 value onto a colour, and write_plot_png saves the buffer.
 */
#include "plot_canvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop
#include <stb_image_write.h>

PlotImage blank_plot(int width, int height) {
    PlotImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign((size_t)width * height * 3, 16);
    return image;
}

void put(PlotImage* image, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    uint8_t* p = &image->rgb[((size_t)y * image->width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void vertical(PlotImage* image, int x, int y0, int y1, Rgb c) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        put(image, x, y, c);
}

void horizontal(PlotImage* image, int x0, int x1, int y, Rgb c) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        put(image, x, y, c);
}

void text(PlotImage* image, int x, int y, const char* s, Rgb c) {
    // Each stb_easy_font quad is four vertices of 16 bytes (x, y, z, colour), so 64 bytes per quad
    // with room for 200 quads; the buffer is static and shared by every call.
    static char quads[64 * 200];
    int count = stb_easy_font_print(0, 0, (char*)s, nullptr, quads, sizeof quads);
    for (int q = 0; q < count; ++q) {
        const float* v = (const float*)(quads + q * 64);
        // v[0], v[1] is the quad's first corner and v[8], v[9] the opposite one, so the loops fill
        // the quad's pixel rectangle.
        for (int py = (int)v[1]; py < (int)v[9]; ++py)
            for (int px = (int)v[0]; px < (int)v[8]; ++px)
                put(image, x + px, y + py, c);
    }
}

Rgb heat(double v) {
    v = std::clamp(v, 0.0, 1.0);
    const double stops[5][3] = {
        {0, 0, 20}, {40, 20, 140}, {200, 30, 60}, {255, 200, 0}, {255, 255, 255}};
    // Four segments between five stops: v = 0.6 gives at = 2.4, i = 2, f = 0.4, so red is 200 + 55
    // * 0.4 = 222; v = 1 gives i = 3 with f = 1, which is exactly the last stop.
    double at = v * 4;
    int i = std::min(3, (int)at);
    double f = at - i;
    auto mix = [&](int c) {
        return (uint8_t)std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f);
    };
    return {mix(0), mix(1), mix(2)};
}

bool write_plot_png(const std::string& path, const PlotImage& image, std::string* error) {
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                        image.width * 3)) {
        *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}
