// The toolkit's list asset: an ordered list of items with a start index for random picks, reached as
// one shared instance. Owns the list only; what the items are is the subclass's business.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config/SingletonAsset.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace Pellomar {

template <class TStorage, class TItem>
class AssetStorage : public SingletonAsset<TStorage> {
public:
    using ItemPtr = std::shared_ptr<TItem>;

    std::vector<ItemPtr> Items;

    bool AutoParse() const { return _autoParse; }

    // Items[index] while in range; past the end a random item from _randomStartIndex on that is not
    // prev (when there is a choice). None with one error line on an empty list.
    ItemPtr GetItem(int index, const ItemPtr& prev) const {
        if (Items.empty()) {
            Platform::Log::Error("Items list of " + DescribeSelf() + " is empty");
            return nullptr;
        }
        const int count = static_cast<int>(Items.size());
        if (index >= 0 && index < count) return Items[static_cast<size_t>(index)];
        if (count == 1) return Items.front();
        const int start = std::clamp(_randomStartIndex, 0, count - 1);
        const bool canAvoidPrev = count - start >= 2;
        ItemPtr pick;
        do {
            pick = Items[static_cast<size_t>(Platform::Random::Range(start, count))];
        } while (canAvoidPrev && pick == prev);
        return pick;
    }

protected:
    virtual std::string ItemsPath() const = 0;

    std::string DescribeSelf() const {
        return this->AssetPath().empty() ? std::string(TStorage::ASSET_TYPE) : this->AssetPath();
    }

    std::int32_t _randomStartIndex = 0;

private:
    bool _autoParse = false;

protected:
    bool& AutoParseField() { return _autoParse; }
};

}  // namespace Pellomar
