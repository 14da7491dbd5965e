#pragma once
// Camera: a perspective view from its transform, looking along the transform's forward (+Z)
// with its up as the screen's up (left-handed, Y-up). fieldOfView is the vertical angle in
// degrees; the aspect follows the screen (Screen::width() / Screen::height()).
//
// Screen points are pixels from the lower-left corner of the screen, x right, y up; their z is
// the depth along the camera's forward in world units. The camera's scale does not matter.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"

namespace engine {

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cameras draw in increasing depth; the renderer draws only the layers in cullingMask.
    float depth = 0.0f;
    int cullingMask = -1;
    Color backgroundColor = Color::black;

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();

    float aspect() const;
    // World point to screen point. A point behind the camera gets a negative z (and a mirrored
    // x, y); one on the camera's plane is placed as if just in front of it.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The inverse: the world point at depth screen.z behind screen pixel (x, y).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through a screen pixel (screen.z is ignored); it passes
    // through every world point that WorldToScreenPoint puts at that pixel.
    Ray ScreenPointToRay(Vector3 screen) const;

    // World space to the camera's space (x right, y up, z forward), without scale.
    Matrix4x4 worldToCameraMatrix() const;
    // Camera space to clip space: x, y, z in -w..w inside the view, w = the depth, z = -w on
    // the near plane and w on the far plane.
    Matrix4x4 projectionMatrix() const;
};

}  // namespace engine
