// Asset fields of reflected types (Reflector::Asset, Reflector::Assets): bound to the asset database
// here, above the scene module that declares them. Every data asset's header reaches this one through
// DataAsset.h and AssetDatabase.h.
#pragma once
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Reflect.h"

namespace Platform {

// The functions capture nothing: they get the field as a plain pointer and cast it back to its
// exact type, so code that uses the slot need not know T. The slot points at the field and must
// not outlive it.
template <class T>
AssetSlot MakeAssetSlot(std::shared_ptr<T>& field) {
    using Field = std::shared_ptr<T>;
    return AssetSlot{[](void* f, const std::string& path) {
                         Field& field = *static_cast<Field*>(f);
                         // An empty path means no asset: the field is emptied and the result is
                         // true, a success.
                         if (path.empty()) return field = nullptr, true;
                         auto asset = AssetDatabase::Load<T>(path);
                         // A failed load leaves the field as it was.
                         if (!asset) return false;
                         field = std::move(asset);
                         return true;
                     },
                     [](const void* f) {
                         const Field& field = *static_cast<const Field*>(f);
                         std::vector<std::string> out;
                         if (field) out.push_back(field->AssetPath());
                         return out;
                     },
                     [](void* f) { *static_cast<Field*>(f) = nullptr; },
                     false,
                     &field,
                     &detail::CopyAs<Field>};
}

// Here load appends one item per call, so whoever fills the list anew must clear it first, as
// JsonFieldReader::AssetField does. A failed load appends nothing.
template <class T>
AssetSlot MakeAssetListSlot(std::vector<std::shared_ptr<T>>& field) {
    using Field = std::vector<std::shared_ptr<T>>;
    return AssetSlot{[](void* f, const std::string& path) {
                         auto asset = AssetDatabase::Load<T>(path);
                         if (!asset) return false;
                         static_cast<Field*>(f)->push_back(std::move(asset));
                         return true;
                     },
                     [](const void* f) {
                         const Field& field = *static_cast<const Field*>(f);
                         std::vector<std::string> out;
                         out.reserve(field.size());
                         // A null item becomes an empty string, so the paths keep the length and
                         // positions of the list.
                         for (auto& a : field) out.push_back(a ? a->AssetPath() : std::string());
                         return out;
                     },
                     [](void* f) { static_cast<Field*>(f)->clear(); },
                     true,
                     &field,
                     &detail::CopyAs<Field>};
}

}  // namespace Platform
