/*
 * Loads one shared catalogue on demand and answers type lookups from an index built over its
 * templates. Reading the listed files fills the template list and keeps their trees alive;
 * indexing then drops absent entries and groups the rest by run-time type. The instance, the
 * cached flag and the index are static and belong together: lookups go through Init first, and
 * Unload clears all three.
 */
#include "toolkit/TemplateCatalog.h"

#include <algorithm>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/log/Log.h"
#include "platform/scene/Reflect.h"

namespace Pellomar {

std::shared_ptr<TemplateCatalog> TemplateCatalog::_instance;
bool TemplateCatalog::_cached = false;
std::map<std::type_index, std::vector<Platform::Ref<BaseBehaviour>>> TemplateCatalog::_cachedTemplates;

void TemplateCatalog::Reflect(Platform::Reflector& r) { r.Field("TemplatesPaths", _templatesPaths); }

void TemplateCatalog::OnLoaded() {
    // Data assets cannot point into template files, so the listed paths are what the templates are
    // read from; an entry that fails stays absent and is dropped when the catalogue is indexed.
    for (const std::string& path : _templatesPaths) {
        auto root = Platform::TemplateLoader::Load(path);
        BaseBehaviour* component = root ? root->GetComponent<BaseBehaviour>() : nullptr;
        if (root && !component)
            Platform::Log::Error("template catalogue: template '" + path +
                                 "' has no toolkit component on its root");
        // Called even when the load failed or found no component, so the list gets one entry per
        // path until indexing prunes it.
        AddTemplate(component, root);
    }
}

void TemplateCatalog::AddTemplate(BaseBehaviour* component, std::shared_ptr<Platform::SceneObject> root) {
    // The shared pointer is kept here because the list below holds only a reference to the
    // component, not its tree.
    if (root) _roots.push_back(std::move(root));
    _templates.push_back(Platform::Ref<BaseBehaviour>(component));
}

TemplateCatalog* TemplateCatalog::Instance() {
    Init();
    return _instance.get();
}

void TemplateCatalog::Init() {
    if (_cached) return;
    _instance = Platform::AssetDatabase::Load<TemplateCatalog>(FILE_PATH);
    if (!_instance) return;
    _instance->CacheTemplates();
    // Set only after indexing; a failed load returns earlier with the flag still false, which is
    // what lets the next lookup try again.
    _cached = true;
}

void TemplateCatalog::Unload() {
    _instance.reset();
    _cached = false;
    _cachedTemplates.clear();
}

void TemplateCatalog::CacheTemplates() {
    _cachedTemplates.clear();
    // Walks from the back so that an erase shifts only entries already checked; the order of those
    // that remain is unchanged.
    for (size_t i = _templates.size(); i-- > 0;)
        if (!_templates[i]) _templates.erase(_templates.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& each : _templates) {
        const BaseBehaviour& component = *each.Get();
        // typeid on a reference to a polymorphic object yields its run-time type, so a template is
        // filed under its most derived class and is not found by asking for a base class.
        _cachedTemplates[std::type_index(typeid(component))].push_back(each);
    }
}

std::vector<Platform::Ref<BaseBehaviour>>& TemplateCatalog::GetAll() {
    Init();
    static std::vector<Platform::Ref<BaseBehaviour>> none;
    if (!_instance) {
        // The caller gets a mutable reference, so entries added to this shared fallback earlier
        // are cleared out before it is handed over again.
        none.clear();
        return none;
    }
    return _instance->_templates;
}

std::vector<BaseBehaviour*> TemplateCatalog::TemplatesOfType(std::type_index type) {
    Init();
    std::vector<BaseBehaviour*> out;
    auto it = _cachedTemplates.find(type);
    if (it == _cachedTemplates.end()) return out;
    // A reference may have gone empty since indexing, so each one is checked again.
    for (auto& each : it->second)
        if (BaseBehaviour* t = each.Get()) out.push_back(t);
    return out;
}

BaseBehaviour* TemplateCatalog::Get(std::type_index type) {
    auto all = TemplatesOfType(type);
    return all.empty() ? nullptr : all.front();
}

}  // namespace Pellomar
