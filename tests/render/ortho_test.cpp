/*
 * Checks the screen-edge shading bands and the orthographic helpers in a real GL context, starting
 * each test from a freshly cleared frame. Tests draw with shade_bottom, shade_top or begin_ortho
 * and end_ortho, then either read pixels back or query GL state. Pixel checks divide the centre
 * column's red by the background's red of 190, so 1 means untouched and 0 black. State checks pin
 * down what a band leaves behind and that a non-positive alpha changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/gl.h"
#include "render/ortho.h"
#include "runtime/demo.h"
#include "runtime/scene_data.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 64;
constexpr int H = 100;

class Bands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test_gl_open(W, H)) << SDL_GetError();
        clear_colour = background_colour;
        demo_begin_frame();
        // Errors raised while opening the context and starting the frame are drained, so each
        // test's GL_NO_ERROR check sees only its own calls.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// Fraction of the background left in row y (1 = untouched, 0 = black).
double row_light(int y) {
    return test_read_pixel(W / 2, y).r / 190.0;
}

// Both the centre column and the left edge are checked, so a band that covers only part of a row's
// width still fails.
bool row_is_background(int y) {
    Rgba p = test_read_pixel(W / 2, y);
    Rgba q = test_read_pixel(0, y);
    return p.r == 190 && p.g == 196 && p.b == 204 && q.r == 190 && q.g == 196 && q.b == 204;
}

// GL returns matrices column-major; over indices 0 to 15, i % 5 == 0 picks exactly the diagonal 0,
// 5, 10, 15.
void expect_matrix_identity(GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

} // namespace

TEST_F(Bands, BottomBandDarkensTheLowerHalfOnly) {
    shade_bottom(0.5f, 1.0f);
    // Row 0 is the bottom of the framebuffer, so rows 50 to 99 are the half the band must leave
    // untouched.
    for (int y = H / 2; y < H; ++y)
        EXPECT_TRUE(row_is_background(y)) << "row " << y;
    // Linear from black at the edge to clear at half height: row y has alpha 1 − (y+½)/(H/2).
    for (int y : {0, 10, 25, 40, 49}) {
        // For example y = 25 gives alpha 1 − 25.5/50 = 0.49, so the row keeps 0.51 of its light.
        double alpha = 1.0 - (y + 0.5) / (H * 0.5);
        EXPECT_NEAR(row_light(y), 1.0 - alpha, 0.02) << "row " << y;
    }
    // Row 49 has alpha 0.01 and light 0.99, so this fails if the band stops one row short of half
    // height.
    EXPECT_LT(row_light(H / 2 - 1), 1.0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Bands, TopBandIsTheMirrorImage) {
    shade_top(0.5f, 1.0f);
    for (int y = 0; y < H / 2; ++y)
        EXPECT_TRUE(row_is_background(y)) << "row " << y;
    // Row 99 mirrors row 0 (alpha 0.99, light 0.01) and row 74 mirrors row 25 (light 0.51).
    EXPECT_NEAR(row_light(H - 1), 0.01, 0.02);
    EXPECT_NEAR(row_light(H - 26), 0.5, 0.03);
}

TEST_F(Bands, TwoBottomBandsGiveAQuarterAtHalfTheirHeight) {
    shade_bottom(0.5f, 1.0f);
    EXPECT_NEAR(row_light(0), 0.0, 0.02); // black after the first already
    EXPECT_NEAR(row_light(25), 0.5, 0.02);
    // Each pass keeps (1 − alpha) of what is there, so row 25 goes from 1 to 0.51 to about 0.26.
    shade_bottom(0.5f, 1.0f);
    EXPECT_NEAR(row_light(25), 0.25, 0.02); // 75% dark after both
}

TEST_F(Bands, StateAfterABand) {
    // Blending is set off with an additive function and the colour is non-zero, so the checks
    // below show the band set them itself; the depth test and texturing are set so the checks can
    // show it kept them.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 0.5f, 0.25f, 1.0f);
    GLfloat projection_before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);
    shade_bottom(0.5f, 1.0f);

    // Drawn with the depth test on, against a freshly cleared depth buffer: it still shows.
    EXPECT_LT(row_light(0), 0.05);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expect_matrix_identity(GL_MODELVIEW_MATRIX);
    GLfloat projection_after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection_after[i], projection_before[i]) << i;
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The band's own colour stays current: red and alpha read 0, not the 1.0 set above.
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(Bands, BandLeavesTexturingAsItFoundIt) {
    glEnable(GL_TEXTURE_2D);
    shade_top(0.4f, 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Bands, ZeroOrNegativeAlphaTouchesNothing) {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 0.5f, 0.25f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    // -0.0f compares equal to 0.0f, so it has to be handled like zero rather than like a positive
    // alpha.
    for (float alpha : {0.0f, -1.0f, -0.0f}) {
        shade_bottom(0.5f, alpha);
        shade_top(0.5f, alpha);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_ONE);
    GLboolean depth_writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_FALSE);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_TRUE(row_is_background(0));
    EXPECT_TRUE(row_is_background(H - 1));
    glDepthMask(GL_TRUE);
}

TEST_F(Bands, OrthoMapsTheUnitSquareToTheViewportAndRestores) {
    GLfloat projection_before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);
    begin_ortho(640.0f, 480.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expect_matrix_identity(GL_MODELVIEW_MATRIX);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // With the origin at the lower left, x = 640 maps to 2/640 × 640 − 1 = 1 and x = 0 to −1; y
    // works the same over 480.
    EXPECT_FLOAT_EQ(p[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(p[5], 2.0f / 480.0f);
    // A z scale of −1 is −2/(far − near) for a depth span of 2.
    EXPECT_FLOAT_EQ(p[10], -1.0f);
    EXPECT_FLOAT_EQ(p[12], -1.0f);
    EXPECT_FLOAT_EQ(p[13], -1.0f);
    glTranslatef(5, 5, 0); // a caller's own placement is undone by end_ortho
    end_ortho();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expect_matrix_identity(GL_MODELVIEW_MATRIX);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], projection_before[i]) << i;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
