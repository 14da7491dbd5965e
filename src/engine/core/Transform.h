#pragma once
// Transform: an object's place in the tree and in space. Local values are relative to the
// parent; world values are computed through the parents on every read (trees are shallow).
// Space is left-handed and Y-up (forward +Z, right +X), angles in degrees.
//
// Children keep their order; the sibling index is the position in it. Reparenting keeps the
// world pose by default (worldPositionStays), and a child joins its new parent's scene.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
  public:
    Transform();
    ~Transform() override;

    Transform* parent() const { return parent_; }
    // Refused (logged, false) when parent is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;

    int childCount() const { return static_cast<int>(children_.size()); }
    // nullptr when index is out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // True when this is parent itself or below it.
    bool IsChildOf(const Transform* parent) const;
    // A child by a path of names ("container/bg/message"); each step looks at direct
    // children, active or not, the first of that name. nullptr when a step is missing.
    Transform* Find(std::string_view path) const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 value);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion value);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 value);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 value) { SetLocalRotation(Quaternion::Euler(value)); }

    Vector3 position() const;
    void SetPosition(Vector3 value);
    Quaternion rotation() const;
    void SetRotation(Quaternion value);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 value) { SetRotation(Quaternion::Euler(value)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    // The product of the scales up the tree; exact unless a rotated parent is scaled unevenly.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    // Turns the transform so its forward is the given direction (ignored when zero).
    void SetForward(Vector3 direction);

    // Local point to world point (scale, rotation and position of every level).
    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    // Rotation only, so lengths are kept.
    Vector3 TransformDirection(Vector3 direction) const;
    Vector3 InverseTransformDirection(Vector3 direction) const;
    // Rotation and scale, no position.
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 InverseTransformVector(Vector3 vector) const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Euler angles applied Z, X, Y; relativeTo Self turns about the local axes.
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) {
        Rotate(Vector3{x, y, z}, relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    // Turns about a world axis through a world point.
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    // Turns forward towards the target; worldUp picks the roll. Nothing happens when the
    // target is at the transform's own position.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up) {
        LookAt(target.position(), worldUp);
    }

  private:
    friend class GameObject;
    friend struct EngineState;

    Vector3 ApplyLocal(Vector3 point) const;
    Vector3 UnapplyLocal(Vector3 point) const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
};

}  // namespace engine
