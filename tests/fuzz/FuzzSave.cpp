// The progress record on any stored text: never a crash, the index always within its bounds, an
// unreadable text kept beside the record, and what the record writes reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "levels/GameSave.h"
#include "platform/storage/JsonRecord.h"
#include "platform/storage/PreferenceStore.h"

namespace {

class Probe : public Vantrel::GameSave {
public:
    std::string Text() const { return ToRecordText(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Platform::PreferenceStore store;  // memory only: one fresh store per input
    Platform::PreferenceStore::SetCurrent(&store);
    store.SetString("save", text);

    Probe save;
    save.Load();
    FuzzSupport::Check(save.Level() >= 0 && save.Level() <= Probe::MAX_LEVEL, "index within bounds");
    if (store.HasKey("save")) {
        // Text that is no sound record must have been kept, as it was, beside the record.
        Probe reference;
        const bool sound = Platform::FromJson(text, reference) && reference.Level() >= 0 &&
                           reference.Level() <= Probe::MAX_LEVEL;
        bool copyKept = false;
        for (const auto& key : store.Keys())
            copyKept |= key.starts_with(Probe::DAMAGED_KEY_PREFIX) && store.GetString(key) == text;
        FuzzSupport::Check(sound || copyKept, "an unreadable record is kept aside");
        FuzzSupport::Check(!sound || save.Level() == reference.Level(), "a sound record is read");

        Probe again;
        store.SetString("save", save.Text());
        again.Load();
        FuzzSupport::Check(
            again.Level() == save.Level() && again.AllLevelsCleared() == save.AllLevelsCleared(),
            "the record reads back as written");
    }
    save.IncreaseLevel();
    FuzzSupport::Check(save.Level() >= 1 || save.Level() == Probe::MAX_LEVEL, "an increase moves on");
    FuzzSupport::Check(save.Level() <= Probe::MAX_LEVEL, "an increase stays within bounds");
    Platform::PreferenceStore::SetCurrent(nullptr);
    return 0;
}
