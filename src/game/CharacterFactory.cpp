#include "game/CharacterFactory.h"

#include "core/ExtensionMethods.h"
#include "field/Character.h"

namespace Vantrel::Factories {

Platform::Ref<Characters::Character> CharacterFactory::Create(Characters::Character* characterTemplate) {
    Characters::Character* character = Pellomar::ExtensionMethods::Copy(characterTemplate, nullptr, true);
    if (!character) return {};
    // Bind replaces any earlier binding, so a first creation and a later one are the same call.
    _container->Bind<Characters::Character>().FromInstance(*character);
    _container->InjectGameObject(character->GetObject());
    return Platform::Ref<Characters::Character>(character);
}

}  // namespace Vantrel::Factories
