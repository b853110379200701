// The shader back end's matrices against the ones Mesa and GLU build in a compatibility
// context, element for element and bit for bit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "render/gfx_matrix.h"
#include "support/gl.h"
#include "support/gl_context.h"

namespace {

// Reads GL's current modelview into a GfxMatrix, so GfxMatrix::m must hold at least the 16 floats
// glGetFloatv writes, in the same element order the comparisons index.
GfxMatrix gl_modelview() {
    GfxMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    return m;
}

// Compares raw bits with memcmp rather than ==, so a difference of one unit in the last place, or
// 0.0 against -0.0, fails the element.
void expect_same_bits(const GfxMatrix& ours, const GfxMatrix& theirs, const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(memcmp(&ours.m[i], &theirs.m[i], sizeof(float)), 0)
            << what << ": element " << i << " is " << ours.m[i] << ", GL has " << theirs.m[i];
}

// Every test starts from the same non-identity modelview on both sides: GL holds it in its matrix,
// and `start` holds a copy read back from GL.
class GfxMatrices : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test_gl_open(64, 64)) << SDL_GetError();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A start that is not the identity, so every product rounds.
        glTranslatef(0.37f, -1.25f, -7.5f);
        glRotatef(23.0f, 0.3f, 1.0f, -0.2f);
        start = gl_modelview();
    }
    void TearDown() override { glLoadIdentity(); }
    GfxMatrix start;
};

TEST_F(GfxMatrices, EveryOperationRoundsAsTheFixedPipelineDoes) {
    GfxMatrix ours = start;
    struct Rotation {
        float degrees, x, y, z;
    } rotations[] = {{130.0f * 0.37f, 1, 0, 0}, {-57.3f, 0, 1, 0}, {12.5f, 0, 0, -1},
                     {-90.0f, -1, 0, 0},        {33.3f, 0, -2, 0}, {77.7f, 1, 1, 1},
                     {0.1f, 0.2f, -0.7f, 0.4f}};
    for (const Rotation& r : rotations) {
        glRotatef(r.degrees, r.x, r.y, r.z);
        // Our product puts the new matrix on the right, as glRotatef multiplies the current
        // matrix; the bits only agree if this order matches.
        ours = gfx_matrix_multiply(ours, gfx_matrix_rotation(r.degrees, r.x, r.y, r.z));
        expect_same_bits(ours, gl_modelview(), "rotation");
    }
    glTranslatef(3.25f, -0.001f, 17.0f);
    ours = gfx_matrix_multiply(ours, gfx_matrix_translation(3.25f, -0.001f, 17.0f));
    expect_same_bits(ours, gl_modelview(), "translation");
    glScalef(0.5f, 3.0f, -1.7f);
    ours = gfx_matrix_scaled(ours, 0.5f, 3.0f, -1.7f);
    expect_same_bits(ours, gl_modelview(), "scaling");
}

TEST_F(GfxMatrices, LookAtPerspectiveAndOrthoAreGlusAndMesas) {
    GfxMatrix ours = start;
    // The test follows gfx_matrix_look_at with a float translation by minus the eye, and expects
    // the pair to give the same bits as gluLookAt leaves in the modelview.
    gluLookAt(0.98936170339584350, 0.3, 2.5, 0.98936170339584350, 0.0, 0.0, 0.1, 0.9, 0.0);
    ours =
        gfx_matrix_multiply(ours, gfx_matrix_look_at(0.98936170339584350, 0.3, 2.5,
                                                     0.98936170339584350, 0.0, 0.0, 0.1, 0.9, 0.0));
    ours = gfx_matrix_multiply(ours, gfx_matrix_translation(-0.98936170339584350f, -0.3f, -2.5f));
    expect_same_bits(ours, gl_modelview(), "look-at");

    // With the modelview reset to identity, gluPerspective leaves the bare perspective matrix
    // there, so it is compared without `start`.
    glLoadIdentity();
    // The aspect is divided in float and then widened, so both sides get the same double rather
    // than the exact 16/9.
    gluPerspective(45.0, (double)(1280 / 720.0f), 0.01, 1000.0);
    expect_same_bits(gfx_matrix_perspective(45.0, (double)(1280 / 720.0f), 0.01, 1000.0),
                     gl_modelview(), "perspective");
    // glOrtho multiplies onto the perspective still in the modelview, so our side builds
    // perspective times ortho in that order.
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    GfxMatrix both =
        gfx_matrix_multiply(gfx_matrix_perspective(45.0, (double)(1280 / 720.0f), 0.01, 1000.0),
                            gfx_matrix_ortho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0));
    expect_same_bits(both, gl_modelview(), "ortho");
}

} // namespace
