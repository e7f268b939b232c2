// The template catalogue: a data asset at resource path "Prefabs" listing template files, whose root
// toolkit components it indexes by exact run-time type for lookups and clones. It owns the loaded
// template trees (kept detached); clones belong to whoever asked for them.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/BaseBehaviour.h"
#include "core/ExtensionMethods.h"
#include "platform/assets/DataAsset.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar {

class TemplateCatalog : public Platform::DataAsset {
public:
    static constexpr const char* RESOURCE_PATH = "Prefabs";
    // The file under the assets folder that holds the resource "Prefabs".
    static constexpr const char* FILE_PATH = "Prefabs.json";

    template <class T>
    using Predicate = std::function<bool(T*)>;

    // The loaded catalogue, loading it when needed; none when it cannot be loaded.
    static TemplateCatalog* Instance();
    // Loads and indexes the catalogue once; a failed load is retried by the next lookup.
    static void Init();

    // The catalogue's own list (an empty one when there is no catalogue).
    static std::vector<Platform::Ref<BaseBehaviour>>& GetAll();

    // Templates of exactly type T, in catalogue order, filtered by predicate when given.
    template <class T>
    static std::vector<T*> GetAll(const Predicate<T>& predicate = {}) {
        std::vector<T*> out;
        for (BaseBehaviour* each : TemplatesOfType(typeid(T))) {
            T* t = dynamic_cast<T*>(each);
            if (t && (!predicate || predicate(t))) out.push_back(t);
        }
        return out;
    }

    template <class T>
    static T* Get(const Predicate<T>& predicate = {}) {
        if (predicate) {
            auto all = GetAll<T>(predicate);
            return all.empty() ? nullptr : all.front();
        }
        return dynamic_cast<T*>(Get(typeid(T)));
    }

    // The first template whose exact run-time type is type, or none.
    static BaseBehaviour* Get(std::type_index type);

    template <class T>
    static T* GetCopy(std::type_index type, Platform::Transform* parent = nullptr, bool activate = true) {
        T* source = dynamic_cast<T*>(Get(type));
        return source ? ExtensionMethods::Copy(source, parent, activate) : nullptr;
    }
    template <class T>
    static T* GetCopy(Platform::Transform* parent = nullptr, const Predicate<T>& predicate = {},
                      bool activate = true) {
        T* source = Get<T>(predicate);
        return source ? ExtensionMethods::Copy(source, parent, activate) : nullptr;
    }

    // Forgets the loaded catalogue so the next lookup loads it again (asset root changed, tests).
    static void Unload();

    // A catalogue assembled in code: keeps root alive and lists its root toolkit component (or the
    // given component of it). An absent component is kept as an absent entry, dropped on indexing.
    void AddTemplate(BaseBehaviour* component, std::shared_ptr<Platform::SceneObject> root = {});

    const std::vector<std::string>& TemplatesPaths() const { return _templatesPaths; }

    void Reflect(Platform::Reflector& r) override;
    // Loads every listed template file; one that cannot be loaded stays an absent entry.
    void OnLoaded() override;

private:
    static std::vector<BaseBehaviour*> TemplatesOfType(std::type_index type);
    void CacheTemplates();

    std::vector<std::string> _templatesPaths;
    std::vector<Platform::Ref<BaseBehaviour>> _templates;
    // The detached template trees the entries above live in.
    std::vector<std::shared_ptr<Platform::SceneObject>> _roots;

    static std::shared_ptr<TemplateCatalog> _instance;
    static bool _cached;
    static std::map<std::type_index, std::vector<Platform::Ref<BaseBehaviour>>> _cachedTemplates;
};

}  // namespace Pellomar
