// A factory that clones a bound template through the injection container, so the clone's injected
// fields are filled before its creation hooks run, and BindTemplatesToFactory to bind templates for it.
// It holds the bound templates weakly; clones belong to the scene.
#pragma once
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/BaseBehaviour.h"
#include "platform/di/Container.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Pellomar::Tools {

// The templates bound with BindTemplatesToFactory. Only TemplateFactory asks the container for it.
struct FactoryTemplates {
    std::vector<Platform::Ref<BaseBehaviour>> Templates;
};

class TemplateFactory {
public:
    TemplateFactory(std::vector<Platform::Ref<BaseBehaviour>> templates, Platform::Container& container);
    // The container-made instance: the templates are those bound for the factory (maybe none).
    explicit TemplateFactory(Platform::Container& container);

    // A new T cloned from the one bound template that is a T (or derives from it), under parent
    // keeping its world pose (none: the top level). None, with one error line, when no template or
    // more than one fits.
    template <class T>
    T* Create(Platform::Transform* parent = nullptr) {
        BaseBehaviour* found = nullptr;
        int matches = 0;
        for (auto& each : _templates) {
            if (dynamic_cast<T*>(each.Get())) {
                if (!found) found = each.Get();
                ++matches;
            }
        }
        BaseBehaviour* made = CreateFrom(found, matches, typeid(T), parent);
        return dynamic_cast<T*>(made);
    }

    const std::vector<Platform::Ref<BaseBehaviour>>& Templates() const { return _templates; }

private:
    BaseBehaviour* CreateFrom(BaseBehaviour* found, int matches, const std::type_info& type,
                              Platform::Transform* parent);

    Platform::Container* _container;
    std::vector<Platform::Ref<BaseBehaviour>> _templates;
};

}  // namespace Pellomar::Tools

namespace Pellomar::Tools::TemplateFactoryExtensions {
// Adds templates to the list the container hands to TemplateFactory (absent ones are skipped).
void BindTemplatesToFactory(Platform::Container& container, const std::vector<BaseBehaviour*>& templates);
}  // namespace Pellomar::Tools::TemplateFactoryExtensions
