/*
 * Builds trees of scene objects from JSON and caches templates by path. Load, LoadDetached and
 * BuildDetached hand parsed JSON to BuildFile, where a FileBuilder creates the objects depth first
 * and then, once the roots exist, fills the reference fields it had set aside. A nested template
 * comes back through TemplateLoader::Load and is cloned, so the cache and the set of files in
 * progress are shared between the levels of recursion. A failed object or component is logged with
 * its file and object path and left out, while its siblings are still built.
 */
#include "platform/assets/TemplateLoader.h"

#include <map>
#include <set>
#include <typeindex>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// Compares the exact run-time type, so a component of a derived class does not match its base.
bool IsOfType(const Component& component, std::type_index type) {
    return std::type_index(typeid(component)) == type;
}

std::map<std::string, std::shared_ptr<SceneObject>>& Cache() {
    static std::map<std::string, std::shared_ptr<SceneObject>> cache;
    return cache;
}

// Template files being read right now: a file that reaches itself through its nested templates
// would otherwise recurse without end.
std::set<std::string>& InProgress() {
    static std::set<std::string> files;
    return files;
}

// The reference fields of one component, held back until the whole tree is built. The JSON is
// owned here because the reader keeps only a reference to what it reads.
struct PendingRefs {
    Component* component;
    Json fields;
    std::string where;
};

class FileBuilder {
public:
    explicit FileBuilder(std::string file) : _file(std::move(file)) {}

    // Builds one object and, through recursion, its children. Until a name is known, index
    // identifies the object in errors: the third child of "Block" is reported as "Block/[2]". A
    // null result means the error was already logged and the caller leaves this object out.
    std::shared_ptr<SceneObject> BuildObject(const Json& j, const std::string& parentPath, size_t index) {
        std::string path = parentPath.empty() ? std::string() : parentPath + "/";
        if (!j.is_object()) {
            Fail(path + "[" + std::to_string(index) + "]", "expected a JSON object");
            return nullptr;
        }
        auto nameIt = j.find("Name");
        if (nameIt != j.end() && !nameIt->is_string()) {
            Fail(path + "[" + std::to_string(index) + "]", "field 'Name': expected a string");
            return nullptr;
        }

        std::shared_ptr<SceneObject> obj;
        std::string name = nameIt != j.end() ? nameIt->get<std::string>() : std::string();
        if (auto t = j.find("Template"); t != j.end()) {
            std::string where = path + (name.empty() ? "[" + std::to_string(index) + "]" : name);
            if (!t->is_string()) {
                Fail(where, "field 'Template': expected an asset path");
                return nullptr;
            }
            const std::string templatePath = t->get<std::string>();
            // If a.json nests b.json and b.json has a child made from a.json, building b finds a
            // still in progress here; that child is dropped and b is built without it.
            if (InProgress().count(templatePath)) {
                Fail(where, "template '" + templatePath + "' includes itself");
                return nullptr;
            }
            auto source = TemplateLoader::Load(templatePath);
            if (!source) {
                Fail(where, "cannot load template '" + templatePath + "'");
                return nullptr;
            }
            // A clone, because the changes below would otherwise alter the cached tree for every
            // later user.
            obj = Scene::CloneDetached(*source);
            if (!name.empty()) obj->SetName(name);
        } else {
            obj = SceneObject::Create(name.empty() ? "Object" : name);
        }
        path += obj->Name();

        const std::string where = Where(path);
        static const std::set<std::string> OBJECT_KEYS = {"Name",     "Tag",      "Layer", "Active",
                                                          "Position", "Rotation", "Scale", "Components",
                                                          "Children", "Template"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!it.key().starts_with('$') && !OBJECT_KEYS.count(it.key()))
                ReportUnknownField(where, it.key(), OBJECT_KEYS);
        JsonFieldReader reader(j, where);
        // Start from the object's present values, so keys absent from the JSON leave a template's
        // tag, layer and active state unchanged.
        std::string tag = obj->Tag();
        int layer = obj->Layer();
        bool active = obj->ActiveSelf();
        reader.Field("Tag", tag);
        reader.Field("Layer", layer);
        reader.Field("Active", active);
        obj->SetTag(std::move(tag));
        obj->SetLayer(layer);
        obj->GetTransform().Reflect(reader);

        if (auto comps = j.find("Components"); comps != j.end()) {
            if (!comps->is_array()) {
                Fail(path, "field 'Components': expected a list");
                return nullptr;
            }
            for (const auto& cj : *comps) AddComponent(*obj, cj, path);
        }
        if (auto children = j.find("Children"); children != j.end()) {
            if (!children->is_array()) {
                Fail(path, "field 'Children': expected a list");
                return nullptr;
            }
            for (size_t i = 0; i < children->size(); ++i)
                if (auto child = BuildObject((*children)[i], path, i)) obj->AddChild(std::move(child));
        }
        // Last, so children were attached under an active parent, as clones do it.
        obj->SetActive(active);
        return obj;
    }

