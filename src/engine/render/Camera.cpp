/*
 * Converts between world, screen and clip space with a pinhole model built from the transform's
 * pose, the vertical field of view and the screen size. Nothing is cached, so each call sees the
 * current values. The point conversions mirror each other's steps, and any change to one must be
 * matched in the other and in the matrices.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Depths closer to the camera's plane than this are divided by it instead.
constexpr float kMinDepth = 1e-6f;

}  // namespace

Camera* Camera::main() {
    for (GameObject* object : GameObject::FindGameObjectsWithTag("MainCamera")) {
        for (Camera* camera : object->GetComponents<Camera>()) {
            if (camera->enabled())
                return camera;
        }
    }
    return nullptr;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    const Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    float depth = local.z;
    // Keeps the sign, so a point barely behind the camera is still mirrored; the returned z stays
    // the unclamped depth.
    if (std::abs(depth) < kMinDepth)
        depth = depth < 0.0f ? -kMinDepth : kMinDepth;
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float ndcX = local.x / (depth * tanHalf * aspect());
    // With a 90 degree view tanHalf is 1, so y = 5 at depth 10 gives 0.5, three quarters of the
    // way up the screen.
    const float ndcY = local.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(Screen::height()), local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float ndcX = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
    const float ndcY = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
    const Vector3 local{ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z};
    const Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // The near plane must not be at distance 0: the point would then coincide with the camera and
    // leave the ray no direction.
    const Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    return Ray(onNear, onNear - transform()->position());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // The translation applies first, so the rotation turns about the camera.
    return Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) *
           Matrix4x4::Translate(-t->position());
}

Matrix4x4 Camera::projectionMatrix() const {
    const float focal = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float range = farClipPlane - nearClipPlane;
    Matrix4x4 m = Matrix4x4::zero;
    m(0, 0) = focal / aspect();
    m(1, 1) = focal;
    // With near 1 and far 3 these two entries are 2 and -3: depth 1 maps to -1 and depth 3 to 3,
    // which is -w and w.
    m(2, 2) = (farClipPlane + nearClipPlane) / range;
    m(2, 3) = -2.0f * farClipPlane * nearClipPlane / range;
    m(3, 2) = 1.0f;
    return m;
}

}  // namespace engine
