// The game's generic helpers: copies of vectors and lists, random samples without repetition,
// finding a rigid body up the hierarchy, and offsetting a point along a move direction.
// Other groups of the game's helpers live beside the code they serve, in the same namespace.
#pragma once
#include <glm/vec3.hpp>
#include <iterator>
#include <ranges>
#include <vector>

#include "platform/random/Random.h"
#include "platform/scene/SceneObject.h"

namespace Platform {
class RigidBody;
}

namespace Vantrel::Tools::Utils {

inline glm::vec3 Clone(const glm::vec3& vec) { return vec; }

// A new list with the same elements in the same order (the elements themselves are shared).
template <std::ranges::input_range R>
auto Clone(const R& listToClone) {
    using T = std::ranges::range_value_t<R>;
    return std::vector<T>(std::ranges::begin(listToClone), std::ranges::end(listToClone));
}

// Up to number elements drawn without repetition, in draw order.
template <std::ranges::input_range R>
auto GetRandomItemsFromList(const R& list, int number) {
    auto pool = Clone(list);
    decltype(pool) result;
    while (static_cast<int>(result.size()) < number && !pool.empty()) {
        size_t index = static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(pool.size())));
        result.push_back(pool[index]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return result;
}

// All elements in random order, as a new list; the input stays as it is.
template <std::ranges::sized_range R>
auto ShuffleList(const R& list) {
    return GetRandomItemsFromList(list, static_cast<int>(std::ranges::size(list)));
}

// The body on go itself, else the nearest one on its ancestors; none when neither has one.
template <class TBody = Platform::RigidBody>
TBody* GetRigidBody(const Platform::SceneObject* go) {
    if (!go) return nullptr;
    return go->GetComponentInParent<TBody>();
}

// originPos moved in the field plane along a move direction (Left 0, Right 1, Top 2, Bottom 3):
// Left -x, Right +x, Top +z, Bottom -z; y never changes.
template <class TDirection>
glm::vec3 AddValueByDirection(glm::vec3 originPos, TDirection dir, float valueToAdd) {
    switch (static_cast<int>(dir)) {
        case 0:
            originPos.x -= valueToAdd;
            break;
        case 1:
            originPos.x += valueToAdd;
            break;
        case 2:
            originPos.z += valueToAdd;
            break;
        case 3:
            originPos.z -= valueToAdd;
            break;
        default:
            break;
    }
    return originPos;
}

}  // namespace Vantrel::Tools::Utils