    // References are written from the file's root; a file with several roots starts them with the
    // root's name. "path#TypeName" picks one component of that registered type on the object.
    void ResolveReferences(const std::vector<std::shared_ptr<SceneObject>>& roots) {
        auto resolver = [&roots](const std::string& text) -> Object* {
            std::string path = text, typeName;
            // "Arm/Hand#Grip" gives the path "Arm/Hand" and the type "Grip". Without a type name
            // the object itself is the target, and "#Grip" in a file with one root looks on that
            // root.
            if (size_t hash = text.find('#'); hash != std::string::npos) {
                path = text.substr(0, hash);
                typeName = text.substr(hash + 1);
            }
            SceneObject* target = FindByPath(roots, path);
            if (!target || typeName.empty()) return target;
            const auto* entry = ComponentRegistry::Find(typeName);
            // An unregistered type, or an object without such a component, gives null, which the
            // reader reports as no object at that path.
            if (!entry) return nullptr;
            for (auto& c : target->Components())
                if (IsOfType(*c, entry->type)) return c.get();
            return nullptr;
        };
        // Runs Reflect once more on each component held back. The JSON here has just the reference
        // fields, so the values AddComponent read are not touched.
        for (auto& p : _pending) {
            JsonFieldReader reader(p.fields, p.where, resolver);
            p.component->Reflect(reader);
        }
        _pending.clear();
    }

private:
    static SceneObject* FindByPath(const std::vector<std::shared_ptr<SceneObject>>& roots, std::string path) {
        if (roots.empty()) return nullptr;
        while (path.rfind("./", 0) == 0) path.erase(0, 2);
        // With one root, paths start below it, so its own name is left out and an empty path or
        // "." means the root.
        if (roots.size() == 1) {
            if (path.empty() || path == ".") return roots.front().get();
            Transform* t = roots.front()->GetTransform().Find(path);
            return t ? t->ObjectPtr() : nullptr;
        }
        // With several roots, "Base/Gun/Tip" picks the root "Base" and looks for "Gun/Tip" below
        // it. The first root with that name decides: if the rest is not found there, later roots
        // of the same name are not tried.
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (auto& r : roots) {
            if (r->Name() != first) continue;
            if (slash == std::string::npos) return r.get();
            Transform* t = r->GetTransform().Find(std::string_view(path).substr(slash + 1));
            return t ? t->ObjectPtr() : nullptr;
        }
        return nullptr;
    }

    void AddComponent(SceneObject& obj, const Json& cj, const std::string& path) {
        if (!cj.is_object() || !cj.contains("$type") || !cj["$type"].is_string()) {
            Fail(path, "a component needs a \"$type\" name");
            return;
        }
        const std::string type = cj["$type"].get<std::string>();
        const auto* entry = ComponentRegistry::Find(type);
        if (!entry) {
            Fail(path, "unknown component type '" + type + "'");
            return;
        }
        // An object made from a nested template already has its components: the entry overrides them.
        Component* component = nullptr;
        for (auto& c : obj.Components())
            if (IsOfType(*c, entry->type)) {
                component = c.get();
                break;
            }
        if (!component) component = &obj.AttachComponent(entry->create());

        const std::string where = Where(path);
        // A dry run of Reflect to learn the field names and which of them are references, before a
        // value is read.
        DeclaredFields names;
        component->Reflect(names);
        // Split by kind: {"Speed": 3, "Target": "Arm"}, with Target declared as a reference, puts
        // Speed in values, read at once, and Target in refFields, since the object it names may
        // not be built yet.
        Json values = Json::object(), refFields = Json::object();
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key.starts_with('$')) continue;
            // "Enabled" is read below rather than through Reflect, so it is let through without
            // being declared.
            if (key != "Enabled" && !names.All.count(key)) {
                ReportUnknownField(where + ", component '" + type + "'", key, names.All);
                continue;
            }
            (names.References.count(key) ? refFields : values)[key] = it.value();
        }
        JsonFieldReader reader(values, where);
        bool enabled = component->Enabled();
        reader.Field("Enabled", enabled);
        component->Reflect(reader);
        component->SetEnabled(enabled);
        if (!refFields.empty()) _pending.push_back({component, std::move(refFields), where});
    }

    std::string Where(const std::string& objectPath) const {
        return "file '" + _file + "', object '" + objectPath + "'";
    }
    void Fail(const std::string& objectPath, const std::string& message) const {
        Log::Error(Where(objectPath) + ": " + message);
    }

    std::string _file;
    std::vector<PendingRefs> _pending;
};

