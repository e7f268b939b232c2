/*
 * Clones the single template that matches a requested type and returns the clone's counterpart of
 * the matched component. Binding collects templates in one list held by the container, and a
 * factory made by the container copies that list when constructed. Templates must therefore be
 * bound before the factory is made, because later additions do not reach its copy.
 */
#include "toolkit/TemplateFactory.h"

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "toolkit/TypeNames.h"

namespace Pellomar::Tools {

TemplateFactory::TemplateFactory(std::vector<Platform::Ref<BaseBehaviour>> templates,
                                 Platform::Container& container)
    : _container(&container), _templates(std::move(templates)) {}

TemplateFactory::TemplateFactory(Platform::Container& container) : _container(&container) {
    if (auto bound = container.TryResolve<FactoryTemplates>()) _templates = bound->Templates;
}

BaseBehaviour* TemplateFactory::CreateFrom(BaseBehaviour* found, int matches, const std::type_info& type,
                                           Platform::Transform* parent) {
    // The caller leaves found null when nothing matches, so this check must come before found is
    // dereferenced.
    if (matches != 1) {
        Platform::Log::Error("TemplateFactory: " + std::to_string(matches) + " templates of type " +
                             ShortTypeName(type) + " are bound, expected one");
        return nullptr;
    }
    const Platform::Component& asComponent = *found;
    const std::type_index foundType(typeid(asComponent));
    // An object may carry several components of the same type, so count how many of them precede
    // the found one. If it is the second of two, occurrence is 1.
    size_t occurrence = 0;
    for (auto& c : found->GetObject().Components()) {
        if (c.get() == found) break;
        const Platform::Component& each = *c;
        if (typeid(each) == foundType) ++occurrence;
    }
    Platform::SceneObject* clone = _container->Instantiate(found->GetObject(), nullptr);
    if (!clone) {
        Platform::Log::Error("TemplateFactory: there is no scene to create " + ShortTypeName(type) + " in");
        return nullptr;
    }
    // The clone is made without a parent and attached afterwards, with true asking to keep its
    // world pose.
    clone->SetParent(parent ? &parent->GetObject() : nullptr, true);
    for (auto& c : clone->Components()) {
        const Platform::Component& each = *c;
        // Counts down over components of the same type: starting at 1, the first match lowers it
        // to 0 and the second is returned. This relies on the clone listing its components in the
        // template's order.
        if (typeid(each) == foundType && occurrence-- == 0) return dynamic_cast<BaseBehaviour*>(c.get());
    }
    return nullptr;
}

}  // namespace Pellomar::Tools

namespace Pellomar::Tools::TemplateFactoryExtensions {

void BindTemplatesToFactory(Platform::Container& container, const std::vector<BaseBehaviour*>& templates) {
    auto bound = container.TryResolve<FactoryTemplates>();
    // Later calls append to the list bound by the first one instead of binding another.
    if (!bound) {
        bound = std::make_shared<FactoryTemplates>();
        container.Bind<FactoryTemplates>().FromInstance(bound);
    }
    for (BaseBehaviour* each : templates)
        if (each) bound->Templates.push_back(Platform::Ref<BaseBehaviour>(each));
}

}  // namespace Pellomar::Tools::TemplateFactoryExtensions
