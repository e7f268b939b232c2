// The analytics journal on any bytes: never a crash, never a loop. What it keeps are events a batch can
// carry, numbered upwards inside the range; acknowledging them empties it in as many batches as they
// fill; and what it writes afterwards it reads back as written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/analytics/JournalEventQueue.h"
#include "platform/analytics/TrackerProtocol.h"

namespace fs = std::filesystem;
using Platform::JournalEventQueue;

namespace {

fs::path g_dir;
constexpr std::size_t CAPACITY = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_dir = base / ("vantrel-fuzz-journal-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::remove_all(g_dir);
    fs::create_directories(g_dir);
    const fs::path file = g_dir / JournalEventQueue::FILE_NAME;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::uint64_t pushed = 0;
    std::string pushedText;
    {
        JournalEventQueue queue(file, CAPACITY, Platform::Tracker::IsEventText);
        FuzzSupport::Check(queue.Size() <= CAPACITY, "the cap holds");
        FuzzSupport::Check(queue.NextSeq() >= 1 && queue.NextSeq() <= JournalEventQueue::MAX_SEQ + 1,
                           "the next number is in the range");
        std::uint64_t previous = 0;
        for (const auto& event : queue.Peek(CAPACITY, SIZE_MAX)) {
            FuzzSupport::Check(event.Seq > previous && event.Seq < queue.NextSeq(), "numbers only grow");
            FuzzSupport::Check(Platform::Tracker::IsEventText(event.Text), "only events a batch can carry");
            previous = event.Seq;
        }
        // As the sender does: every acknowledged batch goes, so the queue empties in a bounded number.
        const std::size_t waiting = queue.Size();
        for (std::size_t round = 0; queue.Size() > 0; ++round) {
            FuzzSupport::Check(round <= waiting, "acknowledged batches empty the queue");
            const auto batch =
                queue.Peek(Platform::Tracker::MAX_BATCH_EVENTS, Platform::Tracker::MAX_BATCH_BYTES);
            FuzzSupport::Check(!batch.empty(), "a queue with events gives a batch");
            queue.RemoveThrough(batch.back().Seq);
        }
        pushed = queue.Push([&](std::uint64_t seq) {
            pushedText = R"({"e":"ue","eid":")" + std::to_string(seq) + "\"}";
            return pushedText;
        });
    }
    JournalEventQueue reopened(file, CAPACITY, Platform::Tracker::IsEventText);
    // A file that held the very last number can take no more (said once): nothing to read back.
    if (pushed == 0) return 0;
    const auto events = reopened.Peek(CAPACITY, SIZE_MAX);
    FuzzSupport::Check(events.size() == 1 && events[0].Seq == pushed && events[0].Text == pushedText,
                       "what was written after the damage reads back as written");
    return 0;
}
