// Fills reflected fields (of a component or a data asset) from one JSON object. References are
// resolved through a callback, since only the caller knows what a path in its file means.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"

namespace Platform {

class JsonFieldReader final : public Reflector {
public:
    using Resolver = std::function<Object*(const std::string& path)>;
    // where: the prefix of every error line, e.g. "file 'templates/block.json', object 'Block/Visual'".
    JsonFieldReader(const Json& object, std::string where, Resolver resolver = {});
    // The reader keeps a reference to the object it reads: a temporary would be gone before the
    // first field is read.
    JsonFieldReader(Json&& object, std::string where, Resolver resolver = {}) = delete;

    bool Ok() const { return _ok; }

protected:
    void Value(const char* name, const ValueSlot& slot) override;
    void Reference(const char* name, const RefSlot& slot) override;
    void ReferenceList(const char* name, const RefListSlot& slot) override;
    void AssetField(const char* name, const AssetSlot& slot) override;

private:
    void Fail(const char* field, const std::string& message);
    Object* Resolve(const char* field, const Json& value);

    const Json& _json;
    std::string _where;
    Resolver _resolver;
    bool _ok = true;
};

// The names a type declares in Reflect, and which of them are references.
class DeclaredFields final : public Reflector {
public:
    std::set<std::string> All;
    std::set<std::string> References;

protected:
    void Value(const char* name, const ValueSlot&) override { All.insert(name); }
    void Reference(const char* name, const RefSlot&) override { Add(name, true); }
    void ReferenceList(const char* name, const RefListSlot&) override { Add(name, true); }
    void AssetField(const char* name, const AssetSlot&) override { Add(name, false); }

private:
    void Add(const char* name, bool reference) {
        All.insert(name);
        if (reference) References.insert(name);
    }
};

// One error line for a key in data that names none of the declared fields; a key that differs from a
// declared one only in case or underscores names it ("_hp" for "Hp"), since data keys are PascalCase.
void ReportUnknownField(const std::string& where, const std::string& key,
                        const std::set<std::string>& declared);

// Writes reflected values back to JSON (the inspector and tests); references as nothing but null/true.
class JsonFieldWriter final : public Reflector {
public:
    Json Result;

protected:
    void Value(const char* name, const ValueSlot& slot) override {
        Result[name] = WriteValue(slot.field, *slot.type);
    }
    void AssetField(const char* name, const AssetSlot& slot) override;
};

}  // namespace Platform
