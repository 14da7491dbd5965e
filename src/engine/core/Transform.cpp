/*
 * Keeps the tree of transforms and answers questions about an object's pose. Links run both ways,
 * parent_ upwards and children_ downwards, and SetParent updates the two together. World values
 * are not stored: readers combine the local values along the parent_ chain, and the world setters
 * turn their argument into local values through the same chain. Conversions towards the world go
 * from this transform up to the root; conversions back go from the root down. Components hear of
 * changes to the tree, but not of changes to position, rotation or scale.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/EngineState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A zero scale has no inverse; that axis then maps to 0 instead of infinity.
float SafeInverse(float value) {
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// Per-axis inverse used to undo a scale: (2, 0, 4) gives (0.5, 0, 0.25).
Vector3 InverseScale(Vector3 scale) {
    return {SafeInverse(scale.x), SafeInverse(scale.y), SafeInverse(scale.z)};
}

// Sends a message to an object's components first and then to its descendants, depth first.
// Transform components are skipped.
void NotifyTree(Transform* transform, void (Component::*message)()) {
    GameObject* object = transform->gameObject();
    object->SendToComponents([message](Component& component) {
        if (dynamic_cast<Transform*>(&component) == nullptr)
            (component.*message)();
    });
    // The count and the child are looked up again on every pass, so a callback that changes the
    // child list can't leave a stale iterator here.
    for (int i = 0; i < transform->childCount(); ++i)
        NotifyTree(transform->GetChild(i), message);
}

void NotifyChildrenChanged(Transform* transform) {
    // Null is normal here: SetParent passes both the old and the new parent, and either may be
    // absent.
    if (transform == nullptr || !transform->IsAlive())
        return;
    transform->gameObject()->SendToComponents([](Component& component) {
        if (dynamic_cast<Transform*>(&component) == nullptr)
            component.OnTransformChildrenChanged();
    });
}

}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// The order of steps matters: refuse cycles, read the world pose, relink, derive the local pose,
// update the engine state, and send messages last, so that callbacks see the finished tree.
bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Setting the same parent again keeps the sibling position and sends no messages.
    if (parent == parent_)
        return true;
    // IsChildOf also counts the transform itself, so one test covers both cases. A cycle would
    // keep the loops over parent_ from ever ending.
    if (parent != nullptr && parent->IsChildOf(this)) {
        Log::Errorf("'{}' can't become a child of itself or of its own descendant '{}'", name(),
                    parent->name());
        return false;
    }
    // Must be read before parent_ changes, because these calls walk through the old parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    Transform* oldParent = parent_;
    if (oldParent != nullptr)
        std::erase(oldParent->children_, this);
    parent_ = parent;
    if (parent != nullptr)
        parent->children_.push_back(this);

    // With world x 5 and an unrotated new parent at x 2 with scale 2, local x becomes (5 - 2) / 2
    // = 1.5. Without worldPositionStays the local values stay as they were and the object moves
    // with its new parent's frame.
    if (worldPositionStays) {
        if (parent != nullptr) {
            localPosition_ = parent->InverseTransformPoint(worldPosition);
            localRotation_ = Quaternion::Inverse(parent->rotation()) * worldRotation;
            localScale_ = Vector3::Scale(worldScale, InverseScale(parent->lossyScale()));
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }

    EngineState* state = EngineState::Current();
    if (state != nullptr) {
        // Detaching makes no scene call, as there is no parent to take a scene from.
        if (parent != nullptr)
            state->SetSceneOfTree(gameObject(), parent->gameObject()->scene());
        state->RefreshHierarchy(gameObject());
    }
    // The whole moved subtree hears of the new parent, while the old and new parents hear of their
    // children on their own object alone.
    NotifyTree(this, &Component::OnTransformParentChanged);
    NotifyChildrenChanged(oldParent);
    NotifyChildrenChanged(parent);
    return true;
}

Transform* Transform::root() const {
    const Transform* current = this;
    while (current->parent_ != nullptr)
        current = current->parent_;
    return const_cast<Transform*>(current);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Linear search in the parent's list; a root reports 0.
int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr)
        return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// The index counts positions after this transform has been taken out. Moving A to 1 in [A, B, C]
// leaves [B, C] first and then gives [B, A, C]. The parent is notified even when the order ends up
// the same; a root is left alone.
void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr)
        return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + clamped, this);
    NotifyChildrenChanged(parent_);
}

// childCount is one too high once this transform is taken out, and the clamp corrects it: with 3
// children, 3 becomes 2.
void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ != nullptr ? parent_->childCount() : 0);
}

bool Transform::IsChildOf(const Transform* parent) const {
    if (parent == nullptr)
        return false;
    for (const Transform* current = this; current != nullptr; current = current->parent_) {
        if (current == parent)
            return true;
    }
    return false;
}

// An empty path returns this transform, and empty steps are skipped, so "a//b" equals "a/b". There
// is no backtracking: if the first child of a name lacks the next step, a later sibling of the
// same name isn't tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty())
            continue;
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->gameObject()->name == step) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// The local setters send no message; descendants pick up the change at their next world read.
void Transform::SetLocalPosition(Vector3 value) {
    localPosition_ = value;
}

void Transform::SetLocalRotation(Quaternion value) {
    // Normalizing keeps rounding errors from building up over repeated Rotate calls.
    localRotation_ = Quaternion::Normalize(value);
}

void Transform::SetLocalScale(Vector3 value) {
    localScale_ = value;
}

// Scale, then rotation, then position. Unrotated, with scale 2 and position x 1, point x 3 becomes
// 2 * 3 + 1 = 7.
Vector3 Transform::ApplyLocal(Vector3 point) const {
    return localPosition_ + localRotation_ * Vector3::Scale(localScale_, point);
}

// Undoes ApplyLocal in reverse order: (7 - 1) / 2 = 3. An axis with zero scale comes back as 0.
Vector3 Transform::UnapplyLocal(Vector3 point) const {
    return Vector3::Scale(Quaternion::Inverse(localRotation_) * (point - localPosition_),
                          InverseScale(localScale_));
}

// localPosition_ is a point in the parent's space, so the conversion starts at the parent and this
// transform's own rotation and scale play no part.
Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 value) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(value) : value;
}

// Parents multiply from the left, so the innermost rotation is applied first.
Quaternion Transform::rotation() const {
    Quaternion result = localRotation_;
    for (const Transform* current = parent_; current != nullptr; current = current->parent_)
        result = current->localRotation_ * result;
    return result;
}

// Solves parent rotation * local rotation = value for the local rotation.
void Transform::SetRotation(Quaternion value) {
    const Quaternion normalized = Quaternion::Normalize(value);
    localRotation_ =
        parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * normalized : normalized;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::lossyScale() const {
    Vector3 result = localScale_;
    for (const Transform* current = parent_; current != nullptr; current = current->parent_)
        result = Vector3::Scale(current->localScale_, result);
    return result;
}

void Transform::SetForward(Vector3 direction) {
    // Compares squared length, so directions shorter than 1e-6 are ignored.
    if (direction.sqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(direction, Vector3::up));
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    Vector3 result = ApplyLocal(point);
    for (const Transform* current = parent_; current != nullptr; current = current->parent_)
        result = current->ApplyLocal(result);
    return result;
}

// The root's transform must be undone first, but the links only lead upwards, so the chain is
// collected and then walked backwards.
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    std::vector<const Transform*> chain;
    for (const Transform* current = this; current != nullptr; current = current->parent_)
        chain.push_back(current);
    Vector3 result = point;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        result = (*it)->UnapplyLocal(result);
    return result;
}

Vector3 Transform::TransformDirection(Vector3 direction) const {
    return rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

// Follows the same path as TransformPoint but leaves out the positions, so moving a parent doesn't
// change the result.
Vector3 Transform::TransformVector(Vector3 vector) const {
    Vector3 result = vector;
    for (const Transform* current = this; current != nullptr; current = current->parent_)
        result = current->localRotation_ * Vector3::Scale(current->localScale_, result);
    return result;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    std::vector<const Transform*> chain;
    for (const Transform* current = this; current != nullptr; current = current->parent_)
        chain.push_back(current);
    Vector3 result = vector;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        result = Vector3::Scale(Quaternion::Inverse((*it)->localRotation_) * result,
                                InverseScale((*it)->localScale_));
    }
    return result;
}

// Parent matrices go on the left, matching the order in which TransformPoint applies the levels.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 result = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    for (const Transform* current = parent_; current != nullptr; current = current->parent_)
        result =
            Matrix4x4::TRS(current->localPosition_, current->localRotation_, current->localScale_) *
            result;
    return result;
}

// A turn on the right acts about the local axes; on the left it acts about the world axes, after
// the current world rotation.
void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

// Turns the offset from the point, then the orientation by the same amount. Half a turn about up
// through the origin takes (1, 0, 0) to (-1, 0, 0).
void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

// Self follows the local axes but ignores scale, so the distance is in world units.
void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() +
                (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    if (direction.sqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

}  // namespace engine
