/*
 * Turns each RGB frame into per-block mean luminance and saturated-red figures, steps one
 * transition tracker per block and kind, and sums up the second that ends at that frame.
 * flash_begin sizes every per-block vector from the geometry and must come first. flash_add_frame
 * then fills luminance and redness, steps the general and red tracks, and calls window_figures
 * once for each kind. window_figures reuses counts and the summed-area table as scratch, so an
 * analyser handles one frame at a time.
 */
#include "flash_analysis.h"

#include <algorithm>
#include <bit>
#include <cmath>

// The 256 sRGB decodings are computed once, on the first call, by the static table's constructor;
// level 0 gives 0 and level 255 gives 1.
float flash_linear(uint8_t level) {
    static const struct Table {
        float v[256];
        Table() {
            for (int i = 0; i < 256; ++i) {
                double c = i / 255.0;
                // Piecewise sRGB decoding: levels with c <= 0.04045 are on the linear segment, and
                // the rest are on the 2.4 power curve.
                v[i] = (float)(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
            }
        }
    } table;
    return table.v[level];
}

float flash_luminance(float r, float g, float b) {
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

float flash_redness(float r, float g, float b) {
    float sum = r + g + b;
    // Zero unless red holds at least 0.8 of the sum; black (sum 0) also gives 0. Pure linear red
    // (1, 0, 0) gives 320, so a flash_red_step of 20 is a change of 0.0625 in R - G - B.
    if (sum <= 0 || r < flash_red_ratio * sum)
        return 0;
    return std::max(0.0f, (r - g - b) * 320.0f);
}

FlashGeometry flash_geometry(int width, int height) {
    FlashGeometry g;
    g.width = width;
    g.height = height;
    // At 720 rows the field is 240 x 320 pixels, the block is lround(16) = 16, the frame is 80 x
    // 45 blocks and the field is 20 x 15 blocks; ceiling division keeps partial edge blocks.
    g.field_px_h = height * 256.0 / 768.0;
    g.field_px_w = g.field_px_h * 341.0 / 256.0;
    g.block = std::max(1, (int)std::lround(g.field_px_h / 15));
    g.blocks_x = (width + g.block - 1) / g.block;
    g.blocks_y = (height + g.block - 1) / g.block;
    // The clamp makes the field at least one block and never wider or taller than the frame's
    // blocks, so worst_field_blocks always has at least one placement.
    g.field_w = std::clamp((int)std::lround(g.field_px_w / g.block), 1, g.blocks_x);
    g.field_h = std::clamp((int)std::lround(g.field_px_h / g.block), 1, g.blocks_y);
    return g;
}

bool flash_track_step(FlashTrack* t, float value, float step, float darker_below) {
    // The history shifts on every call, the first included, so bit k always means k frames ago.
    t->history <<= 1;
    if (!t->started) {
        t->started = true;
        t->low = t->high = t->extreme = value;
        return false;
    }
    bool turned = false;
    if (t->direction == 0) {
        // The first change from where the sequence began, either way.
        if (value - t->low >= step && t->low < darker_below) {
            t->direction = 1;
            turned = true;
        } else if (t->high - value >= step && value < darker_below) {
            t->direction = -1;
            turned = true;
        } else {
            t->low = std::min(t->low, value);
            t->high = std::max(t->high, value);
        }
        if (turned)
            t->extreme = value;
    } else if (t->direction > 0) {
        // Once moving, extreme follows the running peak, and a turn needs a full step back from
        // that peak, so a slow fade is one transition however long it lasts.
        if (value >= t->extreme)
            t->extreme = value; // still rising: the same transition
        else if (t->extreme - value >= step && value < darker_below) {
            t->direction = -1;
            t->extreme = value;
            turned = true;
        }
    } else {
        if (value <= t->extreme)
            t->extreme = value;
        else if (value - t->extreme >= step && t->extreme < darker_below) {
            t->direction = 1;
            t->extreme = value;
            turned = true;
        }
    }
    if (turned)
        t->history |= 1;
    return turned;
}

int flash_track_count(const FlashTrack& t, int frames) {
    // fps is clamped to at most 64, so frames = 64 takes every bit; 1ull << 64 would be undefined,
    // hence the separate case. Three transitions make one flash (3 / 2 = 1).
    uint64_t mask = frames >= 64 ? ~0ull : (1ull << frames) - 1;
    return std::popcount(t.history & mask) / 2;
}

FlashAnalyser flash_begin(int width, int height, int fps) {
    FlashAnalyser a;
    a.geometry = flash_geometry(width, height);
    a.fps = std::clamp(fps, 1, flash_max_fps);
    size_t blocks = (size_t)a.geometry.blocks_x * a.geometry.blocks_y;
    a.general.resize(blocks);
    a.red.resize(blocks);
    a.luminance.resize(blocks);
    a.redness.resize(blocks);
    a.counts.resize(blocks);
    // One extra row and column stay zero from resize, so the table needs no edge cases;
    // worst_field_blocks writes only from index 1 on.
    a.table.resize((size_t)(a.geometry.blocks_x + 1) * (a.geometry.blocks_y + 1));
    return a;
}

// The most blocks of one field placement that flashed at least `at_least` times.
static int worst_field_blocks(FlashAnalyser* a, int at_least) {
    const FlashGeometry& g = a->geometry;
    const int stride = g.blocks_x + 1;
    std::vector<int>& s = a->table;
    for (int y = 0; y < g.blocks_y; ++y) {
        int row = 0;
        for (int x = 0; x < g.blocks_x; ++x) {
            // A running sum along the row of the blocks meeting the count, added to the cell above
            // it: s[y][x] then counts the blocks with y' < y and x' < x.
            row += a->counts[(size_t)y * g.blocks_x + x] >= at_least;
            s[(size_t)(y + 1) * stride + x + 1] = s[(size_t)y * stride + x + 1] + row;
        }
    }
    int worst = 0;
    for (int y = 0; y + g.field_h <= g.blocks_y; ++y)
        for (int x = 0; x + g.field_w <= g.blocks_x; ++x) {
            int x1 = x + g.field_w, y1 = y + g.field_h;
            // Four lookups give any field's count, and every placement that fits whole is tried,
            // one block apart.
            int n = s[(size_t)y1 * stride + x1] - s[(size_t)y * stride + x1] -
                    s[(size_t)y1 * stride + x] + s[(size_t)y * stride + x];
            worst = std::max(worst, n);
        }
    return worst;
}

static FlashWindow window_figures(FlashAnalyser* a, const std::vector<FlashTrack>& tracks) {
    int most = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        a->counts[i] = flash_track_count(tracks[i], a->fps);
        most = std::max(most, a->counts[i]);
    }
    const int field = a->geometry.field_w * a->geometry.field_h;
    auto over_quarter = [&](int blocks) { return blocks > flash_area_limit * field; };
    FlashWindow w;
    // area is computed only when some block has more than three flashes; otherwise no block could
    // count.
    w.area = most > flash_limit_per_second
                 ? (double)worst_field_blocks(a, flash_limit_per_second + 1) / field
                 : 0.0;
    // The flash count that more than a quarter of some field reaches: the area shrinks as the
    // count grows, so the first count that no longer covers a quarter ends the search.
    int low = 0, high = most; // low covers (or is 0), high + 1 does not
    // Threshold 0 always covers the whole field, so low = 0 is a valid start. With most = 5 and a
    // quarter covered at 3 but not at 4: mid 3 covers (low 3), mid 4 does not (high 3), and the
    // result is 3.
    while (low < high) {
        int mid = (low + high + 1) / 2;
        if (over_quarter(worst_field_blocks(a, mid)))
            low = mid;
        else
            high = mid - 1;
    }
    w.flashes = low;
    if (low > 0)
        w.count_area = (double)worst_field_blocks(a, low) / field;
    return w;
}

FlashFrame flash_add_frame(FlashAnalyser* a, const uint8_t* rgb) {
    const FlashGeometry& g = a->geometry;
    // The block sums are cleared each frame because the loop below only adds to them.
    std::fill(a->luminance.begin(), a->luminance.end(), 0.0f);
    std::fill(a->redness.begin(), a->redness.end(), 0.0f);
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* p = rgb + (size_t)y * g.width * 3;
        // Each pixel row adds into the block row it falls in.
        float* lum = &a->luminance[(size_t)(y / g.block) * g.blocks_x];
        float* red = &a->redness[(size_t)(y / g.block) * g.blocks_x];
        for (int x = 0; x < g.width; ++x, p += 3) {
            float r = flash_linear(p[0]), gr = flash_linear(p[1]), b = flash_linear(p[2]);
            lum[x / g.block] += flash_luminance(r, gr, b);
            red[x / g.block] += flash_redness(r, gr, b);
        }
    }
    for (int by = 0; by < g.blocks_y; ++by)
        for (int bx = 0; bx < g.blocks_x; ++bx) {
            // Edge blocks may be cut short by the frame.
            int w = std::min(g.block, g.width - bx * g.block);
            int h = std::min(g.block, g.height - by * g.block);
            size_t i = (size_t)by * g.blocks_x + bx;
            // Sums are divided by the block's real pixel count, so a 10-pixel-wide edge block
            // averages like a full one.
            flash_track_step(&a->general[i], a->luminance[i] / (w * h), flash_luminance_step,
                             flash_darker_below);
            flash_track_step(&a->red[i], a->redness[i] / (w * h), flash_red_step, INFINITY);
        }
    ++a->frames;
    FlashFrame f;
    // Both figures are taken after every track has stepped, so the counts include this frame.
    f.general = window_figures(a, a->general);
    f.red = window_figures(a, a->red);
    return f;
}
