// The concrete factories behind Level::Factory and Character::Factory: clone a template, move the
// container's binding to the new instance and inject the clone. They keep only the container.
#pragma once
#include <memory>

#include "game/Fwd.h"
#include "levels/Fwd.h"
#include "platform/di/Container.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Transform;
}

namespace Vantrel::Factories {

class LevelFactory {
public:
    explicit LevelFactory(Platform::Container& container) : _container(&container) {}
    virtual ~LevelFactory() = default;

    virtual Platform::Ref<Levels::Level> Create(const std::shared_ptr<Levels::Storage::LevelConfig>& config,
                                                Platform::Transform* root, bool isRestart);

    void Reflect(Platform::Reflector& r);

private:
    Platform::Ref<Vantrel::Objects::GameTemplates> _gameTemplates;
    Platform::Container* _container;
};

}  // namespace Vantrel::Factories
