#pragma once
// A 4x4 matrix stored column by column (m[column * 4 + row]), acting on column vectors:
// (A * B) applied to p is A applied to (B applied to p). TRS composes translate * rotate *
// scale, so a point is scaled, then rotated, then moved.

#include <array>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Matrix4x4 {
    std::array<float, 16> m{};

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }

    constexpr Vector4 GetColumn(int column) const {
        return {m[column * 4], m[column * 4 + 1], m[column * 4 + 2], m[column * 4 + 3]};
    }
    constexpr Vector4 GetRow(int row) const {
        return {m[row], m[4 + row], m[8 + row], m[12 + row]};
    }
    constexpr void SetColumn(int column, Vector4 v) {
        m[column * 4] = v.x;
        m[column * 4 + 1] = v.y;
        m[column * 4 + 2] = v.z;
        m[column * 4 + 3] = v.w;
    }

    static Matrix4x4 Translate(Vector3 position);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    bool operator==(const Matrix4x4& o) const;
    bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

    float determinant() const;
    // The zero matrix when the matrix cannot be inverted.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;

    // Full projective transform (divides by w).
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine transform: ignores the bottom row, which is faster for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Rotation and scale only, no translation (directions).
    Vector3 MultiplyVector(Vector3 vector) const;
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace engine
