// Builds templates and scenes from JSON files: a tree of objects with their transforms, components
// (fields read through Reflect) and children, nested template files, and references written as paths.
// It owns the per-path template cache; it does not own the scene or run any lifecycle itself.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Json.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

class Scene;

class TemplateLoader {
public:
    // A detached template tree, read once per path and shared afterwards. Never add the returned tree
    // to a scene: clone it (Scene::Instantiate) so the cached copy stays pristine. Empty on failure.
    static std::shared_ptr<SceneObject> Load(const std::string& relativePath);

    // Runs on the detached roots of a scene file before they are added: the place to install bindings
    // and inject, so that no creation hook sees an empty field.
    using BeforeAdd = std::function<void(const std::vector<SceneObject*>& roots)>;

    // Reads a scene file (one object, or an array of root objects), builds fresh objects (scenes are
    // never cached) and adds the roots to the scene in file order. Returns the added roots.
    static std::vector<SceneObject*> LoadScene(const std::string& relativePath, Scene& scene,
                                               const BeforeAdd& beforeAdd = {});

    // Reads a scene file into detached roots without adding them (tools and tests).
    static std::vector<std::shared_ptr<SceneObject>> LoadDetached(const std::string& relativePath);
    // The same from JSON already in memory (one object or a list); `fileForErrors` names it in errors.
    // Nested templates are loaded (and cached) by path as usual.
    static std::vector<std::shared_ptr<SceneObject>> BuildDetached(const Json& json,
                                                                   const std::string& fileForErrors);

    // A clone of the template at path, added under parent; empty when the template cannot be loaded.
    static SceneObject* Instantiate(const std::string& relativePath, Scene& scene,
                                    SceneObject* parent = nullptr,
                                    const std::function<void(SceneObject&)>& beforeAdd = {});

    // Forgets every cached template (after the asset root changed, or in tests).
    static void ClearCache();
};

}  // namespace Platform
