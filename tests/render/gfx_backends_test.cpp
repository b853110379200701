// The two drawing back ends on one llvmpipe context: the same calls through the fixed pipeline
// and through the shader back end must give nearly the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "render/gfx.h"
#include "support/gl.h"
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

// What the web build does when the browser gives a lost context back: the back end makes its
// program and buffers again and is handed the state the layer keeps, and draws the same.
TEST_F(GfxBackends, ARestartedShaderBackEndDrawsTheSame) {
    auto picture = [] {
        flat_projection();
        gfx_line_width(3.0f);
        gfx_begin(GFX_LINE_STRIP);
        for (int k = 0; k < 40; ++k) {
            gfx_color4f(0.2f + 0.02f * k, 0.3f, 0.6f, 0.7f);
            gfx_vertex2f(10.0f + k * 6.0f, 128.0f + 90.0f * sinf(k * 0.4f));
        }
        gfx_end();
    };
    std::vector<unsigned char> before = draw_with(GFX_RENDERER_SHADER, picture);
    gfx_enable(GFX_BLEND); // state the restarted back end must be handed
    ASSERT_TRUE(gfx_restart());
    EXPECT_EQ(gfx_renderer(), GFX_RENDERER_SHADER);
    EXPECT_TRUE(gfx_is_enabled(GFX_BLEND));
    EXPECT_EQ(gfx_get_error(), GFX_NO_ERROR);
    std::vector<unsigned char> after = draw_with(GFX_RENDERER_SHADER, picture);
    EXPECT_EQ(before, after);
}

} // namespace

// Frames replayed on the null back end leave their state with the layer; the real back end
// finds it in the context when it takes over again, as if it had drawn them itself.
TEST_F(GfxBackends, TheNullBackEndHandsBackTheStateItsFramesLeft) {
    gfx_switch(GFX_RENDERER_FIXED);
    gfx_disable(GFX_DEPTH_TEST);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE_MINUS_SRC_ALPHA);
    gfx_depth_mask(true);
    ASSERT_TRUE(gfx_start(GFX_RENDERER_NULL));
    gfx_enable(GFX_DEPTH_TEST);
    gfx_blend_func(GFX_SRC_ALPHA, GFX_ONE);
    gfx_depth_mask(false);
    gfx_line_width(3.0f);
    EXPECT_TRUE(gfx_is_enabled(GFX_DEPTH_TEST)) << "asked back during the replay";
    gfx_switch(GFX_RENDERER_FIXED);
    EXPECT_TRUE(gfx_is_enabled(GFX_DEPTH_TEST));
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(destination, GL_ONE);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    gfx_depth_mask(true);
    gfx_line_width(1.0f);
}

// Lines lying on a face tie with it in depth; which one shows is decided in a 16-bit depth
// buffer, whatever the window has. Here the window has 24 bits, as a browser's canvas and most
// desktop windows do: the fixed back end, drawing into it, tells the two depths apart; the
// shader back end draws into a 16-bit buffer of its own and shows the face, as the picture does.
TEST(GfxDepth, TheShaderBackEndSettlesDepthTiesIn16BitsInAWindowOf24) {
    test_gl_close();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    ASSERT_TRUE(test_gl_open(W, H)) << SDL_GetError();
    int depth_bits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth_bits);
    ASSERT_EQ(depth_bits, 24);
    ASSERT_TRUE(gfx_start(GFX_RENDERER_SHADER));
    ASSERT_TRUE(gfx_start(GFX_RENDERER_FIXED));

    // Window depth d sits at z = 1 - 2d under this projection. The face lies a quarter step of
    // 16 bits above level 1000, the line an eighth of a step nearer: one level in 16 bits (under
    // rounding and truncation alike), 32 levels apart in 24.
    const float face_z = 1.0f - 2.0f * 1000.25f / 65535.0f;
    const float line_z = 1.0f - 2.0f * 1000.125f / 65535.0f;
    auto picture = [&] {
        flat_projection();
        gfx_enable(GFX_DEPTH_TEST);
        gfx_color4f(0.1f, 0.2f, 0.6f, 1.0f);
        gfx_begin(GFX_QUADS);
        const float face[4][3] = {
            {32, 32, face_z}, {224, 32, face_z}, {224, 224, face_z}, {32, 224, face_z}};
        for (const auto& v : face)
            gfx_vertex3fv(v);
        gfx_end();
        gfx_line_width(4.0f);
        gfx_color4f(0.9f, 0.3f, 0.1f, 1.0f);
        gfx_begin(GFX_LINES);
        const float line[2][3] = {{48, 128.5f, line_z}, {208, 128.5f, line_z}};
        for (const auto& v : line)
            gfx_vertex3fv(v);
        gfx_end();
    };
    auto at = [](const std::vector<unsigned char>& rgb, int x, int y) {
        const unsigned char* p = &rgb[(y * W + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<unsigned char> fixed = draw_with(GFX_RENDERER_FIXED, picture);
    const std::vector<int> face = at(fixed, 128, 64);
    EXPECT_NE(at(fixed, 128, 128), face) << "the window's 24 bits tell the line from the face";
    const std::vector<unsigned char> shader = draw_with(GFX_RENDERER_SHADER, picture);
    EXPECT_EQ(at(shader, 128, 64), face);
    EXPECT_EQ(at(shader, 128, 128), face) << "16 bits tie them, and the face drawn first stays";

    // Presented, the frame is in the window's own buffer.
    gfx_present();
    auto bind_framebuffer =
        (void (*)(unsigned, unsigned))SDL_GL_GetProcAddress("glBindFramebuffer");
    ASSERT_NE(bind_framebuffer, nullptr);
    bind_framebuffer(GL_READ_FRAMEBUFFER, 0);
    const Rgba shown = test_read_pixel(128, 128);
    EXPECT_EQ((std::vector<int>{shown.r, shown.g, shown.b}), face);
    gfx_switch(GFX_RENDERER_FIXED);
    test_gl_close(); // the next test of this process gets the usual window
}
