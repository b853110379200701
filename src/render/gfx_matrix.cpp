// The matrices of glTranslate, glRotate, glScale, glOrtho, gluPerspective and gluLookAt, formed
// as Mesa and GLU form them: GLU's perspective in double, converted to float on the way in;
// everything else in float.
#include "render/gfx_matrix.h"

#include <cmath>

// M_PI's value, which Mesa and GLU turn degrees into radians with (not every C library
// defines M_PI).
static const double gfx_matrix_pi = 3.14159265358979323846;

GfxMatrix gfx_matrix_identity() {
    GfxMatrix r = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return r;
}

GfxMatrix gfx_matrix_multiply(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix r;
    for (int i = 0; i < 4; ++i)     // row
        for (int j = 0; j < 4; ++j) // column
            r.m[j * 4 + i] = a.m[0 * 4 + i] * b.m[j * 4 + 0] + a.m[1 * 4 + i] * b.m[j * 4 + 1] +
                             a.m[2 * 4 + i] * b.m[j * 4 + 2] + a.m[3 * 4 + i] * b.m[j * 4 + 3];
    return r;
}

GfxMatrix gfx_matrix_translation(float x, float y, float z) {
    GfxMatrix r = gfx_matrix_identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

GfxMatrix gfx_matrix_scaled(const GfxMatrix& m, float x, float y, float z) {
    // In place, as Mesa scales: a zero times a negative factor stays a negative zero.
    GfxMatrix r = m;
    for (int row = 0; row < 4; ++row) {
        r.m[row] *= x;
        r.m[4 + row] *= y;
        r.m[8 + row] *= z;
    }
    return r;
}

GfxMatrix gfx_matrix_rotation(float degrees, float x, float y, float z) {
    GfxMatrix r = gfx_matrix_identity();
    // The angle goes to radians in double, as Mesa converts it, before the float sine.
    const float s = sinf((float)(degrees * gfx_matrix_pi / 180.0));
    const float c = cosf((float)(degrees * gfx_matrix_pi / 180.0));
    float* m = r.m; // m[column * 4 + row]
    // About one axis, Mesa writes the sine and cosine straight in.
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        m[0] = c;
        m[5] = c;
        m[4] = z < 0.0f ? s : -s;
        m[1] = z < 0.0f ? -s : s;
        return r;
    }
    if (x == 0.0f && z == 0.0f && y != 0.0f) {
        m[0] = c;
        m[10] = c;
        m[8] = y < 0.0f ? -s : s;
        m[2] = y < 0.0f ? s : -s;
        return r;
    }
    if (y == 0.0f && z == 0.0f && x != 0.0f) {
        m[5] = c;
        m[10] = c;
        m[9] = x < 0.0f ? s : -s;
        m[6] = x < 0.0f ? -s : s;
        return r;
    }
    const float length = sqrtf(x * x + y * y + z * z);
    if (length <= 1.0e-4f)
        return r; // no axis: the matrix stays as it was
    x /= length;
    y /= length;
    z /= length;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - c;
    m[0] = (one_c * xx) + c;
    m[4] = (one_c * xy) - zs;
    m[8] = (one_c * zx) + ys;
    m[1] = (one_c * xy) + zs;
    m[5] = (one_c * yy) + c;
    m[9] = (one_c * yz) - xs;
    m[2] = (one_c * zx) - ys;
    m[6] = (one_c * yz) + xs;
    m[10] = (one_c * zz) + c;
    return r;
}

GfxMatrix gfx_matrix_perspective(double fovy, double aspect, double z_near, double z_far) {
    GfxMatrix r = gfx_matrix_identity();
    const double radians = fovy / 2 * gfx_matrix_pi / 180;
    const double delta_z = z_far - z_near;
    const double sine = sin(radians);
    if (delta_z == 0 || sine == 0 || aspect == 0)
        return r; // GLU refuses these and changes nothing
    const double cotangent = cos(radians) / sine;
    r.m[0] = (float)(cotangent / aspect);
    r.m[5] = (float)cotangent;
    r.m[10] = (float)(-(z_far + z_near) / delta_z);
    r.m[11] = -1.0f;
    r.m[14] = (float)(-2 * z_near * z_far / delta_z);
    r.m[15] = 0.0f;
    return r;
}

static void gfx_normalize(float v[3]) {
    float r = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r == 0.0f)
        return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

static void gfx_cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

GfxMatrix gfx_matrix_look_at(double eye_x, double eye_y, double eye_z, double centre_x,
                             double centre_y, double centre_z, double up_x, double up_y,
                             double up_z) {
    float forward[3] = {(float)(centre_x - eye_x), (float)(centre_y - eye_y),
                        (float)(centre_z - eye_z)};
    float up[3] = {(float)up_x, (float)up_y, (float)up_z};
    float side[3];
    gfx_normalize(forward);
    gfx_cross(forward, up, side);
    gfx_normalize(side);
    gfx_cross(side, forward, up);
    GfxMatrix r = gfx_matrix_identity();
    r.m[0] = side[0];
    r.m[4] = side[1];
    r.m[8] = side[2];
    r.m[1] = up[0];
    r.m[5] = up[1];
    r.m[9] = up[2];
    r.m[2] = -forward[0];
    r.m[6] = -forward[1];
    r.m[10] = -forward[2];
    return r;
}

GfxMatrix gfx_matrix_ortho(double left, double right, double bottom, double top, double z_near,
                           double z_far) {
    const float l = (float)left, r = (float)right, b = (float)bottom, t = (float)top;
    const float n = (float)z_near, f = (float)z_far;
    GfxMatrix m = gfx_matrix_identity();
    if (l == r || b == t || n == f)
        return m; // OpenGL refuses these with an error and changes nothing
    m.m[0] = 2.0f / (r - l);
    m.m[12] = -(r + l) / (r - l);
    m.m[5] = 2.0f / (t - b);
    m.m[13] = -(t + b) / (t - b);
    m.m[10] = -2.0f / (f - n);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

void gfx_matrix_transform(const GfxMatrix& m, const float v[3], float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = m.m[i] * v[0] + m.m[4 + i] * v[1] + m.m[8 + i] * v[2] + m.m[12 + i];
}
