/*
 * Collects the MenuPanel components below the root once, in OnCreate, and later answers each
 * request by scanning that list for an exact run-time type. Show and Hide go through the panels'
 * animated calls, while HideAll closes them without animation. Before OnCreate the list is empty,
 * so lookups give null.
 */
#include "presentation/ui/BaseGameUI.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(BaseGameUI);

namespace {
bool IsExactly(const MenuPanel& panel, std::type_index type) {
    return std::type_index(typeid(panel)) == type;
}
}  // namespace

void BaseGameUI::OnCreate() {
    std::vector<Platform::Ref<MenuPanel>> panels;
    for (auto* panel : GetObject().GetComponentsInChildren<MenuPanel>(true)) panels.emplace_back(panel);
    // The list is complete before the first Init runs, so a panel's Init can already find its
    // siblings.
    _panels = std::move(panels);
    for (auto& panel : _panels)
        if (panel) panel->Init();
}

MenuPanel* BaseGameUI::Get(std::type_index panelType) const {
    for (const auto& panel : _panels)
        if (panel && IsExactly(*panel, panelType)) return panel.Get();
    return nullptr;
}

MenuPanel* BaseGameUI::Show(std::type_index panelType, bool closeOthers) {
    MenuPanel* found = Get(panelType);
    // The requested panel is hidden too if it is open; ShowAnimated then raises its show count, so
    // the pending hide cannot close it.
    if (closeOthers)
        for (auto& panel : _panels)
            if (panel && panel->GetObject().ActiveSelf()) panel->HideAnimated();
    // A missing panel is a broken UI template; there is nothing to show.
    if (found) found->ShowAnimated();
    return found;
}

MenuPanel* BaseGameUI::Hide(std::type_index panelType) {
    MenuPanel* found = Get(panelType);
    if (found) found->HideAnimated();
    return found;
}

void BaseGameUI::HideAll(std::optional<std::type_index> except) {
    for (auto& panel : _panels) {
        if (!panel || !panel->IsOpened()) continue;
        if (except && IsExactly(*panel, *except)) continue;
        panel->Hide();
    }
}

}  // namespace Pellomar::UI
