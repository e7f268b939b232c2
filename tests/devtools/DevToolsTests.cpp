/*
 * Drives the developer aids through a real engine and checks what they leave behind: collected
 * debug shapes, the camera's transform, the cursor lock and, in the last test, pixels of a
 * rendered window. Most tests set up a scene object, step the engine so that its component runs,
 * then read the shapes from DebugDraw. DebugDraw and Cursor hold state shared by the whole
 * process, so the main fixture sets a known start and switches both off at the end. The fly camera
 * and mesh bounds fixtures build on that one, and the window test resets the view itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "devtools/FlyCam.h"
#include "devtools/ShowClosestPoint.h"
#include "devtools/ShowMeshBounds.h"
#include "platform/app/WindowApp.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/debug/Cursor.h"
#include "platform/debug/DebugDraw.h"
#include "platform/debug/DebugDrawer.h"
#include "platform/engine/Engine.h"
#include "platform/image/Image.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using namespace Platform;
using Vantrel::Tools::ShowClosestPoint;
using Vantrel::Tools::ShowMeshBounds;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class DevToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        DebugDraw::SetEnabled(true);
        // Drops shapes that an earlier test may have left, so that counts start from zero.
        DebugDraw::EndFrame();
    }
    void TearDown() override {
        DebugDraw::SetEnabled(false);
        Cursor::SetLocked(false);
    }
    // One frame whose shapes are the only ones collected.
    void Frame() {
        // Clearing comes before the step, so the shapes drawn in the step are still there for the
        // test to read afterwards.
        DebugDraw::EndFrame();
        _engine.Step(1);
    }
    // Colour is how the tests tell one kind of line from another, since lines carry no other
    // label. The comparison is exact, so it needs the very constant that was used for drawing.
    static int LinesOf(const glm::vec4& colour) {
        const auto lines = DebugDraw::Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const DebugLine& l) { return l.Colour == colour; }));
    }

    Engine _engine;
};

TEST_F(DevToolsTest, ShapesAreCollectedOnlyWhileTheViewIsOn) {
    DebugDraw::Line({0, 0, 0}, {1, 0, 0}, DebugColours::Green);
    DebugDraw::Ray({0, 1, 0}, {0, 0, 2});
    DebugDraw::SolidSphere({1, 2, 3}, 0.25f);
    ASSERT_EQ(DebugDraw::Lines().size(), 2u);
    // A ray is stored as a line whose end is origin plus direction: (0, 1, 0) + (0, 0, 2) = (0, 1,
    // 2).
    ExpectNear(DebugDraw::Lines()[1].To, {0, 1, 2});
    ASSERT_EQ(DebugDraw::SolidSpheres().size(), 1u);

    DebugDraw::EndFrame();
    DebugDraw::WireSphere({1, 1, 1}, 0.5f, DebugColours::Blue);
    ASSERT_EQ(DebugDraw::Lines().size(), 3u * DebugDraw::WIRE_SPHERE_SEGMENTS);
    for (const DebugLine& l : DebugDraw::Lines())
        EXPECT_NEAR(glm::distance(l.From, glm::vec3(1.0f)), 0.5f, 1e-5f);

    // Switching off also discards what was already collected; the wire sphere's lines are gone
    // before anything else is drawn.
    DebugDraw::SetEnabled(false);
    EXPECT_TRUE(DebugDraw::Lines().empty());
    DebugDraw::Line({0, 0, 0}, {1, 0, 0});
    DebugDraw::SolidSphere({0, 0, 0}, 1.0f);
    EXPECT_TRUE(DebugDraw::Lines().empty());
    EXPECT_TRUE(DebugDraw::SolidSpheres().empty());

    // A view that is never drawn stops collecting at the cap.
    DebugDraw::SetEnabled(true);
    // Ten more than the cap are offered and the list must stop at exactly the cap, which bounds
    // the memory used when nothing calls EndFrame.
    for (std::size_t i = 0; i < DebugDraw::MAX_SHAPES + 10; ++i) DebugDraw::Line({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(DebugDraw::Lines().size(), DebugDraw::MAX_SHAPES);
}

TEST_F(DevToolsTest, RodsSpanTheirLineInAnyDirection) {
    struct Case {
        glm::vec3 a, b;
    };
    // The second case points straight down, opposite to the rod's own y axis, where a turn built
    // from a cross product has no axis to use; the third is slanted on all three axes.
    for (Case c : {Case{{0, 0, 0}, {0, 2, 0}}, Case{{1, 1, 1}, {1, -3, 1}}, Case{{-1, 0, 2}, {4, 5, -1}}}) {
        // The rod is a unit shape along its local y, so its ends at -0.5 and 0.5 must land on the
        // two points. A local x of 0.5 is half the width: 0.5 * 0.1 = 0.05.
        const glm::mat4 m = DebugDrawer::RodModel(c.a, c.b, 0.1f);
        ExpectNear(glm::vec3(m * glm::vec4(0, -0.5f, 0, 1)), c.a);
        ExpectNear(glm::vec3(m * glm::vec4(0, 0.5f, 0, 1)), c.b);
        // The rod's side is as wide as asked.
        EXPECT_NEAR(glm::length(glm::vec3(m * glm::vec4(0.5f, 0, 0, 0))), 0.05f, 1e-5f);
    }
    // Both ends are the same point, so the line has no direction. Every entry must still be
    // finite, since one NaN from normalising a zero vector would spoil the whole matrix.
    const glm::mat4 point = DebugDrawer::RodModel({1, 2, 3}, {1, 2, 3}, 0.1f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(point[i][j]));
}

class FlyCamTest : public DevToolsTest {
protected:
    // The engine is a base class member and so already exists when the scripted input is built on
    // it.
    FlyCamTest() : _input(_engine) {}
    void SetUp() override {
        DevToolsTest::SetUp();
        _cam = &_engine.GetScene().CreateObject("Cam").AddComponent<FlyCam>();
    }
    Transform& T() { return _cam->GetTransform(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The input moves on before the engine steps, so keys and mouse events queued by the
            // test count for that step.
            _input.NextFrame();
            _engine.Step(1);
        }
    }

    ScriptedInput _input;
    FlyCam* _cam = nullptr;
};

TEST_F(FlyCamTest, KeysMoveAtTheirSpeedAlongTheirAxes) {
    // Turned so that its own axes differ from the world's.
    T().SetLocalEulerAngles({0, 90, 0});
    struct Case {
        std::vector<const char*> keys;
        glm::vec3 perSecond;
    };
    // Taken after the turn and before any movement, so the expected directions are the camera's
    // own and not the world's.
    const glm::vec3 right = T().Right(), forward = T().Forward();
    const Case cases[] = {
        {{"W"}, forward * 10.0f},
        {{"Down"}, -forward * 10.0f},
        {{"A"}, -right * 10.0f},
        {{"Right"}, right * 10.0f},
        {{"Q"}, glm::vec3(0, 10, 0)},
        {{"PageDown"}, glm::vec3(0, -10, 0)},
        {{"Left Shift", "W"}, forward * 100.0f},
        {{"D", "R"}, right * 10.0f + glm::vec3(0, 10, 0)},
    };
    for (const Case& c : cases) {
        T().SetPosition(glm::vec3(0.0f));
        for (const char* k : c.keys) _input.KeyDown(k);
        // Thirty frames make half a second, hence the factor 0.5 below: W at 10 units a second
        // ends 5 units ahead, and with Left Shift at 100 a second it ends 50 ahead.
        Frames(30);
        for (const char* k : c.keys) _input.KeyUp(k);
        // One frame with the keys released lets the release take effect before the next case, and
        // the position check after it also proves that the camera stops at once.
        Frames(1);
        ExpectNear(T().Position(), c.perSecond * 0.5f, 1e-3f);
    }
}

TEST_F(FlyCamTest, RightButtonLooksAroundAndTheWheelZooms) {
    _input.MouseDown({100, 100}, 1);
    // The first frame only starts the look. The drag is measured from the position of the press,
    // so the move to (120, 110) counts as 20 and 10 pixels.
    Frames(1);
    EXPECT_TRUE(_cam->looking);
    EXPECT_TRUE(Cursor::Locked());

    // 20 pixels right and 10 up: yaw +6 degrees, pitch -3 degrees at sensitivity 3.
    _input.MouseMove({120, 110});
    Frames(1);
    const glm::vec3 e = T().LocalEulerAngles();
    EXPECT_NEAR(e.y, 6.0f, 1e-3f);
    EXPECT_NEAR(e.x, -3.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);

    _input.MouseUp(1);
    Frames(1);
    EXPECT_FALSE(_cam->looking);
    EXPECT_FALSE(Cursor::Locked());
    // Without looking the mouse turns nothing.
    _input.MouseMove({300, 300});
    Frames(1);
    EXPECT_NEAR(T().LocalEulerAngles().y, 6.0f, 1e-3f);

    const glm::vec3 start = T().Position();
    // Two wheel steps move the camera 2 units forward. With Right Shift held, one step adds 5
    // more, which gives the total of 7 checked below.
    _input.Wheel(2.0f);
    Frames(1);
    ExpectNear(T().Position(), start + T().Forward() * 2.0f, 1e-3f);
    _input.KeyDown("Right Shift");
    _input.Wheel(1.0f);
    Frames(1);
    ExpectNear(T().Position(), start + T().Forward() * 7.0f, 1e-3f);

    _cam->StartLooking();
    // Disabling the component in the middle of a look must give the cursor back, or it would stay
    // locked with nothing left to release it.
    _cam->SetEnabled(false);
    EXPECT_FALSE(_cam->looking);
    EXPECT_FALSE(Cursor::Locked());
}

TEST_F(DevToolsTest, ClosestPointGizmoMarksBothPoints) {
    SceneObject& o = _engine.GetScene().CreateObject("Box");
    o.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    auto& gizmo = o.AddComponent<ShowClosestPoint>();
    // The box reaches 0.5 from its centre, so the nearest point on it to (3, 0.2, 0) is (0.5, 0.2,
    // 0). The solid sphere marks the location, and the wire sphere of radius 0.1 marks the point
    // on the box.
    gizmo.location = {3, 0.2f, 0};
    Frame();
    ASSERT_EQ(DebugDraw::SolidSpheres().size(), 1u);
    ExpectNear(DebugDraw::SolidSpheres()[0].Centre, {3, 0.2f, 0});
    EXPECT_FLOAT_EQ(DebugDraw::SolidSpheres()[0].Radius, ShowClosestPoint::GIZMO_RADIUS);
    ASSERT_EQ(DebugDraw::Lines().size(), 3u * DebugDraw::WIRE_SPHERE_SEGMENTS);
    EXPECT_NEAR(glm::distance(DebugDraw::Lines()[0].From, glm::vec3(0.5f, 0.2f, 0)), 0.1f, 1e-5f);

    DebugDraw::SetEnabled(false);
    Frame();
    EXPECT_TRUE(DebugDraw::SolidSpheres().empty());

    DebugDraw::SetEnabled(true);
    _engine.GetScene().CreateObject("NoCollider").AddComponent<ShowClosestPoint>();
    // With the box gone, the one remaining gizmo sits on an object without a collider and must
    // draw nothing.
    _engine.GetScene().DestroyImmediate(o);
    Frame();
    EXPECT_TRUE(DebugDraw::SolidSpheres().empty());
}

class MeshBoundsTest : public DevToolsTest {
protected:
    // Builds the object outside the scene and adds it last, so mesh, size and turn are all set by
    // the time its components join. The mesh is filled through the same field reader that serves
    // JSON, and the callback returns null because none of these fields refers to another object.
    ShowMeshBounds& Cube(const glm::vec3& position, const glm::vec3& size, float yaw = 0.0f) {
        auto obj = SceneObject::Create("Cube");
        obj->GetTransform().SetPosition(position);
        obj->GetTransform().SetLocalEulerAngles({0, yaw, 0});
        auto& mesh = obj->AddComponent<MeshRenderer>();
        const Json fields{{"Mesh", "Cube"},
                          {"Size", {size.x, size.y, size.z}}};  // the reader keeps a reference
        JsonFieldReader reader(fields, "test", [](const std::string&) -> Object* { return nullptr; });
        mesh.Reflect(reader);
        EXPECT_TRUE(reader.Ok());
        auto& bounds = obj->AddComponent<ShowMeshBounds>();
        _engine.GetScene().Add(obj);
        return bounds;
    }
    void Wall(const glm::vec3& position) {
        SceneObject& o = _engine.GetScene().CreateObject("Wall");
        o.GetTransform().SetPosition(position);
        o.AddComponent<BoxCollider>().SetSize({1, 4, 4});
    }
};

TEST_F(MeshBoundsTest, BoxFollowsTheMeshAndMeasuresTheGapOnTheRight) {
    LogCapture log;
    Wall({3.0f, 0, 0});
    ShowMeshBounds& bounds = Cube({0, 1, 0}, {1, 0.5f, 2});
    Frame();
    // Front is the -z side. With centre (0, 1, 0) and size (1, 0.5, 2) the corner is (0 - 0.5, 1 +
    // 0.25, 0 - 1).
    ExpectNear(bounds.v3FrontTopLeft, {-0.5f, 1.25f, -1});
    ExpectNear(bounds.v3BackBottomRight, {0.5f, 0.75f, 1});
    // A box has twelve edges, each drawn as one green line.
    EXPECT_EQ(LinesOf(DebugColours::Green), 12);
    EXPECT_EQ(LinesOf(DebugColours::Blue), 1);
    EXPECT_EQ(LinesOf(DebugColours::Magenta), 1);
    EXPECT_EQ(LinesOf(DebugColours::Black), 1);
    // The wall's face is at x = 2.5, the cube's right face at x = 0.5.
    EXPECT_NEAR(bounds.LastDistance(), 2.0f, 0.01f);  // within the collision margin
    ASSERT_EQ(LinesOf(DebugColours::Yellow), 1);
    EXPECT_EQ(log.Infos().size(), 1u);
    Frame();
    EXPECT_EQ(log.Infos().size(), 1u);  // unchanged distance, no new line
}

TEST_F(MeshBoundsTest, TurnedObjectsGetWorldCornersAndNothingBesideThemIsNoHit) {
    // A quarter turn about y takes (x, z) to (z, -x). The local front top left corner (-0.5, 0.5,
    // -0.5) becomes (-0.5, 0.5, 0.5), and adding the position gives (4.5, 0.5, 0.5).
    ShowMeshBounds& bounds = Cube({5, 0, 0}, {1, 1, 1}, 90.0f);
    Frame();
    // Turned a quarter about y: local -z (front) faces world -x.
    ExpectNear(bounds.v3FrontTopLeft, {4.5f, 0.5f, 0.5f});
    // Infinity stands for no hit, so a caller must test for it before using the distance as a
    // length.
    EXPECT_TRUE(std::isinf(bounds.LastDistance()));
    EXPECT_EQ(LinesOf(DebugColours::Yellow), 0);

    DebugDraw::SetEnabled(false);
    Frame();
    EXPECT_TRUE(DebugDraw::Lines().empty());
}

}  // namespace

namespace {

// Asks for one red line across the view every frame, as a developer aid would.
class RedLine : public Component {
public:
    void OnFrame() override { DebugDraw::Line({-1, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}); }
};
PLATFORM_COMPONENT(RedLine);

int RedPixels(const Image& shot) {
    int red = 0;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x) {
            const glm::u8vec4 p = shot.At(x, y);
            // The limits leave room for small colour changes on the way to the screen, yet the
            // dark grey background, about 26 in each channel, stays far below the red limit.
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
        }
    return red;
}

TEST(DeveloperViewTest, WindowDrawsDebugLinesOnlyWhileTheViewKeyHasTurnedItOn) {
    // This test has no fixture, so it switches the view off itself before anything is drawn.
    DebugDraw::SetEnabled(false);
    Engine engine;
    SceneObject& cam = engine.GetScene().CreateObject("Camera");
    cam.SetTag("MainCamera");
    // Four units back along z, the camera sees the line from x = -1 to 1 run across the middle of
    // the picture.
    cam.GetTransform().SetPosition({0, 0, -4});
    auto& camera = cam.AddComponent<RenderCamera>();
    camera.Clear = CameraClear::SolidColour;
    camera.BackgroundColour = {0.1f, 0.1f, 0.1f, 1};
    engine.GetScene().CreateObject("Aid").AddComponent<RedLine>();

    WindowApp app(engine);
    WindowApp::Options options;
    options.Hidden = true;
    options.Size = {200, 200};
    options.Samples = 1;
    options.Audio = false;
    options.Haptics = false;
    // A machine without a graphics context cannot run this test, so it is skipped there and not
    // counted as a failure.
    if (!app.Open(options)) GTEST_SKIP() << "no GL ES context: " << app.ErrorMessage();

    app.Step(1.0f / 60.0f);
    EXPECT_EQ(RedPixels(app.Capture()), 0);

    WindowEvent key;
    key.Type = WindowEventType::KeyDown;
    key.Key = WindowApp::DEVELOPER_VIEW_KEY;
    app.HandleEvent(key);
    EXPECT_TRUE(DebugDraw::Enabled());
    app.Step(1.0f / 60.0f);
    const int red = RedPixels(app.Capture());
    EXPECT_GT(red, 100);
    // 200 * 20 is 4000 of the 40000 pixels, so at most a tenth of the picture may be red.
    EXPECT_LT(red, 200 * 20);  // a thin line, not a filled screen

    // The same key event is sent again: it toggles the view, and the lines must vanish from the
    // next frame.
    app.HandleEvent(key);
    app.Step(1.0f / 60.0f);
    EXPECT_EQ(RedPixels(app.Capture()), 0);
}

}  // namespace
