// Builds a small live field from a level-grid text for the field tests: one block per cell cloned from
// the shipped block templates, placed on the grid, filled like the level importer fills it, and
// initialised in hierarchy order as a stage would. Owns nothing; the scene owns what it builds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "levels/LevelImporter.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/scene/Scene.h"

namespace FieldTests {

// Fills reflected fields of a component from JSON text, as data files do.
template <class T>
void Fill(T& component, const std::string& json) {
    Platform::Json j = Platform::Json::parse(json);
    Platform::JsonFieldReader reader(j, "test");
    component.Reflect(reader);
    ASSERT_TRUE(reader.Ok()) << json;
}

struct BuiltField {
    Platform::SceneObject* root = nullptr;
    Vantrel::Levels::Objects::Field* field = nullptr;
    Vantrel::Levels::LevelGrid grid;
    std::vector<Vantrel::Levels::Objects::BaseBlock*> blocks;  // in grid-file order

    Vantrel::Levels::Objects::BaseBlock* At(int col, int row) const {
        int i = grid.CellIndexAt(col, row);
        return i < 0 ? nullptr : blocks[static_cast<size_t>(i)];
    }
    Vantrel::Levels::Objects::BaseBlock* Start() const {
        return blocks[static_cast<size_t>(grid.startIndex)];
    }
};

// initObjects: call Init on every level object below the field (the field included), as a stage does.
inline BuiltField BuildField(Platform::Scene& scene, std::string_view text,
                             Platform::SceneObject* parent = nullptr, bool initObjects = true) {
    BuiltField out;
    auto grid = Vantrel::Levels::ParseFieldText(text, "test field");
    EXPECT_TRUE(grid.has_value());
    if (!grid) return out;
    out.grid = *grid;
    out.root = &scene.CreateObject("Field", parent);
    out.field = &out.root->AddComponent<Vantrel::Levels::Objects::Field>();
    Fill(*out.field, "{\"DistanceBetweenNearestBlocks\": " + std::to_string(grid->pitch) +
                         ", \"BlocksCheckThreshold\": " + std::to_string(grid->pitch * 0.3f) + "}");
    for (const auto& cell : grid->cells) {
        bool hard = cell.type == Vantrel::Levels::LevelCellType::Hard;
        auto* obj = Platform::TemplateLoader::Instantiate(
            hard ? "templates/blocks/hard.json" : "templates/blocks/base.json", scene, out.root);
        EXPECT_NE(obj, nullptr);
        if (!obj) return out;
        obj->SetName("Block_" + std::to_string(cell.col) + "_" + std::to_string(cell.row));
        obj->GetTransform().SetLocalPosition(Vantrel::Levels::CellLocalPosition(*grid, cell.col, cell.row));
        auto* block = obj->GetComponent<Vantrel::Levels::Objects::BaseBlock>();
        Fill(*block, "{\"Hp\": " + std::to_string(cell.hp) +
                         ", \"IsStartBlock\": " + (cell.isStart ? "true" : "false") +
                         ", \"Type\": " + (hard ? "\"Hard\"" : "\"Base\"") + "}");
        out.blocks.push_back(block);
    }
    if (initObjects)
        for (auto* o : out.root->GetComponentsInChildren<Vantrel::Objects::BaseGameObject>(false)) o->Init();
    else
        out.field->Init();
    return out;
}

}  // namespace FieldTests
