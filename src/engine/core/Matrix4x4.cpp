/*
 * Builds, combines, inverts and applies 4x4 float matrices. Elements are addressed as (row,
 * column) and vectors are columns multiplied on the right, so translation sits in the last column
 * and, in a product, the right-hand matrix acts first. The determinant and the inverse share one
 * set of 2x2 minors.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::Translate(Vector3 position) {
    Matrix4x4 result = identity;
    result(0, 3) = position.x;
    result(1, 3) = position.y;
    result(2, 3) = position.z;
    return result;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion rotation) {
    // The formulas below yield a pure rotation only for a unit quaternion. A quarter turn about z
    // (w = z = 0.7071) gives (0, 0) = 0 and (1, 0) = 1, taking the x axis to y.
    const Quaternion q = rotation.normalized();
    Matrix4x4 result = identity;
    result(0, 0) = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    result(0, 1) = 2.0f * (q.x * q.y - q.w * q.z);
    result(0, 2) = 2.0f * (q.x * q.z + q.w * q.y);
    result(1, 0) = 2.0f * (q.x * q.y + q.w * q.z);
    result(1, 1) = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    result(1, 2) = 2.0f * (q.y * q.z - q.w * q.x);
    result(2, 0) = 2.0f * (q.x * q.z - q.w * q.y);
    result(2, 1) = 2.0f * (q.y * q.z + q.w * q.x);
    result(2, 2) = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return result;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 result = identity;
    result(0, 0) = scale.x;
    result(1, 1) = scale.y;
    result(2, 2) = scale.z;
    return result;
}

// Equals Translate * Rotate * Scale without the two full products: scaling on the right multiplies
// each rotation column by its own axis factor. With scale 2, a quarter turn about z and position
// (5, 0, 0), the point (1, 0, 0) lands on (5, 2, 0).
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 result = Rotate(rotation);
    for (int row = 0; row < 3; ++row) {
        result(row, 0) *= scale.x;
        result(row, 1) *= scale.y;
        result(row, 2) *= scale.z;
    }
    result(0, 3) = position.x;
    result(1, 3) = position.y;
    result(2, 3) = position.z;
    return result;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * o(k, column);
            result(row, column) = sum;
        }
    }
    return result;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    Vector4 result;
    for (int row = 0; row < 4; ++row)
        result[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z +
                      (*this)(row, 3) * v.w;
    return result;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute per element, so equality is not transitive and does not suit
        // hashing or ordered keys.
        if (std::fabs(m[i] - o.m[i]) > 1e-5f)
            return false;
    }
    return true;
}

namespace {

// Cofactors of the 4x4 matrix by 2x2 sub-determinants of the top and bottom row pairs.
struct Minors {
    // The s values come from rows 0 and 1, the c values from rows 2 and 3. Indices 0 to 5 stand
    // for column pairs 01, 02, 03, 12, 13, 23 in both sets; the functions below depend on that
    // order.
    float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
};

Minors ComputeMinors(const Matrix4x4& a) {
    auto e = [&a](int row, int column) { return a(row, column); };
    return {e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1), e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2),
            e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3), e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2),
            e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3), e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3),
            e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1), e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2),
            e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3), e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2),
            e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3), e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3)};
}

float DeterminantOf(const Minors& n) {
    // Laplace expansion over the top two rows: each s is paired with the c of the two remaining
    // columns, so the indices add up to 5. The identity has s0 = c5 = 1 and the rest 0, giving 1.
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Matrix4x4::determinant() const {
    return DeterminantOf(ComputeMinors(*this));
}

Matrix4x4 Matrix4x4::inverse() const {
    const Minors n = ComputeMinors(*this);
    const float det = DeterminantOf(n);
    // The limit is absolute, so small scales count as singular too: a uniform scale of 0.00005 has
    // determinant 1.25e-13. Callers must be ready for the zero result.
    if (std::fabs(det) < 1e-12f)
        return zero;
    const float k = 1.0f / det;
    auto e = [this](int row, int column) { return (*this)(row, column); };
    Matrix4x4 r;
    // The transposed cofactors divided by the determinant. The first two columns use the c minors
    // and the last two the s minors. For a scale of (2, 4, 5), c5 = 5 and det = 40, so (0, 0) is 4
    // * 5 / 40 = 0.5.
    r(0, 0) = (e(1, 1) * n.c5 - e(1, 2) * n.c4 + e(1, 3) * n.c3) * k;
    r(0, 1) = (-e(0, 1) * n.c5 + e(0, 2) * n.c4 - e(0, 3) * n.c3) * k;
    r(0, 2) = (e(3, 1) * n.s5 - e(3, 2) * n.s4 + e(3, 3) * n.s3) * k;
    r(0, 3) = (-e(2, 1) * n.s5 + e(2, 2) * n.s4 - e(2, 3) * n.s3) * k;
    r(1, 0) = (-e(1, 0) * n.c5 + e(1, 2) * n.c2 - e(1, 3) * n.c1) * k;
    r(1, 1) = (e(0, 0) * n.c5 - e(0, 2) * n.c2 + e(0, 3) * n.c1) * k;
    r(1, 2) = (-e(3, 0) * n.s5 + e(3, 2) * n.s2 - e(3, 3) * n.s1) * k;
    r(1, 3) = (e(2, 0) * n.s5 - e(2, 2) * n.s2 + e(2, 3) * n.s1) * k;
    r(2, 0) = (e(1, 0) * n.c4 - e(1, 1) * n.c2 + e(1, 3) * n.c0) * k;
    r(2, 1) = (-e(0, 0) * n.c4 + e(0, 1) * n.c2 - e(0, 3) * n.c0) * k;
    r(2, 2) = (e(3, 0) * n.s4 - e(3, 1) * n.s2 + e(3, 3) * n.s0) * k;
    r(2, 3) = (-e(2, 0) * n.s4 + e(2, 1) * n.s2 - e(2, 3) * n.s0) * k;
    r(3, 0) = (-e(1, 0) * n.c3 + e(1, 1) * n.c1 - e(1, 2) * n.c0) * k;
    r(3, 1) = (e(0, 0) * n.c3 - e(0, 1) * n.c1 + e(0, 2) * n.c0) * k;
    r(3, 2) = (-e(3, 0) * n.s3 + e(3, 1) * n.s1 - e(3, 2) * n.s0) * k;
    r(3, 3) = (e(2, 0) * n.s3 - e(2, 1) * n.s1 + e(2, 2) * n.s0) * k;
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            result(row, column) = (*this)(column, row);
    }
    return result;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 h = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // A projection can yield w = 0, a point at infinity; the undivided coordinates are returned
    // instead of dividing by zero.
    if (h.w == 0.0f)
        return h.ToVector3();
    return h.ToVector3() / h.w;
}

// Ignores the bottom row and skips the divide, so it matches MultiplyPoint only when that row is
// (0, 0, 0, 1), as TRS leaves it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the translation column, as suits directions; rotation and scale still apply, so the
// length can change.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

}  // namespace engine
