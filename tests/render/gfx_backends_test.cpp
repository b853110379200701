// The two drawing back ends on one llvmpipe context: the same calls through the fixed pipeline
// and through the shader back end must give nearly the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "render/gfx.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 256;
constexpr int H = 256;

struct Comparison {
    double within_8 = 0; // share of pixels whose channels all lie within 8 levels
    double mean = 0;     // mean absolute channel difference
};

std::vector<unsigned char> draw_with(GfxRenderer renderer, const std::function<void()>& picture) {
    gfx_switch(renderer);
    gfx_viewport(0, 0, W, H);
    gfx_clear_color(0.745f, 0.769f, 0.8f, 1.0f);
    gfx_depth_mask(true);
    gfx_clear(GFX_COLOR_BUFFER_BIT | GFX_DEPTH_BUFFER_BIT);
    gfx_enable(GFX_LINE_SMOOTH);
    gfx_enable(GFX_POINT_SMOOTH);
    gfx_enable(GFX_BLEND);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    picture();
    std::vector<unsigned char> rgb(W * H * 3);
    gfx_read_pixels_rgb(0, 0, W, H, rgb.data());
    gfx_disable(GFX_DEPTH_TEST);
    return rgb;
}

Comparison compare(const std::function<void()>& picture) {
    std::vector<unsigned char> a = draw_with(GFX_RENDERER_FIXED, picture);
    std::vector<unsigned char> b = draw_with(GFX_RENDERER_SHADER, picture);
    Comparison c;
    long within = 0;
    double sum = 0;
    for (int i = 0; i < W * H; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            int d = std::abs(a[i * 3 + k] - b[i * 3 + k]);
            worst = std::max(worst, d);
            sum += d;
        }
        within += worst <= 8;
    }
    c.within_8 = within / double(W * H);
    c.mean = sum / (W * H * 3.0);
    return c;
}

class GfxBackends : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test_gl_open(W, H)) << SDL_GetError();
        ASSERT_TRUE(gfx_start(GFX_RENDERER_SHADER)) << "no OpenGL 3.3 on this context";
        ASSERT_TRUE(gfx_start(GFX_RENDERER_FIXED));
    }
    void TearDown() override { gfx_switch(GFX_RENDERER_FIXED); }
};

void flat_projection() {
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_load_identity();
    gfx_ortho(0, W, 0, H, -1, 1);
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_load_identity();
}

void perspective_projection() {
    gfx_matrix_mode(GFX_PROJECTION);
    gfx_load_identity();
    gfx_perspective(45.0, 1.0, 0.01, 1000.0);
    gfx_matrix_mode(GFX_MODELVIEW);
    gfx_load_identity();
    gfx_look_at(0.3, 1.5, 4.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void report(const char* what, const Comparison& c) {
    printf("%-40s within 8: %.4f  mean %.3f\n", what, c.within_8 * 100, c.mean);
}

TEST_F(GfxBackends, WideSmoothLinesAtEveryAngle) {
    for (float width : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f}) {
        Comparison c = compare([width] {
            flat_projection();
            gfx_line_width(width);
            gfx_begin(GFX_LINES);
            for (int k = 0; k < 24; ++k) {
                float a = k * 0.2618f + 0.05f, r0 = 20.0f + k, r1 = 120.0f - k * 0.7f;
                gfx_color4f(0.93f, 0.4f, 0.1f, 0.7f);
                gfx_vertex2f(128 + r0 * cosf(a), 128 + r0 * sinf(a));
                gfx_color4f(0.1f, 0.2f, 0.5f, 0.4f);
                gfx_vertex2f(128 + r1 * cosf(a), 128 + r1 * sinf(a));
            }
            gfx_end();
        });
        char what[64];
        snprintf(what, sizeof what, "lines %g px", width);
        report(what, c);
        EXPECT_GT(c.within_8, 0.995) << what;
        EXPECT_LT(c.mean, 0.5) << what;
    }
}

TEST_F(GfxBackends, DepthTestedLinesInPerspective) {
    Comparison c = compare([] {
        perspective_projection();
        gfx_enable(GFX_DEPTH_TEST);
        gfx_line_width(4.0f);
        gfx_color4f(0.2f, 0.25f, 0.55f, 0.8f);
        for (int t = 0; t < 6; ++t) {
            float x = -1.2f + t * 0.5f, z = -1.0f + t * 0.3f;
            gfx_begin(GFX_LINE_LOOP);
            float top[4][3] = {
                {x, 1.5f, z}, {x + 0.3f, 1.5f, z}, {x + 0.3f, 1.5f, z + 0.3f}, {x, 1.5f, z + 0.3f}};
            for (auto& v : top)
                gfx_vertex3fv(v);
            gfx_end();
            gfx_begin(GFX_LINES);
            for (auto& v : top) {
                float foot[3] = {v[0], -1.0f, v[2]};
                gfx_vertex3fv(v);
                gfx_vertex3fv(foot);
            }
            gfx_end();
        }
    });
    report("depth-tested lines", c);
    EXPECT_GT(c.within_8, 0.995);
}

TEST_F(GfxBackends, SmoothPointsOfOneAndFourPixels) {
    for (float size : {1.0f, 4.0f}) {
        Comparison c = compare([size] {
            flat_projection();
            gfx_point_size(size);
            gfx_begin(GFX_POINTS);
            for (int k = 0; k < 400; ++k) {
                gfx_color4f(0.9f, 0.3f * (k % 3), 0.2f, 0.3f + 0.002f * k);
                gfx_vertex2f(8.0f + (k % 20) * 12.3f + k * 0.01f, 8.0f + (k / 20) * 12.1f);
            }
            gfx_end();
        });
        char what[64];
        snprintf(what, sizeof what, "points %g px", size);
        report(what, c);
        EXPECT_GT(c.within_8, 0.995) << what;
    }
}

} // namespace
