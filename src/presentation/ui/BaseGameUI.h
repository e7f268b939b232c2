// The UI root: registers every panel below it on creation (closing them) and shows, hides and finds
// panels by their exact run-time type. It owns the panel list; the panels own their looks.
#pragma once
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/scene/Ref.h"
#include "presentation/ui/MenuPanel.h"

namespace Pellomar::UI {

class BaseGameUI : public BaseUIBehaviour {
public:
    BaseGameUI() = default;

    MenuPanel* Show(std::type_index panelType, bool closeOthers);
    MenuPanel* Hide(std::type_index panelType);
    // Hides every open panel at once, except those of exactly the type `except` (none when empty).
    void HideAll(std::optional<std::type_index> except = std::nullopt);
    MenuPanel* Get(std::type_index panelType) const;

    template <class T>
    T* Show(bool closeOthers) {
        return dynamic_cast<T*>(Show(std::type_index(typeid(T)), closeOthers));
    }
    template <class T>
    T* Hide() {
        return dynamic_cast<T*>(Hide(std::type_index(typeid(T))));
    }
    template <class T>
    T* Get() const {
        return dynamic_cast<T*>(Get(std::type_index(typeid(T))));
    }

    const std::vector<Platform::Ref<MenuPanel>>& Panels() const { return _panels; }

    void OnCreate() override;

protected:
    std::vector<Platform::Ref<MenuPanel>> _panels;
};

}  // namespace Pellomar::UI
