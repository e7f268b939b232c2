/*
 * Runs the rigid-body simulation for one engine on top of Bullet. Scene components are mirrored by
 * proxy records, and changes only mark those records dirty; Sync later brings shapes, bodies,
 * joints and moved transforms up to date before a step or a query reads them. Each step syncs,
 * applies queued forces, advances Bullet by one step, writes poses back to the transforms and
 * compares touching pairs with the step before. The resulting enter and exit events wait in a
 * queue until a later frame phase delivers them to component hooks. Pair filtering by layer,
 * ignored pairs and body membership happens in the broadphase.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btEmptyCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereSphereCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <LinearMath/btPoolAllocator.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Platform {

namespace detail {

struct BodyProxy;

// Simulation-side record of one registered collider, owned by Impl::colliders from Register to
// Unregister. It is held by unique_ptr so its address stays fixed while the vector grows: the
// collider's _proxy, the body's solids list and Bullet's user pointer all refer to it.
struct ColliderProxy {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // Its own simulation object when it is static or a trigger; solid colliders of a body live in the
    // body's compound shape instead.
    std::unique_ptr<btCollisionObject> object;
    // Nearest registered body at or above the collider's object, as found by the last
    // ResolveCollider; null for a static collider. A trigger keeps this link too, although it is
    // not part of the body's compound.
    BodyProxy* body = nullptr;
    // Tells which of the two homes the shape has: true for its own object in the world, false for
    // a place in the body's solids.
    bool standalone = false;
    bool inWorld = false;
    // Starts true so that the first Sync builds the shape; afterwards MarkDirty or the loss of the
    // body sets it again.
    bool shapeDirty = true;
    // Copy of the object's layer, clamped to 0..31 so it can index the layer matrix and be used as
    // a shift. Sync compares it with the live value to notice a change.
    int layer = 0;
    // World matrix last passed to Bullet, used while the collider is standalone. NaN is unequal
    // even to itself, so a matrix that was not yet synced cannot match by accident.
    glm::mat4 synced{std::numeric_limits<float>::quiet_NaN()};
    // World scale the current shape was built with; shapes hold world-unit sizes, so a different
    // scale means a new shape.
    glm::vec3 shapeScale{std::numeric_limits<float>::quiet_NaN()};
};

// Simulation-side record of one registered RigidBody. It owns the Bullet body and the compound
// that joins its solid colliders, and borrows the collider records in solids.
struct BodyProxy {
    RigidBody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    // The order matters: RebuildBody adds compound children in this order, and ColliderOfObject
    // uses Bullet's child index to look a collider up here. Any change to the list must therefore
    // set rebuild.
    std::vector<ColliderProxy*> solids;
    bool rebuild = true;
    bool inWorld = false;
    // The setting the Bullet body was last built with, not the live one on the component;
    // RebuildBody copies it over.
    bool kinematic = false;
    // World matrix last exchanged with Bullet in either direction. A differing matrix at Sync
    // means that something other than WriteBack moved the object.
    glm::mat4 synced{std::numeric_limits<float>::quiet_NaN()};
    // Velocity at the start of the step, before queued forces and the solver change it. Collision
    // reports use it, since the velocity after the step already includes the bounce.
    glm::vec3 preStepVelocity{0.0f};
};

// Simulation-side record of one registered joint. The constraint refers to the Bullet bodies
// directly, so it has to be dropped before either of them is destroyed.
struct JointProxy {
    SwingJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    // Own body and connected body of the current constraint. Both are null while there is no
    // constraint, and the second is also null when no body is connected.
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    bool dirty = true;
};

}  // namespace detail

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;

namespace {

// Tags stored as Bullet's user index. They tell which proxy type the untyped user pointer holds,
// so the tag must be checked before the pointer is cast.
constexpr int KIND_COLLIDER = 1;
constexpr int KIND_BODY = 2;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
// glm's constructor takes w first while Bullet's takes it last, so the order differs on purpose
// between the two directions.
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform Pose(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

bool SameMatrix(const glm::mat4& a, const glm::mat4& b) { return a == b; }

// A collider's shape at a given world scale, dimensions in world units.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scale) {
    // A mirrored object has a negative scale, but Bullet needs positive sizes.
    glm::vec3 s = glm::abs(scale);
    switch (c.Shape()) {
        case ColliderShape::Box: {
            // Size is the full edge length and Bullet wants half of it: size 2 at scale 3 gives a
            // half extent of 3.
            glm::vec3 half = glm::abs(static_cast<const BoxCollider&>(c).Size()) * s * 0.5f;
            return std::make_unique<btBoxShape>(ToBt(half));
        }
        case ColliderShape::Sphere: {
            // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale
            // (1, 2, 1) becomes 1.
            float r =
                std::abs(static_cast<const SphereCollider&>(c).Radius()) * std::max(s.x, std::max(s.y, s.z));
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.Axis(), 0, 2);
            // The radius follows the larger of the two scales across the axis, and the height
            // follows the scale along it.
            float across = 0.0f;
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, s[i]);
            float r = std::abs(cap.Radius()) * across;
            // Height includes both round caps, while Bullet wants only the distance between the
            // cap centres. Radius 0.5 and height 2 at scale 3 along the axis and 1 across give 6 -
            // 1 = 5. A capsule shorter than its two caps ends up with 0, which is a sphere.
            float inner = std::max(0.0f, std::abs(cap.Height()) * s[axis] - 2.0f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, inner);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, inner);
            return std::make_unique<btCapsuleShape>(r, inner);
        }
    }
    // Reached only for a shape value outside the three cases; a point keeps callers from having to
    // handle null.
    return std::make_unique<btSphereShape>(0.0f);
}

// World pose of a collider's volume: its object's position and rotation moved by the scaled centre.
btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.GetTransform();
    return Pose(t.TransformPoint(c.Center()), t.Rotation());
}

btTransform BodyPose(const RigidBody& rb) {
    const Transform& t = rb.GetTransform();
    return Pose(t.Position(), t.Rotation());
}

// The collider behind a simulation object; for a body, the child at index (its compound part).
Collider* ColliderOfObject(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == KIND_COLLIDER) return static_cast<ColliderProxy*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == KIND_BODY) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        // A body without solid colliders has nothing to report, and callers treat null as no hit.
        if (b->solids.empty()) return nullptr;
        // Bullet's index may name no child, for instance -1; the first part then stands for the
        // whole body.
        if (index < 0 || index >= static_cast<int>(b->solids.size())) index = 0;
        return b->solids[static_cast<size_t>(index)]->collider;
    }
    return nullptr;
}

// The rotation that turns +X onto the unit vector to.
glm::quat FromXTo(const glm::vec3& to) {
    glm::vec3 from(1, 0, 0);
    float c = glm::dot(from, to);
    // For opposite vectors the cross product vanishes and gives no axis, so a half turn about Y is
    // used, which takes +X to -X.
    if (c < -0.99999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
    glm::vec3 axis = glm::cross(from, to);
    // A quaternion of 1 + cos and the cross product, once normalized, turns by exactly the angle
    // between the vectors. For +Y the cosine is 0 and the axis is +Z, giving (1, 0, 0, 1) over the
    // square root of 2, a quarter turn about Z. The input must have unit length for this to hold.
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

// Two colliders as one map key. Equality compares member by member, so keys must come from
// MakeKey, which sorts the pointers; otherwise (a, b) and (b, a) would count as different pairs.
struct PairKey {
    Collider* a;
    Collider* b;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
// The factor 31 keeps the two hashes from cancelling out symmetrically; the order it depends on is
// already fixed by MakeKey.
struct PairHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
};
PairKey MakeKey(Collider* a, Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

// The pair algorithms of the shapes a collider can have (boxes, spheres, capsules and the compounds
// of a body), chosen as Bullet's default configuration chooses them. That configuration also
// registers the triangle-mesh, plane and sphere-triangle algorithms, which no collider here can
// reach but which every build then carries; a pair of anything else meets the empty algorithm.
class CollisionConfiguration final : public btCollisionConfiguration {
public:
    // The first number sizes the pool of contact manifolds, the second the pool of pair
    // algorithms.
    CollisionConfiguration(int manifolds, int algorithms)
        : _manifoldPool(sizeof(btPersistentManifold), manifolds),
          _algorithmPool(AlgorithmSize(), algorithms) {}

    btPoolAllocator* getPersistentManifoldPool() override { return &_manifoldPool; }
    btPoolAllocator* getCollisionAlgorithmPool() override { return &_algorithmPool; }

    // Used for pairs that produce lasting contacts. Only box against box differs from the
    // closest-points table below, so the rest is passed on to it.
    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int a, int b) override {
        if (a == BOX_SHAPE_PROXYTYPE && b == BOX_SHAPE_PROXYTYPE) return &_boxBox;
        return getClosestPointsAlgorithmCreateFunc(a, b);
    }

    // Picks the algorithm by shape type, with the special cases first: a sphere is also convex, so
    // the sphere test must come before the convex one, and two compounds must be caught before the
    // cases with one compound.
    btCollisionAlgorithmCreateFunc* getClosestPointsAlgorithmCreateFunc(int a, int b) override {
        if (a == SPHERE_SHAPE_PROXYTYPE && b == SPHERE_SHAPE_PROXYTYPE) return &_sphereSphere;
        if (btBroadphaseProxy::isConvex(a) && btBroadphaseProxy::isConvex(b)) return &_convexConvex;
        if (btBroadphaseProxy::isCompound(a) && btBroadphaseProxy::isCompound(b)) return &_compoundCompound;
        if (btBroadphaseProxy::isCompound(a)) return &_compound;
        // The compound algorithm expects the compound as the first shape, so the swapped creator
        // is used when it comes second.
        if (btBroadphaseProxy::isCompound(b)) return &_swappedCompound;
        return &_empty;
    }

private:
    // The pool's blocks fit the largest algorithm it hands out, rounded up as Bullet rounds it.
    static int AlgorithmSize() {
        const std::size_t largest =
            std::max({sizeof(btConvexConvexAlgorithm), sizeof(btCompoundCollisionAlgorithm),
                      sizeof(btCompoundCompoundCollisionAlgorithm), sizeof(btSphereSphereCollisionAlgorithm),
                      sizeof(btBoxBoxCollisionAlgorithm)});
        // Adds 16 and clears the low four bits, giving a multiple of 16 above the largest size:
        // 100 becomes 112, and 96 also becomes 112. A new algorithm type returned by the tables
        // above has to be added to this maximum as well.
        return static_cast<int>((largest + 16) & ~std::size_t{15});
    }

    btPoolAllocator _manifoldPool;
    btPoolAllocator _algorithmPool;
    btGjkEpaPenetrationDepthSolver _penetration;
    btConvexConvexAlgorithm::CreateFunc _convexConvex{&_penetration};
    btCompoundCollisionAlgorithm::CreateFunc _compound;
    btCompoundCollisionAlgorithm::SwappedCreateFunc _swappedCompound;
    btCompoundCompoundCollisionAlgorithm::CreateFunc _compoundCompound;
    btSphereSphereCollisionAlgorithm::CreateFunc _sphereSphere;
    btBoxBoxCollisionAlgorithm::CreateFunc _boxBox;
    btEmptyAlgorithm::CreateFunc _empty;
};

// One change in a pair's contact state, queued by CollectContacts and consumed by DeliverContacts.
// It holds Refs instead of raw pointers because a collider may go away between the two.
struct ContactEvent {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit } kind;
    Ref<Collider> a, b;
    // Pre-step velocities of both sides, filled only for CollisionEnter; for the other kinds they
    // stay zero and contacts stays empty.
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    std::vector<ContactPoint> contacts;  // as seen from a: normals point from b towards a
};

}  // namespace

// Holds the Bullet world and all proxies. Members are destroyed in reverse order, so the proxies
// go before the world that refers to their objects; that is why the destructor first takes
// everything out of the world.
struct PhysicsWorld::Impl {
    // Replaces Bullet's group and mask test when the broadphase considers a new pair. The answer
    // is kept for as long as the pair exists, so a change to a rule needs refreshBroadphaseProxy
    // to have it asked again.
    struct Filter final : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->ObjectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                         static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // Bullet's pools start at 4096 contact manifolds and pair algorithms, megabytes a field never
    // needs (its pairs are in the hundreds); past the pool Bullet allocates from the heap.
    CollisionConfiguration config{1024, 1024};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<std::unique_ptr<JointProxy>> joints;
    // Shapes and compounds that were replaced but may still be referenced by a Bullet object or by
    // an old compound. They are freed at the end of Sync, after the objects have switched to the
    // new ones.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    // Set when a component is registered or marked dirty, or when a body or one of its solids
    // leaves. Sync skips the resolve pass, with its walk up the scene for each collider, while
    // this is false.
    bool topologyDirty = false;

    // Row a, bit b tells whether layers a and b collide. The table is kept symmetric, so a lookup
    // may use either layer as the row.
    std::array<std::uint32_t, LAYER_COUNT> layerMatrix;
    // Pairs excluded by IgnoreCollision. The keys are raw pointers, so ForgetContacts must remove
    // them when a collider unregisters.
    std::unordered_set<PairKey, PairHash> ignored;

    // Remembers whether the pair was a trigger overlap in the last step it touched, so that its
    // exit event gets the matching kind.
    struct PairState {
        bool trigger;
    };
    // Pairs in contact after the previous step and after the current one. Their difference gives
    // the enter and exit events, and the two maps are then swapped.
    std::unordered_map<PairKey, PairState, PairHash> touching, touchingNext;
    std::vector<ContactEvent> events;

    // Reused for each OverlapBox call. The query object is not added to the world, so it takes no
    // part in the simulation.
    btBoxShape queryBox{btVector3(1, 1, 1)};
    btCollisionObject queryObject;

    Impl() {
        layerMatrix.fill(ALL_LAYERS);
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Every move goes through updateSingleAabb, so resting volumes cost nothing per step.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        // With no margin, the implicit dimensions of a Bullet box equal its half extents, which
        // lets OverlapBox resize the box by writing them directly.
        queryBox.setMargin(0.0f);
        queryObject.setCollisionShape(&queryBox);
    }

    ~Impl() {
        // Constraints go first because Bullet reaches through them to their bodies when removing
        // them. Each component's back pointers are cleared as well, since components may outlive
        // this world.
        for (auto& j : joints) {
            if (j->constraint) world.removeConstraint(j->constraint.get());
            j->joint->_world = nullptr;
            j->joint->_proxy = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->rb->_world = nullptr;
            b->rb->_proxy = nullptr;
        }
        for (auto& c : colliders) {
            if (c->inWorld) world.removeCollisionObject(c->object.get());
            c->collider->_world = nullptr;
            c->collider->_proxy = nullptr;
        }
    }

    // --- identification ---

    static Collider* ColliderOf(const btCollisionObject* o, int index) { return ColliderOfObject(o, index); }

    // Decides for a single pair of colliders. One row of the matrix is enough because
    // SetLayerCollision writes both.
    bool CollidersMayTouch(const ColliderProxy& a, const ColliderProxy& b) const {
        if (!(layerMatrix[static_cast<size_t>(a.layer)] & (1u << b.layer))) return false;
        return !ignored.count(MakeKey(a.collider, b.collider));
    }

    // Decides for whole simulation objects, which is all the broadphase knows. Two bodies pass as
    // soon as one pair of their solids may touch, and an object without either tag is refused.
    bool ObjectsMayTouch(const btCollisionObject* o0, const btCollisionObject* o1) const {
        ColliderProxy* single[2] = {nullptr, nullptr};
        BodyProxy* body[2] = {nullptr, nullptr};
        const btCollisionObject* objs[2] = {o0, o1};
        for (int i = 0; i < 2; ++i) {
            int kind = objs[i]->getUserIndex();
            if (kind == KIND_COLLIDER) {
                single[i] = static_cast<ColliderProxy*>(objs[i]->getUserPointer());
                // Set for a trigger that follows a body, so it is matched against that body's
                // other parts below; null for a static collider.
                body[i] = single[i]->body;
            } else if (kind == KIND_BODY) {
                body[i] = static_cast<BodyProxy*>(objs[i]->getUserPointer());
            } else {
                return false;
            }
        }
        // Parts of one body, including triggers attached to it, do not react to each other.
        if (body[0] && body[0] == body[1]) return false;
        bool trigger = (single[0] && single[0]->collider->IsTrigger()) ||
                       (single[1] && single[1]->collider->IsTrigger());
        // A kinematic body does not count as simulated, so two kinematic bodies, or a kinematic
        // body and a static collider, make no solid contact. A trigger on either side needs only a
        // body of some kind.
        bool dynamic = (body[0] && !body[0]->kinematic) || (body[1] && !body[1]->kinematic);
        // Triggers need a body on one side; solid contacts need a simulated body on one side.
        if (trigger ? !(body[0] || body[1]) : !dynamic) return false;
        // Runs f over the colliders behind one side, either the single one or all of the body's
        // solids, and stops at the first that accepts. A body without solids yields false, so its
        // pair is refused.
        auto forEach = [&](int i, auto&& f) {
            if (single[i]) return f(*single[i]);
            for (ColliderProxy* c : body[i]->solids)
                if (f(*c)) return true;
            return false;
        };
        return forEach(0, [&](const ColliderProxy& a) {
            return forEach(1, [&](const ColliderProxy& b) { return CollidersMayTouch(a, b); });
        });
    }

    // --- topology ---

    BodyProxy* FindBody(const Collider& c) const {
        for (const SceneObject* o = c.ObjectPtr(); o; o = o->Parent())
            for (auto& comp : o->Components())
                if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->_proxy) return rb->_proxy;
        return nullptr;
    }

    void RemoveStandalone(ColliderProxy& p) {
        if (p.inWorld) world.removeCollisionObject(p.object.get());
        p.inWorld = false;
    }

    // Must run while p.body still names the old body and before standalone changes, since both
    // tell whether the collider is in a solids list at all.
    void DetachFromBody(ColliderProxy& p) {
        if (!p.body || p.standalone) return;
        auto& list = p.body->solids;
        list.erase(std::remove(list.begin(), list.end(), &p), list.end());
        p.body->rebuild = true;
    }

    // Keeps the old shape in retiredShapes, because the object or compound using it is switched
    // over only afterwards.
    void RebuildShape(ColliderProxy& p) {
        glm::vec3 scale = p.collider->GetTransform().LossyScale();
        if (p.shape) retiredShapes.push_back(std::move(p.shape));
        p.shape = MakeShape(*p.collider, scale);
        p.shapeScale = scale;
        p.shapeDirty = false;
    }

    // Puts a collider in the right place: its own object when it has no body or is a trigger,
    // otherwise the body's solids. An unchanged collider returns early; any other is taken out of
    // its old place, given a new shape and placed again, which for a solid means the body is
    // rebuilt later in the same Sync.
    void ResolveCollider(ColliderProxy& p) {
        BodyProxy* body = FindBody(*p.collider);
        // A trigger needs an object of its own even on a body, because Bullet's no-response flag
        // applies to a whole object and because it should not add to the body's inertia.
        bool standalone = !body || p.collider->IsTrigger();
        if (!p.shapeDirty && body == p.body && standalone == p.standalone && (standalone ? p.inWorld : true))
            return;
        if (p.standalone) RemoveStandalone(p);
        DetachFromBody(p);
        RebuildShape(p);
        p.body = body;
        p.standalone = standalone;
        p.layer = std::clamp(p.collider->GetObject().Layer(), 0, LAYER_COUNT - 1);
        if (standalone) {
            if (!p.object) {
                p.object = std::make_unique<btCollisionObject>();
                p.object->setUserIndex(KIND_COLLIDER);
                p.object->setUserPointer(&p);
            }
            p.object->setCollisionShape(p.shape.get());
            // An object that follows a body is kinematic, since its transform moves from step to
            // step; one without a body is static.
            int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            if (p.collider->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            p.object->setCollisionFlags(flags);
            p.object->setWorldTransform(ColliderPose(*p.collider));
            // Resting static volumes sleep so the step skips their bounds; ones that follow a body stay
            // awake.
            p.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            // Group 1 with a mask of all bits carries no meaning here; the overlap callback
            // decides which pairs exist.
            world.addCollisionObject(p.object.get(), 1, -1);
            p.inWorld = true;
            // Recording the pose just set keeps the moved-transform pass of the same Sync from
            // doing the work again.
            p.synced = p.collider->GetTransform().LocalToWorld();
        } else {
            body->solids.push_back(&p);
            body->rebuild = true;
        }
    }

    // Builds the compound, mass and settings from the component and the current solids. The
    // btRigidBody object is created once and then reused, so its velocity survives a rebuild. It
    // leaves the world while it changes, which also discards contacts made with the old shape.
    void RebuildBody(BodyProxy& b) {
        RigidBody& rb = *b.rb;
        bool created = !b.body;
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;

        btTransform pose = BodyPose(rb);
        btTransform inverse = pose.inverse();
        // The child poses are relative to the body: the inverse body pose times the collider's
        // world pose.
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (ColliderProxy* c : b.solids)
            compound->addChildShape(inverse * ColliderPose(*c->collider), c->shape.get());

        b.kinematic = rb._isKinematic;
        // Bullet reads mass 0 as immovable, which is what a kinematic body needs. A simulated body
        // gets at least 1e-6 so it does not become immovable by accident.
        float mass = b.kinematic ? 0.0f : std::max(rb._mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (!b.kinematic) {
            // Bullet estimates a compound's inertia from its bounding box, so a single centred
            // shape uses its own formula. For a sphere of mass 1 and radius 1 that is 0.4, where
            // the bounding box would give about 0.67.
            if (b.solids.size() == 1 && compound->getChildTransform(0).getOrigin().length2() < 1e-12f)
                b.solids[0]->shape->calculateLocalInertia(mass, inertia);
            else if (!b.solids.empty())
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
        }
        if (created) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserIndex(KIND_BODY);
            b.body->setUserPointer(&b);
            // Needed only on creation: it restores the motion that was set before the body existed
            // or that Unregister saved.
            b.body->setLinearVelocity(ToBt(rb._velocity));
            b.body->setAngularVelocity(ToBt(rb._angularVelocity));
        } else {
            b.body->setCollisionShape(compound.get());
            b.body->setMassProps(mass, inertia);
        }
        // The old compound is released only after the body has been given the new one.
        if (b.compound) retiredCompounds.push_back(std::move(b.compound));
        b.compound = std::move(compound);

        btRigidBody& body = *b.body;
        body.setWorldTransform(pose);
        // Matching the interpolation pose to the new pose keeps a rebuilt kinematic body from
        // gaining a velocity out of the jump.
        body.setInterpolationWorldTransform(pose);
        // setMassProps marks a body of mass 0 as static; that flag has to go, or a kinematic body
        // would not be treated as a moving one.
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        // The flag keeps world.setGravity from giving this body gravity again later.
        body.setFlags(rb._useGravity ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                     : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        body.setGravity(rb._useGravity ? world.getGravity() : btVector3(0, 0, 0));
        body.setAngularFactor(rb._freezeRotation ? 0.0f : 1.0f);
        body.setDamping(DragToDamping(rb._drag), DragToDamping(rb._angularDrag));
        // The world-space inertia depends on both the rotation and the mass properties, which were
        // just changed.
        body.updateInertiaTensor();
        // Kinematic bodies must stay awake, because Bullet derives their velocity from pose
        // changes only while they are not asleep. forceActivationState is used since the plain
        // setter refuses to leave DISABLE_DEACTIVATION.
        if (b.kinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else if (rb._sleepRequested) {
            body.forceActivationState(ISLAND_SLEEPING);
        } else {
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        world.addRigidBody(&body, 1, -1);
        // addRigidBody gives every body the world's gravity unless the flag says otherwise.
        if (!rb._useGravity) body.setGravity(btVector3(0, 0, 0));
        b.inWorld = true;
        b.rebuild = false;
        b.synced = rb.GetTransform().LocalToWorld();
        // The joint frames were computed from this body's earlier pose.
        for (auto& j : joints)
            if (j->a == &b || j->b == &b) j->dirty = true;
    }

    // Drag per second as the per-second damping factor that gives the same decay over one fixed step.
    static float DragToDamping(float drag) {
        if (drag <= 0.0f) return 0.0f;
        float dt = Time::FixedDeltaTime();
        float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
        return std::clamp(1.0f - keep, 0.0f, 1.0f);
    }

    // Also used when a body leaves the world. The record itself stays registered; only its
    // constraint and body links go.
    void DropJoint(JointProxy& j) {
        if (j.constraint) world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.a = j.b = nullptr;
        j.dirty = true;
    }

    // Builds the constraint anew from the joint's settings. If its own body, or a connected body
    // that is set, has no Bullet body yet, the joint stays without a constraint and IsLinked
    // reports false.
    void ResolveJoint(JointProxy& j) {
        DropJoint(j);
        j.dirty = false;
        SwingJoint& joint = *j.joint;
        auto* own = joint.GetObject().GetComponent<RigidBody>();
        if (!own || !own->_proxy || !own->_proxy->body) return;
        BodyProxy* other = nullptr;
        if (RigidBody* connected = joint._connectedBody.Get()) {
            if (!connected->_proxy || !connected->_proxy->body) return;
            other = connected->_proxy;
        }
        const Transform& t = joint.GetTransform();
        glm::vec3 anchor = t.TransformPoint(joint._anchor);
        glm::vec3 axis = t.Rotation() * joint._twistAxis;
        // An axis of zero length cannot be normalized, so the object's right direction takes its
        // place.
        if (glm::dot(axis, axis) < 1e-12f) axis = t.Right();
        // The cone's twist runs along the frame's X axis.
        glm::quat frameRot = FromXTo(glm::normalize(axis));
        btTransform frame = Pose(anchor, frameRot);
        btRigidBody& a = *own->_proxy->body;
        // For two bodies, the same world frame is expressed in the space of each. The frames
        // therefore coincide at this moment, and swing and twist are measured from the pose the
        // bodies have when they are linked.
        btTransform inA = a.getWorldTransform().inverse() * frame;
        if (other) {
            btRigidBody& b = *other->body;
            btTransform inB = b.getWorldTransform().inverse() * frame;
            j.constraint = std::make_unique<btConeTwistConstraint>(a, b, inA, inB);
        } else {
            j.constraint = std::make_unique<btConeTwistConstraint>(a, inA);
        }
        // Negative limits count as 0. The cone is round, so both swing spans get the same angle:
        // 45 degrees becomes about 0.785 radians.
        float swing = glm::radians(std::max(0.0f, joint._swingLimit));
        j.constraint->setLimit(swing, swing, glm::radians(std::max(0.0f, joint._twistLimit)));
        // The second argument disables collisions between the linked bodies, hence the negation.
        world.addConstraint(j.constraint.get(), !joint._enableCollision);
        j.a = own->_proxy;
        j.b = other;
    }

    // Brings Bullet in line with the scene: first the resolve pass if anything was registered or
    // marked, then layer and transform changes, then the release of replaced shapes. Without
    // changes it only compares layers and matrices, so queries can call it each time.
    void Sync() {
        if (topologyDirty) {
            topologyDirty = false;
            // Colliders come first because they fill the solids lists and mark bodies for
            // rebuilding; joints come last because they need finished bodies at their current
            // pose.
            for (auto& c : colliders) ResolveCollider(*c);
            for (auto& b : bodies)
                if (b->rebuild) RebuildBody(*b);
            for (auto& j : joints)
                if (j->dirty) ResolveJoint(*j);
        }
        for (auto& pp : colliders) {
            ColliderProxy& p = *pp;
            int layer = std::clamp(p.collider->GetObject().Layer(), 0, LAYER_COUNT - 1);
            if (!p.standalone) {
                if (layer != p.layer) {
                    p.layer = layer;
                    // Pairs already admitted were judged by the old layer, so the whole body is
                    // put through the filter again.
                    if (p.body && p.body->inWorld) world.refreshBroadphaseProxy(p.body->body.get());
                }
                continue;
            }
            const glm::mat4& m = p.collider->GetTransform().LocalToWorld();
            if (layer != p.layer) {
                p.layer = layer;
                world.refreshBroadphaseProxy(p.object.get());
            }
            // An exact comparison is enough, since both sides are copies of the same matrix unless
            // the object was moved or scaled.
            if (SameMatrix(m, p.synced)) continue;
            p.synced = m;
            glm::vec3 scale = p.collider->GetTransform().LossyScale();
            if (scale != p.shapeScale) {
                RebuildShape(p);
                p.object->setCollisionShape(p.shape.get());
            }
            p.object->setWorldTransform(ColliderPose(*p.collider));
            // Bullet does not refresh the bounds of sleeping objects here, so a moved static
            // volume must update its own or it would still be found at its old place.
            world.updateSingleAabb(p.object.get());
        }
        for (auto& bp : bodies) {
            BodyProxy& b = *bp;
            const glm::mat4& m = b.rb->GetTransform().LocalToWorld();
            // Poses that came from the simulation match already, because WriteBack stores the
            // matrix it wrote; what remains was moved from outside.
            if (SameMatrix(m, b.synced)) continue;
            // A scale change reshapes the children; otherwise the body just moves (kinematic) or
            // is teleported (dynamic) to where its Transform was put.
            bool rescaled = false;
            for (ColliderProxy* c : b.solids)
                if (c->collider->GetTransform().LossyScale() != c->shapeScale) rescaled = true;
            if (rescaled) {
                for (ColliderProxy* c : b.solids) RebuildShape(*c);
                RebuildBody(b);
                continue;
            }
            b.synced = m;
            btTransform pose = BodyPose(*b.rb);
            b.body->setWorldTransform(pose);
            // A kinematic body keeps its previous pose as the interpolation pose: the step derives the
            // body's velocity from the difference, so what it pushes gets the right speed.
            if (!b.kinematic) b.body->setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise hang at its new place without falling or colliding.
            if (!b.kinematic) b.body->activate(true);
            world.updateSingleAabb(b.body.get());
        }
        retiredShapes.clear();
        retiredCompounds.clear();
    }

    // Passes on what the component collected since the last step and then clears it, so each
    // request acts once. A kinematic body discards its requests instead of saving them for later.
    void ApplyPendingForces(BodyProxy& b) {
        RigidBody& rb = *b.rb;
        btRigidBody& body = *b.body;
        bool any = rb._force != glm::vec3(0) || rb._impulse != glm::vec3(0) || rb._deltaV != glm::vec3(0) ||
                   rb._torque != glm::vec3(0) || rb._angularImpulse != glm::vec3(0) ||
                   rb._angularAcceleration != glm::vec3(0) || rb._deltaW != glm::vec3(0);
        if (!any) return;
        if (!b.kinematic) {
            body.activate(true);
            // Bullet clears applied forces at the end of stepSimulation, so a force acts over one
            // step, while the velocity changes below last.
            body.applyCentralForce(ToBt(rb._force));
            // Impulses are divided by the mass and direct velocity changes are not: an impulse of
            // 6 on a mass of 2 adds 3.
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb._deltaV) +
                                   ToBt(rb._impulse) * body.getInvMass());
            btVector3 torque = ToBt(rb._torque);
            // Angular acceleration needs the inertia in world axes: I = R * diag(I_local) * R^T.
            btVector3 invLocal = body.getInvInertiaDiagLocal();
            btMatrix3x3 rot = body.getWorldTransform().getBasis();
            btVector3 localAcc = rot.transpose() * ToBt(rb._angularAcceleration);
            btVector3 localTorque(invLocal.x() > 0 ? localAcc.x() / invLocal.x() : 0.0f,
                                  invLocal.y() > 0 ? localAcc.y() / invLocal.y() : 0.0f,
                                  invLocal.z() > 0 ? localAcc.z() / invLocal.z() : 0.0f);
            torque += rot * localTorque;
            body.applyTorque(torque);
            body.applyTorqueImpulse(ToBt(rb._angularImpulse));
            // setAngularVelocity ignores the angular factor, so it is applied by hand to keep a
            // body with frozen rotation from spinning.
            if (rb._deltaW != glm::vec3(0))
                body.setAngularVelocity(body.getAngularVelocity() +
                                        ToBt(rb._deltaW) * body.getAngularFactor());
        }
        rb._force = rb._impulse = rb._deltaV = rb._torque = rb._angularImpulse = rb._angularAcceleration =
            rb._deltaW = glm::vec3(0.0f);
    }

    // Copies simulated poses to the transforms. Kinematic bodies are driven by their transforms
    // and sleeping ones did not move, so both are skipped.
    void WriteBack() {
        for (auto& bp : bodies) {
            BodyProxy& b = *bp;
            if (b.kinematic || !b.body->isActive()) continue;
            const btTransform& pose = b.body->getWorldTransform();
            Transform& t = b.rb->GetTransform();
            t.SetPosition(ToGlm(pose.getOrigin()));
            t.SetRotation(ToGlm(pose.getRotation()));
            // Read back from the transform, not from Bullet, so the next Sync compares equal
            // values and does not take this write for a teleport.
            b.synced = t.LocalToWorld();
        }
    }

    // Looks in the solids of the bodies first, then for a collider linked to a body in another
    // way. A static collider has no body and counts as standing still.
    glm::vec3 PreStepVelocityOf(Collider* c) const {
        RigidBody* rb = nullptr;
        for (auto& bp : bodies)
            for (ColliderProxy* s : bp->solids)
                if (s->collider == c) rb = bp->rb;
        if (!rb) {
            for (auto& cp : colliders)
                if (cp->collider == c && cp->body) rb = cp->body->rb;
        }
        return rb && rb->_proxy ? rb->_proxy->preStepVelocity : glm::vec3(0.0f);
    }

    // Compares the pairs Bullet reports after a step with those of the step before and queues the
    // differences. Pairs that go on touching produce no event.
    void CollectContacts() {
        touchingNext.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            // Bullet keeps a manifold while the bounds overlap, so an empty one is not a contact.
            if (points == 0) continue;
            const btManifoldPoint& first = m->getContactPoint(0);
            Collider* c0 = ColliderOf(m->getBody0(), first.m_index0);
            Collider* c1 = ColliderOf(m->getBody1(), first.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->IsTrigger() || c1->IsTrigger();
            if (trigger) {
                // Near misses within the contact margin are not an overlap.
                bool inside = false;
                for (int k = 0; k < points; ++k)
                    if (m->getContactPoint(k).getDistance() <= 0.0f) inside = true;
                if (!inside) continue;
            }
            PairKey key = MakeKey(c0, c1);
            // A pair can have more than one manifold; the first one with contacts stands for the
            // pair and later ones are skipped.
            if (!touchingNext.emplace(key, PairState{trigger}).second) continue;
            if (touching.count(key)) continue;
            ContactEvent e;
            e.kind = trigger ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
            // The order of the sides comes from the manifold and not from the sorted key, because
            // the normals point towards the manifold's first object.
            e.a = Ref<Collider>(c0);
            e.b = Ref<Collider>(c1);
            if (!trigger) {
                e.velocityA = PreStepVelocityOf(c0);
                e.velocityB = PreStepVelocityOf(c1);
                for (int k = 0; k < points; ++k) {
                    const btManifoldPoint& p = m->getContactPoint(k);
                    // Bullet gives one surface point on each side; their midpoint serves both
                    // reports.
                    e.contacts.push_back({ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                                          ToGlm(p.m_normalWorldOnB), p.getDistance()});
                }
            }
            events.push_back(std::move(e));
        }
        // What touched before and no longer does has ended, whether the colliders parted or their
        // pair was filtered out.
        for (auto& [key, state] : touching) {
            if (touchingNext.count(key)) continue;
            ContactEvent e;
            e.kind = state.trigger ? ContactEvent::TriggerExit : ContactEvent::CollisionExit;
            e.a = Ref<Collider>(key.a);
            e.b = Ref<Collider>(key.b);
            events.push_back(std::move(e));
        }
        std::swap(touching, touchingNext);
    }

    // Removes a leaving collider from the pointer-keyed containers, so that CollectContacts does
    // not later make a Ref from a pointer to a destroyed object. As a result, leaving the world
    // queues no exit event.
    void ForgetContacts(Collider* c) {
        std::erase_if(touching, [c](auto& kv) { return kv.first.a == c || kv.first.b == c; });
        std::erase_if(ignored, [c](const PairKey& k) { return k.a == c || k.b == c; });
    }
};

// --- per-engine instance ---

namespace {
// Maps an engine to its world without keeping the world alive, which is the job of the phase
// handlers.
struct WorldEntry {
    Engine* engine;
    std::weak_ptr<PhysicsWorld> world;
};
std::vector<WorldEntry>& Worlds() {
    static std::vector<WorldEntry> worlds;
    return worlds;
}
}  // namespace

// Returns the engine's world, creating it and hooking it into the frame on first use. Simulation
// and delivery are separate phases, so hooks run after the step has finished.
PhysicsWorld& PhysicsWorld::For(Engine& engine) {
    auto& worlds = Worlds();
    for (auto& e : worlds)
        if (e.engine == &engine)
            if (auto w = e.world.lock()) return *w;
    // Entries of destroyed engines are dropped here. Even if a new engine gets the address of an
    // old one, the expired pointer fails to lock and a new world is made.
    std::erase_if(worlds, [](const WorldEntry& e) { return e.world.expired(); });
    // The Engine's phase handlers hold the world, so it dies with the Engine (after its scene).
    auto world = std::make_shared<PhysicsWorld>();
    engine.AddPhaseHandler(FramePhase::Physics, [world] { world->Step(Time::FixedDeltaTime()); });
    engine.AddPhaseHandler(FramePhase::AfterPhysics, [world] { world->DeliverContacts(); });
    worlds.push_back({&engine, world});
    return *world;
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* engine = Engine::Current();
    return engine ? &For(*engine) : nullptr;
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const { return ToGlm(_impl->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    _impl->world.setGravity(ToBt(gravity));
    // Bullet passes a new gravity only to bodies that are awake, so each body is set here, and
    // simulated ones are woken so that they react to the change.
    for (auto& b : _impl->bodies) {
        if (!b->body) continue;
        b->body->setGravity(b->rb->_useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
        if (!b->kinematic) b->body->activate(true);
    }
}

// Writes both rows to keep the matrix symmetric: for layers 3 and 5, bit 5 of row 3 and bit 3 of
// row 5 change together.
void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT) {
        Log::Error("SetLayerCollision: layers must be in 0..31");
        return;
    }
    auto& m = _impl->layerMatrix;
    auto set = [&](int a, int b) {
        if (collide)
            m[static_cast<size_t>(a)] |= 1u << b;
        else
            m[static_cast<size_t>(a)] &= ~(1u << b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Existing pairs were admitted under the old matrix.
    for (auto& c : _impl->colliders)
        if (c->inWorld) _impl->world.refreshBroadphaseProxy(c->object.get());
    for (auto& b : _impl->bodies)
        if (b->inWorld) _impl->world.refreshBroadphaseProxy(b->body.get());
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT) return false;
    return (_impl->layerMatrix[static_cast<size_t>(layerA)] & (1u << layerB)) != 0;
}

// Takes effect at once, including for pairs already in contact. Lifting an ignore needs no
// registered colliders, since erasing an absent key does nothing.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    PairKey key = MakeKey(&a, &b);
    if (ignore) {
        if (!a._proxy || !b._proxy) return;  // pairs are forgotten when a side leaves the world anyway
        _impl->ignored.insert(key);
    } else {
        _impl->ignored.erase(key);
    }
    // Pending registrations must be resolved first, or the loop below could not tell which Bullet
    // object carries each collider.
    _impl->Sync();
    for (Collider* c : {&a, &b}) {
        ColliderProxy* p = c->_proxy;
        if (!p) continue;
        if (p->standalone && p->inWorld)
            _impl->world.refreshBroadphaseProxy(p->object.get());
        else if (p->body && p->body->inWorld)
            _impl->world.refreshBroadphaseProxy(p->body->body.get());
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return _impl->ignored.count(MakeKey(const_cast<Collider*>(&a), const_cast<Collider*>(&b))) > 0;
}

// --- queries ---

namespace {
bool InMask(std::uint32_t mask, int layer) { return (mask >> (layer & 31)) & 1u; }

// The exact check for one collider, applied to each reported hit: a body that passed the
// pre-filter can still be hit on a part with an excluded layer.
bool Accepts(const Collider* c, std::uint32_t mask, bool includeTriggers) {
    return c && (includeTriggers || !c->IsTrigger()) && InMask(mask, c->GetObject().Layer());
}

// Object-level pre-filter: a body passes when any of its solid colliders might.
bool ObjectMayPass(const btCollisionObject* o, std::uint32_t mask, bool includeTriggers) {
    if (o->getUserIndex() == KIND_COLLIDER)
        return Accepts(static_cast<ColliderProxy*>(o->getUserPointer())->collider, mask, includeTriggers);
    // The trigger setting is not needed here, because a body's solids contain no triggers after
    // Sync.
    if (o->getUserIndex() == KIND_BODY) {
        for (ColliderProxy* c : static_cast<BodyProxy*>(o->getUserPointer())->solids)
            if (Accepts(c->collider, mask, true)) return true;
    }
    return false;
}

// Collects distinct colliders from contactTest into the caller's buffer and stops accepting once
// it is full. The mutable count is also the result of the query.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    Collider** buffer;
    int capacity;
    int count = 0;
    std::uint32_t mask;
    bool includeTriggers;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return count < capacity && ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                                 mask, includeTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports pairs that are merely close; only touching or overlapping ones
        // count.
        if (cp.getDistance() > 0.0f || count >= capacity) return 0;
        // The query box can be either of the two objects, and the child index must be taken from
        // the other one.
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = ColliderOfObject(other, firstIsQuery ? index1 : index0);
        if (!Accepts(c, mask, includeTriggers)) return 0;
        // One collider can yield several contact points but is listed once.
        for (int i = 0; i < count; ++i)
            if (buffer[i] == c) return 0;
        buffer[count++] = c;
        return 0;
    }
};

// Keeps the nearest accepted hit of a ray.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    std::uint32_t mask;
    bool includeTriggers;
    Collider* hitCollider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                             includeTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's number in the triangle index; a plain object
        // comes without shape info.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = ColliderOfObject(r.m_collisionObject, index);
        // Returning the unchanged fraction leaves the ray at its length, so a rejected collider
        // does not hide an accepted one behind it.
        if (!Accepts(c, mask, includeTriggers) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hitCollider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point.setInterpolate3(from, to, r.m_hitFraction);
        return r.m_hitFraction;
    }
};
}  // namespace

// Fills the buffer with the colliders touching a rotated box and returns how many were written, at
// most capacity. The order is the one in which Bullet finds them, not by distance.
int PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                             Collider** buffer, int capacity, std::uint32_t layerMask, bool includeTriggers) {
    if (!buffer || capacity <= 0) return 0;
    _impl->Sync();
    // A box of zero depth is still a valid query (a body standing still sweeps nothing).
    glm::vec3 half = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
    _impl->queryBox.setImplicitShapeDimensions(ToBt(half));
    _impl->queryObject.setWorldTransform(Pose(center, rotation));
    OverlapCallback cb;
    cb.query = &_impl->queryObject;
    cb.buffer = buffer;
    cb.capacity = capacity;
    cb.mask = layerMask;
    cb.includeTriggers = includeTriggers;
    _impl->world.contactTest(&_impl->queryObject, cb);
    return cb.count;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool includeTriggers) {
    float len = glm::length(dir);
    // The negated comparisons also reject NaN. On each false return the caller's hit record is
    // left untouched.
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
    _impl->Sync();
    // An infinite length would give an end point Bullet cannot work with, so the ray ends after a
    // million units at most.
    float dist = std::min(maxDistance, 1e6f);
    glm::vec3 d = dir / len;
    RayCallback cb;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + d * dist);
    cb.mask = layerMask;
    cb.includeTriggers = includeTriggers;
    _impl->world.rayTest(cb.from, cb.to, cb);
    if (!cb.hitCollider) return false;
    hit.Point = ToGlm(cb.point);
    hit.Normal = glm::normalize(ToGlm(cb.normal));
    // The fraction is relative to the capped length: 0.25 of a 20 unit ray is a distance of 5,
    // however long the given direction was.
    hit.Distance = cb.m_closestHitFraction * dist;
    hit.HitCollider = cb.hitCollider;
    return true;
}

// Tests two colliders at poses chosen by the caller, without touching the simulation. The shapes
// are temporary, so neither collider has to be registered; only scale, centre and dimensions come
// from the components. Without an overlap it returns false with direction and distance set to
// zero.
bool PhysicsWorld::ComputePenetration(const Collider& a, const glm::vec3& posA, const glm::quat& rotA,
                                      const Collider& b, const glm::vec3& posB, const glm::quat& rotB,
                                      glm::vec3& direction, float& distance) {
    direction = glm::vec3(0.0f);
    distance = 0.0f;
    glm::vec3 scaleA = a.GetTransform().LossyScale(), scaleB = b.GetTransform().LossyScale();
    auto shapeA = MakeShape(a, scaleA);
    auto shapeB = MakeShape(b, scaleB);
    btTransform ta = Pose(posA + rotA * (a.Center() * scaleA), rotA);
    btTransform tb = Pose(posB + rotB * (b.Center() * scaleB), rotB);
    btGjkEpaSolver2::sResults r;
    // The cast holds because MakeShape returns only boxes, spheres and capsules, all of which are
    // convex; a new non-convex shape would break it.
    auto* ca = static_cast<btConvexShape*>(shapeA.get());
    auto* cb = static_cast<btConvexShape*>(shapeB.get());
    if (!btGjkEpaSolver2::Penetration(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), r)) return false;
    if (r.distance >= 0.0f) return false;
    // The witnesses give the separating move: A travels from its deepest point to B's.
    btVector3 move = r.witnesses[1] - r.witnesses[0];
    float depth = -r.distance;
    btVector3 n = move.length2() > 1e-12f ? move.normalized() : -r.normal;
    direction = ToGlm(n);
    distance = depth;
    return true;
}

// --- stepping ---

void PhysicsWorld::SyncTransforms() { _impl->Sync(); }

// Runs one simulation step. A dt of zero, below zero or NaN does nothing, so no contacts are
// compared either.
void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f)) return;
    Impl& m = *_impl;
    m.Sync();
    for (auto& b : m.bodies) {
        // After Sync each registered body has a Bullet body, since new records start with rebuild
        // set, so no null check is needed. The velocity must be read before the queued forces are
        // added.
        b->preStepVelocity = ToGlm(b->body->getLinearVelocity());
        m.ApplyPendingForces(*b);
    }
    // Zero substeps make Bullet advance by exactly dt once, instead of collecting time and
    // interpolating between fixed steps.
    m.world.stepSimulation(dt, 0, dt);
    m.WriteBack();
    m.CollectContacts();
}

// Calls the hooks for all queued events, first for one side of a pair and then for the other.
void PhysicsWorld::DeliverContacts() {
    if (_impl->events.empty()) return;
    // The list is taken out first, so a hook that reaches back into this world cannot change it
    // during the loop.
    auto events = std::move(_impl->events);
    _impl->events.clear();

    // Each side hears about the other: on its own object and, when different, on its body's object.
    auto deliver = [](const ContactEvent& e, Collider& self, Collider& other, bool selfIsA) {
        SceneObject* targets[2] = {self.ObjectPtr(), nullptr};
        // A collider on a child object also reports to its body's object; the check avoids calling
        // the same object twice.
        if (RigidBody* rb = self.AttachedBody(); rb && rb->ObjectPtr() != targets[0])
            targets[1] = rb->ObjectPtr();
        Collision collision;
        bool isCollision = e.kind == ContactEvent::CollisionEnter || e.kind == ContactEvent::CollisionExit;
        if (isCollision) {
            collision.Self = &self;
            collision.Other = &other;
            collision.OtherBody = other.AttachedBody();
            // Defined as the other side minus this side, so it flips with the side: at velocities
            // 5 and 2, the first side sees -3 and the second 3.
            collision.RelativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            collision.Contacts = e.contacts;
            // Stored normals point towards the first side, so the second side needs them reversed.
            if (!selfIsA)
                for (auto& c : collision.Contacts) c.Normal = -c.Normal;
        }
        for (SceneObject* target : targets) {
            if (!target) continue;
            auto components = target->Components();  // hooks may add or remove components
            for (auto& comp : components) {
                // Checked right before each call, because an earlier hook may have disabled this
                // component.
                if (!comp->IsActiveAndEnabled()) continue;
                switch (e.kind) {
                    case ContactEvent::TriggerEnter:
                        comp->OnTriggerEnter(other);
                        break;
                    case ContactEvent::TriggerExit:
                        comp->OnTriggerExit(other);
                        break;
                    case ContactEvent::CollisionEnter:
                        comp->OnCollisionEnter(collision);
                        break;
                    case ContactEvent::CollisionExit:
                        comp->OnCollisionExit(collision);
                        break;
                }
            }
        }
    };
    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.a : e.b).Get();
            Collider* other = (side == 0 ? e.b : e.a).Get();
            // Hooks of earlier events may have destroyed a collider or taken it out of the world,
            // so both sides are checked again for each delivery.
            if (!self || !other || !self->_proxy || !other->_proxy) continue;
            deliver(e, *self, *other, side == 0);
        }
    }
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(_impl->colliders.size()); }
int PhysicsWorld::BodyCount() const { return static_cast<int>(_impl->bodies.size()); }

// --- registration ---

void PhysicsWorld::Register(Collider& c) {
    if (c._proxy) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    c._proxy = p.get();
    c._world = this;
    _impl->colliders.push_back(std::move(p));
    _impl->topologyDirty = true;
}

// Takes the collider out at once, including its ignored pairs, while the body that held it is only
// marked for rebuilding.
void PhysicsWorld::Unregister(Collider& c) {
    ColliderProxy* p = c._proxy;
    c._proxy = nullptr;
    c._world = nullptr;
    if (!p) return;
    Impl& m = *_impl;
    if (p->standalone) m.RemoveStandalone(*p);
    m.DetachFromBody(*p);
    // A standalone collider leaves nothing behind to rebuild, so only a body's solid needs the
    // resolve pass.
    if (p->body && !p->standalone) m.topologyDirty = true;
    m.ForgetContacts(&c);
    auto it = std::find_if(m.colliders.begin(), m.colliders.end(), [p](auto& u) { return u.get() == p; });
    if (it != m.colliders.end()) {
        // A body still holding the shape is rebuilt at the next sync; keep the shape alive until then.
        if ((*it)->shape) m.retiredShapes.push_back(std::move((*it)->shape));
        m.colliders.erase(it);
    }
}

void PhysicsWorld::MarkDirty(Collider& c) {
    if (!c._proxy) return;
    c._proxy->shapeDirty = true;
    _impl->topologyDirty = true;
}

void PhysicsWorld::Register(RigidBody& b) {
    if (b._proxy) return;
    auto p = std::make_unique<BodyProxy>();
    p->rb = &b;
    b._proxy = p.get();
    b._world = this;
    _impl->bodies.push_back(std::move(p));
    _impl->topologyDirty = true;
}

// Removes a body and releases its colliders, which the next Sync attaches to a body further up or
// makes static.
void PhysicsWorld::Unregister(RigidBody& b) {
    BodyProxy* p = b._proxy;
    if (!p) {
        b._world = nullptr;
        return;
    }
    Impl& m = *_impl;
    // Keep the last simulated motion, so a body enabled again resumes it.
    if (p->body) {
        b._velocity = ToGlm(p->body->getLinearVelocity());
        b._angularVelocity = ToGlm(p->body->getAngularVelocity());
    }
    b._proxy = nullptr;
    b._world = nullptr;
    // Constraints refer to the Bullet body, so they must go before it is removed and destroyed.
    for (auto& j : m.joints)
        if (j->a == p || j->b == p) m.DropJoint(*j);
    if (p->inWorld) m.world.removeRigidBody(p->body.get());
    for (ColliderProxy* c : p->solids) {
        c->body = nullptr;
        c->shapeDirty = true;
    }
    // Also reaches triggers, which follow the body without being in solids. Clearing the link
    // keeps a later DetachFromBody away from the deleted record, and shapeDirty forces a full
    // resolve; otherwise a trigger left without a body would look unchanged and remain kinematic.
    for (auto& c : m.colliders)
        if (c->body == p) {
            c->body = nullptr;
            c->shapeDirty = true;
        }
    auto it = std::find_if(m.bodies.begin(), m.bodies.end(), [p](auto& u) { return u.get() == p; });
    if (it != m.bodies.end()) {
        if ((*it)->compound) m.retiredCompounds.push_back(std::move((*it)->compound));
        m.bodies.erase(it);
    }
    m.topologyDirty = true;
}

void PhysicsWorld::MarkDirty(RigidBody& b) {
    if (!b._proxy) return;
    b._proxy->rebuild = true;
    _impl->topologyDirty = true;
}

void PhysicsWorld::Register(SwingJoint& j) {
    if (j._proxy) return;
    auto p = std::make_unique<JointProxy>();
    p->joint = &j;
    j._proxy = p.get();
    j._world = this;
    _impl->joints.push_back(std::move(p));
    _impl->topologyDirty = true;
}

// Dropping the constraint first takes it out of the world before the record that owns it is
// destroyed.
void PhysicsWorld::Unregister(SwingJoint& j) {
    JointProxy* p = j._proxy;
    j._proxy = nullptr;
    j._world = nullptr;
    if (!p) return;
    _impl->DropJoint(*p);
    std::erase_if(_impl->joints, [p](auto& u) { return u.get() == p; });
}

void PhysicsWorld::MarkDirty(SwingJoint& j) {
    if (!j._proxy) return;
    j._proxy->dirty = true;
    _impl->topologyDirty = true;
}

// Returns false and leaves both outputs alone when there is no simulated velocity to read: before
// the first Sync, after unregistering, or for a kinematic body.
bool PhysicsWorld::ReadVelocity(const RigidBody& b, glm::vec3& linear, glm::vec3& angular) const {
    if (!b._proxy || !b._proxy->body || b._proxy->kinematic) return false;
    linear = ToGlm(b._proxy->body->getLinearVelocity());
    angular = ToGlm(b._proxy->body->getAngularVelocity());
    return true;
}

// Does nothing before the Bullet body exists, because RebuildBody takes the same stored values
// when it creates it.
void PhysicsWorld::WriteVelocity(RigidBody& b) {
    if (!b._proxy || !b._proxy->body || b._proxy->kinematic) return;
    b._proxy->body->setLinearVelocity(ToBt(b._velocity));
    b._proxy->body->setAngularVelocity(ToBt(b._angularVelocity));
    b._proxy->body->activate(true);
}

bool PhysicsWorld::IsSleeping(const RigidBody& b) const {
    // Without a Bullet body the answer is the stored request, which RebuildBody will act on.
    if (!b._proxy || !b._proxy->body) return b._sleepRequested;
    return b._proxy->body->getActivationState() == ISLAND_SLEEPING;
}

// Has no effect on kinematic bodies, which RebuildBody keeps permanently awake.
void PhysicsWorld::SetSleeping(RigidBody& b, bool sleep) {
    if (!b._proxy || !b._proxy->body || b._proxy->kinematic) return;
    btRigidBody& body = *b._proxy->body;
    if (sleep) {
        // Without this the body would continue with its old motion when something wakes it.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(ISLAND_SLEEPING);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        // Restarts the idle timer, so a slow body does not fall asleep again right away.
        body.setDeactivationTime(0);
    }
}

// A joint just registered or changed is resolved first, so the answer reflects its current
// settings.
bool PhysicsWorld::IsLinked(const SwingJoint& j) const {
    if (j._proxy && j._proxy->dirty) _impl->Sync();
    return j._proxy && j._proxy->constraint != nullptr;
}

}  // namespace Platform
