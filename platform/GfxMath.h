// Matrix and vector helpers in the row-vector, left-handed convention that all drawing code
// uses: a point p is transformed as p × M, so A × B applies A first, and the translation sits
// in the fourth row. Element (row r, column c) is m[r][c], which lays the 16 floats out row by
// row, the order the graphics device takes them in. Vectors are GLM's; the engine's own 12-byte
// V3 converts to them where it meets these helpers. The matrix is a plain array of our own, since
// every product is written out in GfxMath.cpp: GLM's matrix header (all its matrix types and
// functions) would be parsed again by every source that draws, most of the engine and the game.
#pragma once

#include <glm/vec3.hpp>

using Vec3 = glm::vec3;

struct Matrix {
    // Unset elements, as a float's.
    Matrix() = default;
    // d on the diagonal, 0 elsewhere: Matrix(1.0f) is the identity.
    explicit constexpr Matrix(float d)
        : m{{d, 0.0f, 0.0f, 0.0f}, {0.0f, d, 0.0f, 0.0f}, {0.0f, 0.0f, d, 0.0f}, {0.0f, 0.0f, 0.0f, d}}
    {
    }
    float (&operator[](int row))[4] { return m[row]; }
    const float (&operator[](int row) const)[4] { return m[row]; }
    bool operator==(const Matrix&) const = default;

    float m[4][4];
};
static_assert(sizeof(Matrix) == 16 * sizeof(float));

Matrix matrixIdentity();
// a × b: a applied first.
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
Matrix matrixScaling(float x, float y, float z);
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixRotationX(float angle);
Matrix matrixRotationY(float angle);
Matrix matrixRotationZ(float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix matrixRotationYawPitchRoll(float yaw, float pitch, float roll);
// False, with `out` untouched, when the matrix has no inverse (determinant exactly 0).
bool matrixInverse(Matrix& out, const Matrix& m);
// Perspective with a view volume w wide and h high at the near plane; depth maps to 0..1.
Matrix matrixPerspectiveLH(float w, float h, float zNear, float zFar);
Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
bool matrixIsIdentity(const Matrix& m);

// (p, 1) × M divided by the resulting w.
Vec3 vec3TransformCoord(const Vec3& p, const Matrix& m);
// (p, 0) × M: direction, no translation.
Vec3 vec3TransformNormal(const Vec3& p, const Matrix& m);
float vec3Length(const Vec3& v);
float vec3LengthSq(const Vec3& v);
Vec3 vec3Normalize(const Vec3& v);
Vec3 vec3Cross(const Vec3& a, const Vec3& b);
float vec3Dot(const Vec3& a, const Vec3& b);
