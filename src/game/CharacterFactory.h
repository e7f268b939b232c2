// The concrete factory behind Character::Factory: an active clone of the character template beside
// the template, bound as the current Character and injected. Keeps only the container.
#pragma once
#include "field/Fwd.h"
#include "platform/di/Container.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Factories {

class CharacterFactory {
public:
    explicit CharacterFactory(Platform::Container& container) : _container(&container) {}
    virtual ~CharacterFactory() = default;

    virtual Platform::Ref<Characters::Character> Create(Characters::Character* characterTemplate);

private:
    Platform::Container* _container;
};

}  // namespace Vantrel::Factories
