#include "effects/PiecesPool.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "platform/assets/TemplateLoader.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

namespace Vantrel::Fx {
namespace {

// Refills the stock between frames, so copying pieces never lands on the frame of a break.
class PiecesPoolRefill final : public Platform::Component {
public:
    void OnFrame() override { PiecesPool::Refill(); }
};

struct Stock {
    Platform::Scene* scene = nullptr;
    Platform::Ref<Platform::SceneObject> holder;  // inactive: everything kept in it is inactive
    std::map<std::string, std::vector<Platform::Ref<Platform::SceneObject>>> ready;
};

Stock& State() {
    static Stock stock;
    return stock;
}

// The stock of the current scene, made on first use; a new scene (or a destroyed holder) starts afresh.
Stock* CurrentStock() {
    Platform::Scene* scene = Platform::Scene::Current();
    if (!scene) return nullptr;
    Stock& stock = State();
    if (stock.scene != scene || !stock.holder) {
        stock.ready.clear();
        stock.scene = scene;
        Platform::SceneObject& root = scene->CreateObject("Pieces pool");
        root.AddComponent<PiecesPoolRefill>();
        Platform::SceneObject& holder = scene->CreateObject("Stock", &root);
        holder.SetActive(false);
        stock.holder = Platform::Ref<Platform::SceneObject>(&holder);
    }
    return &stock;
}

Platform::SceneObject* Copy(Stock& stock, const std::string& path) {
    auto source = Platform::TemplateLoader::Load(path);
    if (!source) return nullptr;
    return &stock.scene->Instantiate(*source, stock.holder.Get());
}

}  // namespace

void PiecesPool::Expect(const std::string& path) {
    if (path.empty()) return;
    if (Stock* stock = CurrentStock()) stock->ready.try_emplace(path);
}

Platform::SceneObject* PiecesPool::Take(const std::string& path, Platform::Transform& parent) {
    Stock* stock = CurrentStock();
    if (!stock || path.empty()) return nullptr;
    auto& ready = stock->ready[path];
    Platform::SceneObject* pieces = nullptr;
    while (!pieces && !ready.empty()) {
        pieces = ready.back().Get();
        ready.pop_back();
    }
    if (!pieces) pieces = Copy(*stock, path);
    if (!pieces) return nullptr;
    // Local values are kept: the copy sits under parent as the template's root was authored.
    pieces->SetActive(false);
    pieces->GetTransform().SetParent(&parent, false);
    return pieces;
}

int PiecesPool::Refill(int count) {
    Stock* stock = CurrentStock();
    if (!stock) return 0;
    int made = 0;
    for (auto it = stock->ready.begin(); it != stock->ready.end() && made < count;) {
        auto& ready = it->second;
        std::erase_if(ready, [](const auto& copy) { return copy.IsEmpty(); });
        bool broken = false;
        while (made < count && static_cast<int>(ready.size()) < STOCK) {
            Platform::SceneObject* copy = Copy(*stock, it->first);
            if (!copy) {
                broken = true;  // the loader has said why; a break still tries (and says so) itself
                break;
            }
            copy->SetActive(false);
            ready.emplace_back(copy);
            ++made;
        }
        it = broken ? stock->ready.erase(it) : std::next(it);
    }
    return made;
}

int PiecesPool::Ready(const std::string& path) {
    Stock* stock = CurrentStock();
    if (!stock) return 0;
    auto it = stock->ready.find(path);
    if (it == stock->ready.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                          [](const auto& copy) { return !copy.IsEmpty(); }));
}

}  // namespace Vantrel::Fx
