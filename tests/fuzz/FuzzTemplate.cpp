// The template and scene loader on any JSON text, with the shipped templates behind it: never a
// crash, and whatever it builds can be cloned (references remapped) like any template.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/scene/Json.h"
#include "platform/scene/Scene.h"

namespace {
// Nested templates named by the inputs are cached (as found or as missing); start afresh now and
// then so a long run stays the same size.
constexpr unsigned CACHE_ROUNDS = 20000;
unsigned g_inputs = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    FuzzSupport::UseBuildAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (++g_inputs % CACHE_ROUNDS == 0) Platform::TemplateLoader::ClearCache();
    const auto json = Platform::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    const auto roots = Platform::TemplateLoader::BuildDetached(json, "fuzz.json");
    for (const auto& root : roots) {
        FuzzSupport::Check(root != nullptr, "no empty root");
        const auto clone = Platform::Scene::CloneDetached(*root);
        FuzzSupport::Check(clone && clone->Name() == root->Name(), "a clone keeps its name");
    }
    return 0;
}
