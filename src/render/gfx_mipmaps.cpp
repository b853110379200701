// GLU's mipmap building for 8-bit RGBA, step by step in its own arithmetic (single-precision
// box-filter weights, truncation to bytes, rounded 2 x 2 averages), so the levels match its
// bytes exactly.
#include "render/gfx_mipmaps.h"

#include <cmath>

// Shifts away low bits until one or two remain: if the top two bits are both set (v reaches 3) the
// value rounds up to the next power, otherwise down. So 5 gives 4, 6 and 7 give 8, 12 gives 16,
// and zero or a negative value gives 1.
int gfx_mip_nearest_power(int value) {
    if (value <= 0)
        return 1;
    unsigned v = (unsigned)value;
    int power = 1;
    for (;;) {
        if (v == 1)
            return power;
        if (v == 3)
            return power * 4;
        v >>= 1;
        power *= 2;
    }
}

static void gfx_mip_halve(const GfxMipLevel& in, GfxMipLevel* out) {
    // Each side halves with truncation and stops at 1, so an odd side drops its last column or
    // row: 5 x 4 becomes 2 x 2 and input column 4 is never read.
    out->width = in.width > 1 ? in.width / 2 : 1;
    out->height = in.height > 1 ? in.height / 2 : 1;
    out->rgba.assign((size_t)out->width * out->height * 4, 0);
    const unsigned char* s = in.rgba.data();
    const int row = in.width * 4;
    // With one row or one column, neighbours are 4 bytes or one row apart, and each pair is
    // averaged with truncation: 3 and 4 give 3.
    if (in.width == 1 || in.height == 1) { // one row or one column: pairs of neighbours
        int step = in.width == 1 ? row : 4;
        int count = in.width == 1 ? in.height / 2 : in.width / 2;
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                out->rgba[(size_t)i * 4 + k] =
                    (unsigned char)((s[2 * i * step + k] + s[(2 * i + 1) * step + k]) / 2);
        return;
    }
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
            for (int k = 0; k < 4; ++k) {
                // t is the top-left texel of the 2 x 2 block, t[4] its right neighbour and t[row]
                // the one below. Adding 2 before dividing rounds to nearest: 1, 1, 1, 2 give 1,
                // and 2, 2, 2, 1 give 2.
                const unsigned char* t = s + (size_t)2 * y * row + (size_t)2 * x * 4 + k;
                out->rgba[((size_t)y * out->width + x) * 4 + k] =
                    (unsigned char)((t[0] + t[4] + t[row] + t[row + 4] + 2) / 4);
            }
}