// Builds every root of a parsed file; refs resolve once all of them exist.
std::vector<std::shared_ptr<SceneObject>> BuildFile(const std::string& file, const Json& json,
                                                    bool allowSeveral) {
    std::vector<std::shared_ptr<SceneObject>> roots;
    FileBuilder builder(file);
    if (json.is_array()) {
        if (!allowSeveral) {
            Log::Error("file '" + file + "': a template holds one root object, not a list");
            return roots;
        }
        for (size_t i = 0; i < json.size(); ++i)
            if (auto root = builder.BuildObject(json[i], "", i)) roots.push_back(std::move(root));
    } else if (json.is_object()) {
        if (auto root = builder.BuildObject(json, "", 0)) roots.push_back(std::move(root));
    } else {
        Log::Error("file '" + file + "': expected an object or a list of objects");
        return roots;
    }
    // References inside a nested template are not pending here: its own Load resolved them against
    // its own root.
    builder.ResolveReferences(roots);
    return roots;
}

}  // namespace

std::shared_ptr<SceneObject> TemplateLoader::Load(const std::string& relativePath) {
    if (auto it = Cache().find(relativePath); it != Cache().end()) return it->second;
    auto json = AssetDatabase::ReadJsonFile(relativePath);
    // A file that cannot be read is remembered as such: reported once, not at every reference.
    if (!json) return Cache()[relativePath] = nullptr;
    // Marked just while its contents are built; after that, files that nest it find the result in
    // the cache.
    InProgress().insert(relativePath);
    auto roots = BuildFile(relativePath, *json, false);
    InProgress().erase(relativePath);
    if (roots.empty()) return Cache()[relativePath] = nullptr;
    Cache()[relativePath] = roots.front();
    return roots.front();
}

std::vector<std::shared_ptr<SceneObject>> TemplateLoader::BuildDetached(const Json& json,
                                                                        const std::string& fileForErrors) {
    // The file name serves messages alone: it is not marked as in progress, and the result is not
    // cached under it.
    return BuildFile(fileForErrors, json, true);
}

std::vector<std::shared_ptr<SceneObject>> TemplateLoader::LoadDetached(const std::string& relativePath) {
    auto json = AssetDatabase::ReadJsonFile(relativePath);
    if (!json) return {};
    // Marked here as well, so a scene file that names itself as a template is refused.
    InProgress().insert(relativePath);
    auto roots = BuildFile(relativePath, *json, true);
    InProgress().erase(relativePath);
    return roots;
}

std::vector<SceneObject*> TemplateLoader::LoadScene(const std::string& relativePath, Scene& scene,
                                                    const BeforeAdd& beforeAdd) {
    auto roots = LoadDetached(relativePath);
    std::vector<SceneObject*> raw;
    raw.reserve(roots.size());
    // Collected before the last loop moves the shared pointers away, so that beforeAdd and the
    // caller get plain pointers to the roots.
    for (auto& r : roots) raw.push_back(r.get());
    if (beforeAdd) beforeAdd(raw);
    for (auto& r : roots) scene.Add(std::move(r));
    return raw;
}

SceneObject* TemplateLoader::Instantiate(const std::string& relativePath, Scene& scene, SceneObject* parent,
                                         const std::function<void(SceneObject&)>& beforeAdd) {
    auto source = Load(relativePath);
    if (!source) return nullptr;
    return &scene.Instantiate(*source, parent, beforeAdd);
}

// Trees still held by callers live on. The data asset cache is separate and is emptied by
// AssetDatabase::ClearCache.
void TemplateLoader::ClearCache() { Cache().clear(); }

}  // namespace Platform
