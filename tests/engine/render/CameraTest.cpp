/*
 * Checks a camera's projection in both directions, world to pixels and pixels to world, and the
 * rule that picks the main camera. The fixture supplies a fixed screen and an oblique pose, so a
 * mixed-up axis or a forgotten rotation shows in the numbers. A screen point carries its depth
 * along the camera's forward axis in z, in world units, and the round trip feeds that z back to
 * recover the world point. The matrices are then held against the same WorldToScreenPoint that the
 * other tests pin to hand-made values.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-3f;

// The tolerance applies to each axis separately, whether the values are pixels or world units.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Distance from a point to the line of a ray.
float DistanceToRay(const Ray& ray, Vector3 point) {
    // Removes the part of the offset that runs along the ray and measures what is left. This is
    // the distance only if the direction has unit length.
    const Vector3 offset = point - ray.origin;
    return (offset - ray.direction * Vector3::Dot(offset, ray.direction)).magnitude();
}

// An 800 x 600 screen and a camera placed off the origin, turned and pitched.
class CameraTest : public ::testing::Test {
  protected:
    // The member initialisers run before this body, so the engine already exists when the screen
    // is set and the object is created.
    CameraTest() {
        Screen::SetSize(800, 600);
        GameObject* object = GameObject::Create("camera");
        object->transform()->SetPositionAndRotation({1, 2, -3}, Quaternion::Euler(20, 35, 0));
        camera = object->AddComponent<Camera>();
    }

    Transform* t() { return camera->transform(); }

    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, PointsStraightAheadLandInTheCentreAtTheirDepth) {
    for (float d : {0.5f, 1.0f, 7.0f, 250.0f}) {
        const Vector3 screen = camera->WorldToScreenPoint(t()->position() + t()->forward() * d);
        ExpectNear(screen, {400, 300, d});
    }
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndTheAspectFollowsTheScreen) {
    const float d = 10.0f;
    // Half the height of the view at depth 10 for a 60 degree field of view: 10 * tan(30) is about
    // 5.77. A point that far above the axis lands on the top edge, y = 600.
    const float half = d * std::tan(30.0f * Mathf::Deg2Rad);
    const Vector3 ahead = t()->position() + t()->forward() * d;
    ExpectNear(camera->WorldToScreenPoint(ahead + t()->up() * half), {400, 600, d});
    ExpectNear(camera->WorldToScreenPoint(ahead - t()->up() * half), {400, 0, d});
    // The half width is the half height times 800 / 600, about 7.70 here, which reaches the right
    // edge.
    ExpectNear(camera->WorldToScreenPoint(ahead + t()->right() * half * 800 / 600), {800, 300, d});
    EXPECT_FLOAT_EQ(camera->aspect(), 800.0f / 600.0f);

    // The camera is not told of the new size, so the aspect has to come from the current screen.
    // On a square screen the same half height also reaches the side edge.
    Screen::SetSize(600, 600);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    ExpectNear(camera->WorldToScreenPoint(ahead + t()->right() * half), {600, 300, d});

    // tan(45) is 1, so at 90 degrees the half height equals the depth.
    camera->fieldOfView = 90;
    ExpectNear(camera->WorldToScreenPoint(ahead + t()->up() * d), {300, 600, d});
}

TEST_F(CameraTest, ScreenPointsAndRaysInvertWorldPoints) {
    const Vector3 points[] = {{1, 2, 5},     {-4, 0.5f, 8}, {10, -3, 20},
                              {1.2f, 2, -2}, {0, 10, 30},   {3, 2.5f, 1}};
    for (const Vector3& world : points) {
        SCOPED_TRACE(testing::Message() << world.x << ", " << world.y << ", " << world.z);
        const Vector3 screen = camera->WorldToScreenPoint(world);
        // Stops the test here, because the ray checks below hold only for a point in front of the
        // camera.
        ASSERT_GT(screen.z, 0);
        ExpectNear(camera->ScreenToWorldPoint(screen), world);

        const Ray ray = camera->ScreenPointToRay(screen);
        EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
        EXPECT_LT(DistanceToRay(ray, world), kTolerance);
        // It starts on the near plane at the same pixel, and points away from the camera.
        ExpectNear(camera->WorldToScreenPoint(ray.origin), {screen.x, screen.y, 0.3f});
        EXPECT_GT(Vector3::Dot(ray.direction, t()->forward()), 0);
    }
}

TEST_F(CameraTest, TheCentreRayRunsAlongForward) {
    const Ray ray = camera->ScreenPointToRay({400, 300, 0});
    ExpectNear(ray.direction, t()->forward(), 1e-5f);
    ExpectNear(ray.origin, t()->position() + t()->forward() * camera->nearClipPlane);
    // The ray starts on the near plane, 0.3 ahead of the camera, so 4.7 along it is 5.0 from the
    // camera.
    ExpectNear(ray.GetPoint(4.7f), t()->position() + t()->forward() * 5.0f);
}

TEST_F(CameraTest, PointsBehindHaveNegativeDepthAndThePlaneStaysFinite) {
    EXPECT_NEAR(camera->WorldToScreenPoint(t()->position() - t()->forward() * 4).z, -4, kTolerance);
    // One unit sideways gives a depth of zero, where a plain perspective division would give
    // infinity or NaN. The test asks only for finite pixels, not for particular ones.
    const Vector3 onPlane = camera->WorldToScreenPoint(t()->position() + t()->right());
    EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
    EXPECT_NEAR(onPlane.z, 0, kTolerance);
}

TEST_F(CameraTest, MatricesProjectLikeWorldToScreenPoint) {
    // The product applies the right-hand matrix first: world to camera, then camera to clip space.
    const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const Vector3 points[] = {{1, 2, 5}, {-4, 0.5f, 8}, {10, -3, 20}};
    for (const Vector3& world : points) {
        // A w of 1 marks a point, so the translation in the view matrix takes effect.
        const Vector4 clip = viewProjection * Vector4::FromVector3(world, 1);
        const Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(clip.w, screen.z, kTolerance);
        // Maps -1..1 to 0..800 pixels: 0 becomes 400, the centre, and 1 becomes 800. The next line
        // does the same for 0..600.
        EXPECT_NEAR((clip.x / clip.w + 1) * 400, screen.x, kTolerance);
        EXPECT_NEAR((clip.y / clip.w + 1) * 300, screen.y, kTolerance);
    }
    // Depth runs from -1 on the near plane to 1 on the far plane.
    for (auto [depth, ndc] : {std::pair{0.3f, -1.0f}, std::pair{1000.0f, 1.0f}}) {
        // The two depths are the near and far distances of a camera left at its defaults.
        const Vector3 world = t()->position() + t()->forward() * depth;
        const Vector4 clip = viewProjection * Vector4::FromVector3(world, 1);
        EXPECT_NEAR(clip.z / clip.w, ndc, 1e-4f);
    }
}

TEST(CameraMain, IsTheFirstEnabledCameraOnAnActiveTaggedObject) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject::Create("untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);

    // The next two objects carry the right tag but fail for different reasons: one has its camera
    // component disabled, the other is inactive as a whole.
    GameObject* disabled = GameObject::Create("disabled");
    disabled->tag = "MainCamera";
    disabled->AddComponent<Camera>()->SetEnabled(false);
    GameObject* inactive = GameObject::Create("inactive");
    inactive->tag = "MainCamera";
    inactive->AddComponent<Camera>();
    inactive->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);

    GameObject* first = GameObject::Create("first");
    first->tag = "MainCamera";
    Camera* firstCamera = first->AddComponent<Camera>();
    GameObject* second = GameObject::Create("second");
    second->tag = "MainCamera";
    second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), firstCamera);

    // This object was created before "first", so it wins as soon as it is active. The order does
    // not follow the time of activation.
    inactive->SetActive(true);
    EXPECT_EQ(Camera::main(), inactive->GetComponent<Camera>());
}

}  // namespace
}  // namespace engine