// Box filter from width_in x height_in to the output size, with the fractional edge weights
// carried in single precision as GLU carries them.
static void gfx_mip_scale(const unsigned char* in, int width_in, int height_in, GfxMipLevel* out) {
    const int group = 4, row = width_in * 4;
    const int width_out = out->width, height_out = out->height;
    // conv is how many input texels one output texel covers; its whole and fractional parts
    // advance the window [low, high) below, and area is the weight one output texel gathers.
    // Scaling 3 texels to 4 gives convx 0.75, convx_int 0 and convx_float 0.75.
    const float convy = (float)height_in / height_out;
    const float convx = (float)width_in / width_out;
    const int convy_int = (int)std::floor(convy);
    const float convy_float = convy - convy_int;
    const int convx_int = (int)std::floor(convx);
    const float convx_float = convx - convx_int;
    const float area = convx * convy;
    auto at = [&](int x, int y, int k) { return (float)in[(size_t)y * row + x * group + k]; };

    int lowy_int = 0, highy_int = convy_int;
    float lowy_float = 0, highy_float = convy_float;
    for (int i = 0; i < height_out; ++i) {
        // Clamps the window's last row so at() never reads past the picture's final row.
        if (highy_int >= height_in)
            highy_int = height_in - 1;
        int lowx_int = 0, highx_int = convx_int;
        float lowx_float = 0, highx_float = convx_float;
        for (int j = 0; j < width_out; ++j) {
            float totals[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                float& t = totals[k];
                // The four cases are the window spanning several rows and columns, several rows in
                // one column, several columns in one row, or lying inside one texel; edge texels
                // are weighted by the fraction of them the window covers.
                if (highy_int > lowy_int && highx_int > lowx_int) {
                    float y_percent = 1 - lowy_float;
                    t += at(lowx_int, lowy_int, k) * (y_percent * (1 - lowx_float));
                    for (int l = lowx_int + 1; l < highx_int; ++l)
                        t += at(l, lowy_int, k) * y_percent;
                    t += at(highx_int, lowy_int, k) * (y_percent * highx_float);
                    y_percent = highy_float;
                    t += at(lowx_int, highy_int, k) * (y_percent * (1 - lowx_float));
                    for (int l = lowx_int + 1; l < highx_int; ++l)
                        t += at(l, highy_int, k) * y_percent;
                    t += at(highx_int, highy_int, k) * (y_percent * highx_float);
                    for (int m = lowy_int + 1; m < highy_int; ++m)
                        t += at(lowx_int, m, k) * (1 - lowx_float) +
                             at(highx_int, m, k) * highx_float;
                } else if (highy_int > lowy_int) {
                    float x_percent = highx_float - lowx_float;
                    t += at(lowx_int, lowy_int, k) * ((1 - lowy_float) * x_percent);
                    int m = lowy_int + 1;
                    for (; m < highy_int; ++m)
                        t += at(lowx_int, m, k) * x_percent;
                    t += at(lowx_int, m, k) * (x_percent * highy_float);
                } else if (highx_int > lowx_int) {
                    float y_percent = highy_float - lowy_float;
                    t += at(lowx_int, lowy_int, k) * ((1 - lowx_float) * y_percent);
                    int l = lowx_int + 1;
                    for (; l < highx_int; ++l)
                        t += at(l, lowy_int, k) * y_percent;
                    t += at(l, lowy_int, k) * (y_percent * highx_float);
                } else {
                    t += at(lowx_int, lowy_int, k) *
                         ((highy_float - lowy_float) * (highx_float - lowx_float));
                }
                // Texels wholly inside the window add at full weight; in the three narrower cases
                // one of the ranges is empty and this adds nothing.
                for (int m = lowy_int + 1; m < highy_int; ++m)
                    for (int l = lowx_int + 1; l < highx_int; ++l)
                        t += at(l, m, k);
            }
            for (int k = 0; k < 4; ++k)
                out->rgba[((size_t)i * width_out + j) * 4 + k] = (unsigned char)(totals[k] / area);
            // The next window starts where this one ended. For 3 to 4, the first column covers [0,
            // 0.75) of texel 0; for the second, high becomes 0 + 1.5, carried to texel 1 at 0.5,
            // so along x texel 0 weighs 0.25 and texel 1 weighs 0.5.
            lowx_int = highx_int;
            lowx_float = highx_float;
            highx_int += convx_int;
            highx_float += convx_float;
            if (highx_float > 1) {
                highx_float -= 1.0f;
                highx_int++;
            }
        }
        lowy_int = highy_int;
        lowy_float = highy_float;
        highy_int += convy_int;
        highy_float += convy_float;
        if (highy_float > 1) {
            highy_float -= 1.0f;
            highy_int++;
        }
    }
}

std::vector<GfxMipLevel> gfx_build_mipmaps(const unsigned char* rgba, int width, int height) {
    std::vector<GfxMipLevel> levels(1);
    GfxMipLevel& base = levels[0];
    // Each side of level 0 is GLU's nearest power of two; a picture already that size is copied as
    // it is, otherwise it is resampled into that size.
    base.width = gfx_mip_nearest_power(width);
    base.height = gfx_mip_nearest_power(height);
    if (base.width == width && base.height == height) {
        base.rgba.assign(rgba, rgba + (size_t)width * height * 4);
    } else {
        base.rgba.assign((size_t)base.width * base.height * 4, 0);
        if (width == base.width * 2 && height == base.height * 2) {
            GfxMipLevel whole{width, height,
                              std::vector<unsigned char>(rgba, rgba + (size_t)width * height * 4)};
            gfx_mip_halve(whole, &base);
        } else {
            gfx_mip_scale(rgba, width, height, &base);
        }
    }
    // Halves until both sides reach 1, each level made from the one before: an 8 x 2 base gives 8
    // x 2, 4 x 1, 2 x 1 and 1 x 1.
    while (levels.back().width > 1 || levels.back().height > 1) {
        GfxMipLevel next;
        gfx_mip_halve(levels.back(), &next);
        levels.push_back(std::move(next));
    }
    return levels;
}
