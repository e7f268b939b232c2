/*
 * Builds a level in two steps: the text is read and parsed into a grid, then the grid becomes a
 * tree of stage, field and blocks, handed back without being put in a scene. Values reach the
 * components as small JSON objects passed through their reflection, along with a label naming the
 * level and object. A missing template, field type or block component yields null rather than a
 * partly built stage.
 */
#include "levels/LevelImporter.h"

#include <filesystem>

#include "levels/LevelErrors.h"
#include "levels/Stage.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace Vantrel::Levels {
namespace {

// Level files are read by the rules library, which has no logger: its error lines join the game's log.
[[maybe_unused]] const bool FORWARDS_LEVEL_ERRORS = [] {
    // Runs during static initialisation; the constant is there so that the lambda has something to
    // initialise.
    SetLevelErrorSink([](std::string_view message) { Platform::Log::Error(message); });
    return true;
}();

// The field and block components are reached by their registered names, so the importer writes the
// same fields a template file would and stays independent of how those classes store them.
Platform::Component* FindByTypeName(Platform::SceneObject& obj, std::string_view typeName) {
    // An unregistered name and an object lacking the component both give null, so the caller
    // cannot tell them apart.
    const auto* entry = Platform::ComponentRegistry::Find(typeName);
    if (!entry) return nullptr;
    for (auto& c : obj.Components()) {
        const Platform::Component& each = *c;
        // The dynamic type must equal the registered one; a class derived from it does not match.
        if (std::type_index(typeid(each)) == entry->type) return c.get();
    }
    return nullptr;
}

bool WriteFields(Platform::Component& component, const Platform::Json& values, const std::string& where) {
    Platform::JsonFieldReader reader(values, where);
    component.Reflect(reader);
    return reader.Ok();
}

}  // namespace

// Rows are flipped because the file starts at the far side: with height 3 and pitch 1.5, row 0
// lies at Z 3.0 and row 2 at Z 0. Column 0 of the last row is therefore the origin.
glm::vec3 CellLocalPosition(const LevelGrid& grid, int col, int row) {
    return {static_cast<float>(col) * grid.pitch, 0.0f,
            static_cast<float>(grid.height - 1 - row) * grid.pitch};
}

std::optional<LevelGrid> LevelImporter::ReadFile(const std::string& path) {
    // The asset database takes precedence over a plain file path. An asset that exists but cannot
    // be read ends here, with no second try through the file system.
    if (Platform::AssetDatabase::Exists(path)) {
        auto text = Platform::AssetDatabase::ReadText(path);
        if (!text) return std::nullopt;
        return ParseLevelText(*text, path);
    }
    return LoadLevelFile(path);
}

std::shared_ptr<Platform::SceneObject> LevelImporter::ImportFile(const std::string& path) {
    auto grid = ReadFile(path);
    if (!grid) return nullptr;
    return BuildStage(*grid);
}

std::shared_ptr<Platform::SceneObject> LevelImporter::BuildStage(const LevelGrid& grid) {
    auto baseTemplate = Platform::TemplateLoader::Load(BASE_BLOCK_TEMPLATE);
    auto hardTemplate = Platform::TemplateLoader::Load(HARD_BLOCK_TEMPLATE);
    // Both templates are required, even when the grid uses just one kind of block.
    if (!baseTemplate || !hardTemplate) {
        Platform::Log::Error("level '" + grid.name + "': block templates are missing");
        return nullptr;
    }
    const auto* fieldEntry = Platform::ComponentRegistry::Find("Field");
    if (!fieldEntry) {
        Platform::Log::Error("level '" + grid.name + "': no Field component type is registered");
        return nullptr;
    }

    auto stageRoot = Platform::SceneObject::Create(grid.name);
    // The stage is placed with the middle of its grid at the world origin, where the cameras look.
    const glm::vec3 far = CellLocalPosition(grid, grid.width - 1, 0);
    // The far corner holds the largest X and Z and the opposite corner sits at zero, so minus half
    // of it centres the grid: 5 by 3 squares at pitch 2 give a far corner of (8, 0, 4) and an
    // offset of (-4, 0, -2).
    Platform::Json centred{{"Offset", {-far.x * 0.5f, 0.0f, -far.z * 0.5f}}};
    WriteFields(stageRoot->AddComponent<Stage>(), centred, "level '" + grid.name + "', object 'Stage'");

    auto fieldObject = Platform::SceneObject::Create("Field");
    Platform::Component& field = fieldObject->AttachComponent(fieldEntry->create());
    const std::string where = "level '" + grid.name + "'";
    WriteFields(field,
                Platform::Json{{"DistanceBetweenNearestBlocks", grid.pitch},
                               {"BlocksCheckThreshold", grid.pitch * CHECK_THRESHOLD_SHARE}},
                where + ", object 'Field'");

    for (const LevelCell& cell : grid.cells) {
        const bool hard = cell.type == LevelCellType::Hard;
        auto block = Platform::Scene::CloneDetached(hard ? *hardTemplate : *baseTemplate);
        block->SetName("Block_" + std::to_string(cell.col) + "_" + std::to_string(cell.row));
        glm::vec3 position = CellLocalPosition(grid, cell.col, cell.row);
        // CellLocalPosition returns a height of zero, so the template's own height is put back
        // before the position is set.
        position.y = block->GetTransform().LocalPosition().y;
        block->GetTransform().SetLocalPosition(position);
        if (Platform::Component* baseBlock = FindByTypeName(*block, "BaseBlock")) {
            // The colour index makes a checkerboard: (0, 0) gives 0, (1, 0) and (0, 1) give 1, and
            // (1, 1) gives 0 again.
            WriteFields(*baseBlock,
                        Platform::Json{{"Hp", cell.hp},
                                       {"IsStartBlock", cell.isStart},
                                       {"Type", hard ? "Hard" : "Base"},
                                       {"BaseColorIndex", (cell.col + cell.row) % BASE_COLOR_COUNT}},
                        where + ", object '" + block->Name() + "'");
        } else {
            Platform::Log::Error(where + ": block template has no BaseBlock component");
            return nullptr;
        }
        // The move empties `block`, so its name, position and fields have to be set before this.
        fieldObject->AddChild(std::move(block));
    }
    stageRoot->AddChild(std::move(fieldObject));
    return stageRoot;
}

}  // namespace Vantrel::Levels
