// Matrix and vector helpers. Every product is written out in a fixed order so that peers and
// test expectations get bit-identical floats (no fused multiply-add, no vector intrinsics).
#include "platform/GfxMath.h"

#include <cmath>

// Builds the transforms of the drawing code, combines and inverts them, and applies them to points
// and directions. The builders start from an identity or zero matrix and set just the elements
// that differ, so that matrixMultiply can chain them, leftmost operand applied first. Results come
// back by value, except that matrixInverse writes through its parameter and reports success. The
// functions share no state and can be called in any order; matrixLookAtLH rests on the vector
// helpers at the end.
Matrix matrixIdentity()
{
    return Matrix(1.0f);
}

// Element (i, j) is row i of a times column j of b, summed from left to right. The product is
// gathered in a separate r, so a caller may assign it back to one of the operands.
Matrix matrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix r(0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return r;
}

Matrix matrixScaling(float x, float y, float z)
{
    Matrix r(1.0f);
    r[0][0] = x;
    r[1][1] = y;
    r[2][2] = z;
    return r;
}

Matrix matrixTranslation(float x, float y, float z)
{
    Matrix r(1.0f);
    r[3][0] = x;
    r[3][1] = y;
    r[3][2] = z;
    return r;
}

// The angle is in radians. Under p × M a positive quarter turn takes +y to +z here, +z to +x in
// matrixRotationY and +x to +y in matrixRotationZ; swapping the signs of the two sines would
// reverse the turn.
Matrix matrixRotationX(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r(1.0f);
    r[1][1] = c;
    r[1][2] = s;
    r[2][1] = -s;
    r[2][2] = c;
    return r;
}

Matrix matrixRotationY(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r(1.0f);
    r[0][0] = c;
    r[0][2] = -s;
    r[2][0] = s;
    r[2][2] = c;
    return r;
}

Matrix matrixRotationZ(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r(1.0f);
    r[0][0] = c;
    r[0][1] = s;
    r[1][0] = -s;
    r[1][1] = c;
    return r;
}

Matrix matrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return matrixMultiply(matrixMultiply(matrixRotationZ(roll), matrixRotationX(pitch)), matrixRotationY(yaw));
}

bool matrixInverse(Matrix& out, const Matrix& m)
{
    // Cofactor expansion through the 2 × 2 sub-determinants of the upper and lower row pairs.
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3. The determinant pairs each s
    // with the c of the two remaining columns, such as s0 (columns 0, 1) with c5 (columns 2, 3).
    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // An overflowed or NaN determinant is refused as well as zero. A scaling by 2 on three axes
    // gives s0 = 4, c5 = 2 and det = 8, so k = 0.125 and r[0][0] = 2 * 2 * 0.125 = 0.5.
    if (det == 0.0f || !std::isfinite(det)) return false;
    float k = 1.0f / det;
    Matrix r;
    r[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
    r[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
    r[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
    r[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
    r[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
    r[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
    r[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
    r[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
    r[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
    r[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
    r[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
    r[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
    r[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
    r[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
    r[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
    r[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
    // Written only once all sixteen elements are read, so out and m may be the same matrix.
    out = r;
    return true;
}

Matrix matrixPerspectiveLH(float w, float h, float zNear, float zFar)
{
    Matrix r(0.0f);
    r[0][0] = 2.0f * zNear / w;
    r[1][1] = 2.0f * zNear / h;
    r[2][2] = zFar / (zFar - zNear);
    // Copies the view depth into w, which the later division uses. With zNear 1 and zFar 101,
    // r[2][2] is 1.01 and r[3][2] is -1.01: depth 1 gives 0, depth 101 gives 101 / 101 = 1. zNear
    // and zFar must differ, and w and h must not be 0.
    r[2][3] = 1.0f;
    r[3][2] = zNear * zFar / (zNear - zFar);
    return r;
}

Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    Vec3 z = vec3Normalize(at - eye);
    Vec3 x = vec3Normalize(vec3Cross(up, z));
    // Needs no normalizing, since z and x are already perpendicular unit vectors. If up is
    // parallel to the view direction the cross product is zero, vec3Normalize returns it as it is,
    // and the x and y columns become zero.
    Vec3 y = vec3Cross(z, x);
    Matrix r(1.0f);
    for (int i = 0; i < 3; ++i) {
        r[i][0] = x[i];
        r[i][1] = y[i];
        r[i][2] = z[i];
        r[i][3] = 0.0f;
    }
    // The axes stand in the columns, so these dot products move the eye to the origin.
    r[3][0] = -vec3Dot(x, eye);
    r[3][1] = -vec3Dot(y, eye);
    r[3][2] = -vec3Dot(z, eye);
    r[3][3] = 1.0f;
    return r;
}

bool matrixIsIdentity(const Matrix& m)
{
    // The comparison is exact, without tolerance: an element off by one rounding step, or a NaN,
    // makes the answer false.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

Vec3 vec3TransformCoord(const Vec3& p, const Matrix& m)
{
    float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    // A matrix whose last column is 0, 0, 0, 1 ends here for finite points. A w of 0 is not caught
    // below and gives infinities or NaN.
    if (w == 1.0f) return Vec3(x, y, z);
    float k = 1.0f / w;
    return Vec3(x * k, y * k, z * k);
}

// The length is not restored: a matrix that scales by 2 doubles the result, so callers that need a
// unit vector normalize it afterwards.
Vec3 vec3TransformNormal(const Vec3& p, const Matrix& m)
{
    return Vec3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]);
}

float vec3LengthSq(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float vec3Length(const Vec3& v)
{
    return std::sqrt(vec3LengthSq(v));
}

Vec3 vec3Normalize(const Vec3& v)
{
    float len = vec3Length(v);
    // A zero vector comes back unchanged instead of being divided by zero, so the result is not
    // certain to have length 1.
    if (len == 0.0f) return v;
    float k = 1.0f / len;
    return Vec3(v.x * k, v.y * k, v.z * k);
}

Vec3 vec3Cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float vec3Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
