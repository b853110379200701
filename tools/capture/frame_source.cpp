#include "frame_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "capture_options.h"
#include "platform/environment.h"
#include "render/gfx.h"
#include "runtime/capture_frame.h"
#include "runtime/demo.h"
#include "runtime/virtual_clock.h"

void capture_prepare_environment(bool native) {
    if (const char* headless = platform_headless_video_driver())
        platform_set_env_default("SDL_VIDEODRIVER", headless);
    if (!native)
        platform_set_env(capture_pin_variable, capture_pin_value);
}

bool frame_source_start(const FrameSourceOptions& o, std::string* error, bool* too_big) {
    *too_big = false;
    const int draw_width = o.width * o.supersample, draw_height = o.height * o.supersample;
    virtual_clock_install();
    DemoOptions demo = demo_default_options();
    demo.music_path = o.music.c_str();
    demo.audio = false;
    demo.window.width = draw_width;
    demo.window.height = draw_height;
    demo.window.hidden = true;
    demo.window.renderer = o.renderer;
    // The demo sets the look scale (drawn height / 720) before every frame.
    demo.scale_look = o.scaled_look;
    demo.verbose = o.verbose;
    if (demo_startup(demo) != 0) {
        virtual_clock_uninstall();
        *error = "the demo could not start (see the message above)";
        return false;
    }
    const GfxLimits limits = gfx_limits();
    const int* max_dims = limits.max_viewport;
    if (draw_width > max_dims[0] || draw_height > max_dims[1]) {
        frame_source_stop();
        *error = "drawing " + std::to_string(draw_width) + "x" + std::to_string(draw_height) +
                 " is beyond this GL's limit of " + std::to_string(max_dims[0]) + "x" +
                 std::to_string(max_dims[1]);
        *too_big = true;
        return false;
    }
    return true;
}

int frame_source_render(int frame_ms) {
    int drawn_ms = 0;
    if (capture_draw_frame(frame_ms, &drawn_ms) == CaptureFrameResult::quit)
        return -1;
    return drawn_ms;
}

int frame_source_render_run_frame(int frame_ms) {
    int drawn_ms = 0;
    if (capture_draw_run_frame(frame_ms, &drawn_ms) == CaptureFrameResult::quit)
        return -1;
    return drawn_ms;
}

static RgbImage read_back(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    capture_read_frame(width, height, &image.pixels);
    return image;
}

RgbImage frame_source_read(const FrameSourceOptions& o) {
    RgbImage drawn = read_back(o.width * o.supersample, o.height * o.supersample);
    return o.supersample > 1 ? downsample_box(drawn, o.supersample) : drawn;
}

void frame_source_present() {
    capture_finish_frame();
}

void frame_source_stop() {
    demo_shutdown();
    virtual_clock_uninstall();
}

// sRGB levels to linear light and back. Linear light in 16 bits keeps every level apart (the
// darkest step is 20 units), so a flat area comes back as the level it was.
struct LinearTables {
    uint16_t to_linear[256];
    uint8_t to_level[65536];
    LinearTables() {
        for (int v = 0; v < 256; ++v) {
            double c = v / 255.0;
            double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            to_linear[v] = (uint16_t)std::lround(l * 65535);
        }
        for (int l = 0; l < 65536; ++l) {
            double x = l / 65535.0;
            double c = x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
            to_level[l] = (uint8_t)std::clamp(std::lround(c * 255), 0L, 255L);
        }
    }
};

// A box over whole pixels at the exact multiple is the area each output pixel covers: every
// drawn pixel counts once, with its share of the light, and nothing rings. (Lanczos would
// sharpen, but its negative lobes draw halos beside thin lines on a flat ground.)
RgbImage downsample_box(const RgbImage& image, int factor) {
    static const LinearTables tables;
    RgbImage out;
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.pixels.resize((size_t)out.width * out.height * 3);
    const uint32_t count = (uint32_t)(factor * factor);
    std::vector<uint32_t> sums((size_t)out.width * 3);
    for (int oy = 0; oy < out.height; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const uint8_t* row = &image.pixels[((size_t)(oy * factor + dy) * image.width) * 3];
            for (int ox = 0; ox < out.width; ++ox)
                for (int dx = 0; dx < factor; ++dx)
                    for (int c = 0; c < 3; ++c)
                        sums[(size_t)ox * 3 + c] +=
                            tables.to_linear[row[((size_t)ox * factor + dx) * 3 + c]];
        }
        uint8_t* dst = &out.pixels[(size_t)oy * out.width * 3];
        for (size_t i = 0; i < sums.size(); ++i)
            dst[i] = tables.to_level[(sums[i] + count / 2) / count];
    }
    return out;
}
