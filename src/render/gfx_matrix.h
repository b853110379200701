// 4 x 4 matrices as OpenGL and GLU define them, column-major, in single precision where the
// fixed pipeline keeps them: the stacks behind a back end that transforms on the processor.
#pragma once

struct GfxMatrix {
    float m[16]; // column-major: m[column * 4 + row]
};

GfxMatrix gfx_matrix_identity();
// a * b, summed in the order OpenGL's own product sums.
GfxMatrix gfx_matrix_multiply(const GfxMatrix& a, const GfxMatrix& b);
GfxMatrix gfx_matrix_translation(float x, float y, float z);
GfxMatrix gfx_matrix_rotation(float degrees, float x, float y, float z);
// m * scaling(x, y, z).
GfxMatrix gfx_matrix_scaled(const GfxMatrix& m, float x, float y, float z);
GfxMatrix gfx_matrix_perspective(double fovy, double aspect, double z_near, double z_far);
// gluLookAt's turn towards the centre; like GLU, follow it with a translation by the negated
// eye, rounded to float, as a second product.
GfxMatrix gfx_matrix_look_at(double eye_x, double eye_y, double eye_z, double centre_x,
                             double centre_y, double centre_z, double up_x, double up_y,
                             double up_z);
GfxMatrix gfx_matrix_ortho(double left, double right, double bottom, double top, double z_near,
                           double z_far);
// m * (x, y, z, 1).
void gfx_matrix_transform(const GfxMatrix& m, const float v[3], float out[4]);
