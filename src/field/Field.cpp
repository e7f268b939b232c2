/*
 * Holds the list of blocks found under the field's object and answers questions by walking it in
 * order. Init fills the list and hands the field to its stage, so it has to run before the queries
 * can find anything. Dead blocks stay in the list, and the queries that care test for them. The
 * move search finds neighbours by position, with no grid index.
 */
#include "field/Field.h"

#include <glm/geometric.hpp>

#include "field/BaseBlock.h"
#include "levels/Stage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

#include "presentation/colours/ColorsPreset.h"

namespace Vantrel::Levels::Objects {

using Vantrel::Objects::Direction;

void Field::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Field("DistanceBetweenNearestBlocks", _distanceBetweenNearestBlocks);
    r.Field("BlocksCheckThreshold", _blocksCheckThreshold);
}

void Field::Init() {
    BaseGameObject::Init();
    _blocks.clear();
    for (BaseBlock* block : GetObject().GetComponentsInChildren<BaseBlock>(false))
        _blocks.emplace_back(block);
    // shared_from_this needs the field to be owned by a shared_ptr already, so this cannot move
    // into a constructor.
    if (auto* stage = Stage()) stage->SetField(std::static_pointer_cast<Field>(shared_from_this()));
}

BaseBlock* Field::StartBlock() const {
    for (const auto& ref : _blocks)
        if (BaseBlock* block = ref.Get(); block && block->IsStartBlock()) return block;
    return nullptr;
}

std::vector<BaseBlock*> Field::AliveBlocks() const {
    std::vector<BaseBlock*> alive;
    for (const auto& ref : _blocks)
        if (BaseBlock* block = ref.Get(); block && !block->IsDead() && block->Type() == BlockType::Base)
            alive.push_back(block);
    return alive;
}

// Its condition has to stay the same as the one in AliveBlocks, or the count and the list would
// disagree.
int Field::AliveBlockCount() const {
    int alive = 0;
    for (const auto& ref : _blocks)
        if (BaseBlock* block = ref.Get(); block && !block->IsDead() && block->Type() == BlockType::Base)
            ++alive;
    return alive;
}

BaseBlock* Field::FindBlockAt(const glm::vec3& probe) const {
    for (const auto& ref : _blocks) {
        BaseBlock* block = ref.Get();
        if (!block || block->IsDead()) continue;
        // The probe must be in the blocks' local space. The comparison is strict, so a threshold
        // of zero matches nothing.
        if (glm::distance(block->GetTransform().LocalPosition(), probe) < _blocksCheckThreshold) return block;
    }
    return nullptr;
}

BaseBlock* Field::GetLatestFreeBlockInDirection(BaseBlock* originBlock, Direction dir) const {
    if (!originBlock) return nullptr;
    glm::vec3 step(0.0f);
    switch (dir) {
        case Direction::Left:
            step.x = -_distanceBetweenNearestBlocks;
            break;
        case Direction::Right:
            step.x = _distanceBetweenNearestBlocks;
            break;
        case Direction::Top:
            step.z = _distanceBetweenNearestBlocks;
            break;
        case Direction::Bottom:
            step.z = -_distanceBetweenNearestBlocks;
            break;
    }
    // The path only ever matters through its last block and whether it grew past the origin.
    glm::vec3 probe = originBlock->GetTransform().LocalPosition();
    BaseBlock* last = originBlock;
    // A zero pitch would probe the same spot for ever; a field of n blocks has at most n steps.
    for (size_t steps = 0; steps <= _blocks.size(); ++steps) {
        // The probe advances by whole steps from the origin, so small offsets of the blocks do not
        // add up. With pitch 1, an origin at x 0, free blocks at 1 and 2 and a Hard one at 3, a
        // move to the right ends on the block at 2.
        probe += step;
        BaseBlock* next = FindBlockAt(probe);
        if (!next) return last == originBlock ? nullptr : last;
        // A dead Hard block does not get here: FindBlockAt skips it, so it acts as a gap.
        if (next->Type() == BlockType::Hard) return last;
        last = next;
    }
    return last;
}

void Field::SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) {
    for (auto& ref : _blocks)
        if (BaseBlock* block = ref.Get()) block->SetupColors(preset);
}

PLATFORM_COMPONENT(Field);

}  // namespace Vantrel::Levels::Objects
