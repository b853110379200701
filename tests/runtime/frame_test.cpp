/*
 * Checks demo_begin_frame on a small offscreen GL context: it clears to the background colour,
 * resets a fixed set of GL state, and leaves all other state as the previous drawer left it. The
 * reset set is smoothing and its hints, line width, depth writes, viewport, matrix mode and both
 * matrices. disturb_state first pushes every one of those to a wrong value, so a passing test
 * shows the reset itself and not a default. The last test installs fake_tick_source as the demo
 * clock's tick source to render a frame past the end, and TearDown removes it again.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cmath>

#include "support/gl.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/scene_data.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 160;
constexpr int H = 90;

// Millisecond count the test sets directly; demo_clock reads it through fake_tick_source once
// installed.
uint32_t fake_ticks = 0;
uint32_t fake_tick_source() {
    return fake_ticks;
}

class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test_gl_open(W, H)) << SDL_GetError();
        // The clear colour is the scene background, which expect_background checks as 190, 196,
        // 204, opaque.
        clear_colour = background_colour;
        // Drains leftover GL errors so each test's final glGetError sees only its own.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Drops the fake source so later tests do not read fake_ticks.
    void TearDown() override { demo_clock.ticks = nullptr; }
};

void expect_background(Rgba p, const char* where) {
    EXPECT_EQ(p.r, 190) << where;
    EXPECT_EQ(p.g, 196) << where;
    EXPECT_EQ(p.b, 204) << where;
    EXPECT_EQ(p.a, 255) << where;
}

// Leaves every state the frame start resets in a state it must not keep.
void disturb_state() {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glClearColor(1, 0, 0, 0);
    glLineWidth(4.0f);
    glDepthMask(GL_FALSE);
    glViewport(3, 4, 5, 6);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2, 2, 2);
}

} // namespace

TEST_F(Frame, ClearedFrameIsTheBackground) {
    disturb_state();
    demo_begin_frame();
    expect_background(test_read_pixel(0, 0), "bottom left");
    expect_background(test_read_pixel(W / 2, H / 2), "centre");
    expect_background(test_read_pixel(W - 1, H - 1), "top right");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Frame, StateScenesFindOnEntry) {
    // State the frame start must leave alone: whatever the previous drawer set.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPointSize(3.0f);
    disturb_state();
    demo_begin_frame();

    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    GLint hint = 0;
    glGetIntegerv(GL_POINT_SMOOTH_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], W);
    EXPECT_EQ(viewport[3], H);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // Identity check: the diagonal sits at indices 0, 5, 10 and 15, exactly those with i % 5 == 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(mv[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    // 45° vertical field, the window's aspect, near 0.01, far 1000.
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // f = 1 / tan(22.5°) ≈ 2.414, so p[0] ≈ 2.414 / (160 / 90) ≈ 1.358.
    double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(p[0], f / ((double)W / H), 1e-5);
    EXPECT_NEAR(p[5], f, 1e-5);
    // With near 0.01 and far 1000, p[10] ≈ -1.00002 and p[14] ≈ -0.0200002.
    EXPECT_NEAR(p[10], -(1000.0 + 0.01) / (1000.0 - 0.01), 1e-6);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_NEAR(p[14], -2.0 * 1000.0 * 0.01 / (1000.0 - 0.01), 1e-6);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE);
    GLfloat point = 0;
    glGetFloatv(GL_POINT_SIZE, &point);
    EXPECT_EQ(point, 3.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Turned off again so later drawing in this context does not inherit them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}

TEST_F(Frame, ZeroHeightKeepsTheProjectionFinite) {
    screen_width = W;
    screen_height = 0;
    demo_begin_frame();
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(p[i])) << i;
    double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    // A zero height is taken as 1 for the aspect only, so p[0] ≈ 2.414 / 160 ≈ 0.0151, while the
    // viewport keeps height 0.
    EXPECT_NEAR(p[0], f / W, 1e-6); // aspect W / 1
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Frame, FramePastTheEndDrawsOnlyTheBandsAndIsLast) {
    demo_clock.ticks = fake_tick_source;
    fake_ticks = 1000;
    demo_clock.start();
    // The clock started at tick 1000, so 201500 ticks puts the frame at 200500 ms, which
    // demo_frame_is_last must treat as the final frame.
    fake_ticks = 1000 + 200500;
    demo_quit = false;
    int frame_ms = demo_render_frame();
    EXPECT_EQ(frame_ms, 200500);
    EXPECT_TRUE(demo_frame_is_last(frame_ms));
    // Both tall bottom bands are at full strength: the bottom row is black, the middle row
    // untouched, and the top half is the plain background.
    Rgba bottom = test_read_pixel(W / 2, 0);
    EXPECT_LE(bottom.r, 4);
    expect_background(test_read_pixel(W / 2, H - 1), "top");
    expect_background(test_read_pixel(W / 2, H / 2), "middle");
    Rgba quarter = test_read_pixel(W / 2, H / 4);
    // Two bands of alpha ≈ 0.5 at this height leave about a quarter of the background.
    EXPECT_NEAR(quarter.r, 190 * 0.25, 6);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
