/*
 * Prepares detached roots in separate passes over all of them: pick a container, run the
 * installers, then inject. Because every binding is in place before the first injection, a
 * component may depend on an installer under a later root. LoadScene passes Install to the
 * template loader as a callback.
 */
#include "platform/di/SceneInstaller.h"

#include "platform/assets/TemplateLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace Platform {

PLATFORM_COMPONENT(SceneContext);

std::shared_ptr<Container> SceneContext::Install(const std::vector<SceneObject*>& roots) {
    std::shared_ptr<Container> container;
    for (SceneObject* root : roots) {
        if (auto* context = root->GetComponentInChildren<SceneContext>(true)) {
            container = context->SharedContainer();
            break;
        }
    }
    if (!container) container = std::make_shared<Container>();
    for (SceneObject* root : roots)
        for (auto* installer : root->GetComponentsInChildren<SceneInstaller>(true))
            installer->InstallBindings(*container);
    // Set before injection, so code that injection runs finds this container as the current one.
    Container::SetCurrent(container);
    for (SceneObject* root : roots) container->InjectGameObject(*root);
    return container;
}

std::vector<SceneObject*> SceneContext::LoadScene(const std::string& relativePath, Scene& scene) {
    return TemplateLoader::LoadScene(relativePath, scene,
                                     [](const std::vector<SceneObject*>& roots) { Install(roots); });
}

}  // namespace Platform
