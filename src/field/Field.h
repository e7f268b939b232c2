// A stage's field: its blocks in hierarchy order, the grid pitch, the start block, the blocks that
// still count towards the win, and the search for the block a move ends on. Blocks belong to the stage.
#pragma once
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "core/Direction.h"
#include "field/FieldTypes.h"
#include "platform/scene/Ref.h"
#include "presentation/colours/ColorsTarget.h"

namespace Vantrel::Levels::Objects {

class Field : public Vantrel::Objects::BaseGameObject, public Vantrel::Objects::ColorsTarget {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    const std::vector<Platform::Ref<BaseBlock>>& Blocks() const { return _blocks; }
    float DistanceBetweenNearestBlocks() const { return _distanceBetweenNearestBlocks; }

    // The first block in Blocks order flagged as the start block (none if the data has none).
    BaseBlock* StartBlock() const;
    // Live Base blocks, in Blocks order; a new list on every read.
    std::vector<BaseBlock*> AliveBlocks() const;
    // How many AliveBlocks() would list, without making the list (read every frame).
    int AliveBlockCount() const;
    // Where a move from originBlock in dir ends: none when there is no free neighbour, originBlock
    // itself when a Hard block is next, else the last block of the unbroken run of free blocks.
    BaseBlock* GetLatestFreeBlockInDirection(BaseBlock* originBlock, Vantrel::Objects::Direction dir) const;

    void SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) override;

private:
    BaseBlock* FindBlockAt(const glm::vec3& probe) const;

    std::vector<Platform::Ref<BaseBlock>> _blocks;
    float _distanceBetweenNearestBlocks = 0.0f;
    float _blocksCheckThreshold = 0.0f;
};

}  // namespace Vantrel::Levels::Objects
