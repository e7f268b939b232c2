// Asset fields of reflected types (Reflector::Asset, Reflector::Assets): bound to the asset database
// here, above the scene module that declares them. Every data asset's header reaches this one through
// DataAsset.h and AssetDatabase.h.
#pragma once
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Reflect.h"

namespace Platform {

// Binds one shared asset field to a slot of callbacks. They capture the field by reference, so the
// slot must not outlive the object that holds the field.
template <class T>
AssetSlot MakeAssetSlot(std::shared_ptr<T>& field) {
    return AssetSlot{[&field](const std::string& path) {
                         // The comma expression clears the field and then returns true: an empty
                         // path means no asset and is not an error.
                         if (path.empty()) return field = nullptr, true;
                         auto asset = AssetDatabase::Load<T>(path);
                         // A failed load returns before the assignment, so the field keeps what it
                         // held.
                         if (!asset) return false;
                         field = std::move(asset);
                         return true;
                     },
                     [&field]() {
                         std::vector<std::string> out;
                         if (field) out.push_back(field->AssetPath());
                         return out;
                     },
                     [&field]() { field = nullptr; },
                     false,
                     &field,
                     &detail::CopyAs<std::shared_ptr<T>>};
}

// The list form: load appends instead of replacing, so a reader has to call clear first or the
// items add to the defaults.
template <class T>
AssetSlot MakeAssetListSlot(std::vector<std::shared_ptr<T>>& field) {
    return AssetSlot{[&field](const std::string& path) {
                         auto asset = AssetDatabase::Load<T>(path);
                         if (!asset) return false;
                         field.push_back(std::move(asset));
                         return true;
                     },
                     [&field]() {
                         std::vector<std::string> out;
                         out.reserve(field.size());
                         // A null entry is written as an empty string to keep the positions of the
                         // others.
                         for (auto& a : field) out.push_back(a ? a->AssetPath() : std::string());
                         return out;
                     },
                     [&field]() { field.clear(); },
                     true,
                     &field,
                     &detail::CopyAs<std::vector<std::shared_ptr<T>>>};
}

}  // namespace Platform
