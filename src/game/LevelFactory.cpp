/*
 * Makes a playable level from the shared template: clone it, bind and inject the clone, then build
 * its stage from the configuration.
 */
#include "game/LevelFactory.h"

#include "core/ExtensionMethods.h"
#include "game/GameTemplates.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/Stage.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Factories {

void LevelFactory::Reflect(Platform::Reflector& r) { r.Inject(_gameTemplates); }

Platform::Ref<Levels::Level> LevelFactory::Create(const std::shared_ptr<Levels::Storage::LevelConfig>& config,
                                                  Platform::Transform* root, bool isRestart) {
    const Levels::Level* levelTemplate = _gameTemplates ? _gameTemplates->LevelBase() : nullptr;
    Levels::Level* level = Pellomar::ExtensionMethods::Copy(levelTemplate, root, true);
    // No template or a failed copy ends here, before the Level binding has been moved.
    if (!level) return {};
    // The stage about to be built asks for Level and must get this one, not the template.
    _container->Bind<Levels::Level>().FromInstance(*level);
    _container->Inject(*level);
    level->CreateStage(config, isRestart);
    // The stage does not exist until CreateStage has run, so injecting the level could not reach
    // it and it needs a pass of its own.
    if (auto* stage = level->Stage()) _container->InjectGameObject(stage->GetObject());
    return Platform::Ref<Levels::Level>(level);
}

}  // namespace Vantrel::Factories
