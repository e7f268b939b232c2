// The composition-root base that scene data places on an object, and the scene context that, when a
// scene is loaded, runs every installer and injects the whole scene before any creation hook runs.
// The installers own their bindings' choices; the context owns the scene's container.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/di/Container.h"
#include "platform/scene/Component.h"

namespace Platform {

class Scene;

class SceneInstaller : public Component {
public:
    virtual void InstallBindings(Container&) {}
};

class SceneContext : public Component {
public:
    SceneContext() : _container(std::make_shared<Container>()) {}

    Container& GetContainer() const { return *_container; }
    const std::shared_ptr<Container>& SharedContainer() const { return _container; }

    // For detached roots about to enter a scene: takes the container of the first SceneContext found
    // in them (a new one when there is none), runs every SceneInstaller (inactive ones too, in
    // hierarchy order), makes the container current and injects every component of the roots.
    static std::shared_ptr<Container> Install(const std::vector<SceneObject*>& roots);

    // Loads a scene file detached, installs and injects it, then adds it to the scene.
    static std::vector<SceneObject*> LoadScene(const std::string& relativePath, Scene& scene);

private:
    std::shared_ptr<Container> _container;
};

}  // namespace Platform
