/*
 * Keeps a static list of per-type entries and forwards each request to the right one. Spawning,
 * popping and pushing go through GetPoolEntry, which creates the root and the entry on first use,
 * so calling Init beforehand is optional.
 */
#include "toolkit/Pool.h"

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::Pooling {

Platform::Ref<Platform::Transform> Pool::_parent;
std::vector<std::unique_ptr<PoolEntry>> Pool::_entries;

void Pool::Init(Platform::Transform* root) {
    Platform::Scene* scene = root ? root->GetObject().GetScene() : Platform::Scene::Current();
    if (!scene) {
        Platform::Log::Error("Pool: there is no scene to hold the pool");
        return;
    }
    Platform::SceneObject& made = scene->CreateObject("Pool");
    if (root) made.SetParent(&root->GetObject(), false);
    // Whatever is parented below stays inactive in the hierarchy, even if its own flag is set.
    made.SetActive(false);
    _parent = Platform::Ref<Platform::Transform>(&made.GetTransform());
}

PoolEntry* Pool::GetPoolEntry(std::type_index type, bool createIfNotExists) {
    for (auto& entry : _entries) {
        if (entry->Type() == type) {
            if (createIfNotExists) {
                // The root may have gone with its scene while the static entry lived on. Both root
                // and holder are renewed before the entry is used.
                if (!_parent) Init(nullptr);
                entry->Parent(_parent.Get());
            }
            return entry.get();
        }
    }
    // A pure lookup creates nothing, neither root nor entry.
    if (!createIfNotExists) return nullptr;
    if (!_parent) Init(nullptr);
    // Entries are held by pointer, so addresses already handed out stay valid when the vector
    // grows.
    _entries.push_back(std::make_unique<PoolEntry>(_parent.Get(), type));
    return _entries.back().get();
}

void Pool::Spawn(std::type_index type, int count) { GetPoolEntry(type, true)->Spawn(count); }

void Pool::Spawn(const std::vector<std::pair<std::type_index, int>>& entries) {
    for (const auto& [type, count] : entries) Spawn(type, count);
}

void Pool::SpawnNull() { Platform::Log::Error("Pool: cannot spawn from a null template"); }

BaseBehaviour* Pool::Pop(std::type_index type, Platform::Transform* parent, bool activate) {
    return GetPoolEntry(type, true)->Pop(parent, activate);
}

void Pool::PushToPool(BaseBehaviour* item, std::type_index type) { GetPoolEntry(type, true)->Push(item); }

Platform::Transform* Pool::Root() { return _parent.Get(); }

void Pool::ResetForTests() {
    _entries.clear();
    _parent.Reset();
}

}  // namespace Pellomar::Pooling
