// The level editor's verdict, the work its page does for every change of a drawing: the document
// written as text, read back by the reader, judged (solved, replayed step by step, or explained), and
// graded. Levels of 8x8 and 12x12 as the game shipped them, and a 12x12 that cannot be won and has
// to be searched to its last state. The browser's figures (wasm, worker): web/tests/editor-latency.mjs.
#include "levels/LevelDocument.h"
#include "levels/LevelGrader.h"
#include "levels/LevelVerdict.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Vantrel::Levels;

struct Sample {
    const char* name;
    const char* text;
};

const Sample SAMPLES[] = {
    {"Terraces8x8", R"(name: Terraces

1 1 2 1 1 2 1
2 . 2 . . 1 S
2 1 2 X X 1 1
X . 1
. . 1 1 X
X . X 1
1 2 2 2 1 1 1 X
. . X X
)"},
    {"Mosaic8x8", R"(name: Mosaic

1 1 1 X
2 1 1 . . . 1 X
2 1 1 . . X 3 2
2 S2 1 . . . 1 1
2 2 3 2 2 2 2 1
1 . 2 . X
1 . 2 X
1 . 1
)"},
    {"Cathedral12x12", R"(name: Cathedral

. 1 . X 1 . X 1 2 2 1 X
X 2 1 1 3 1 1 . . 1 1
. 1 . . 2 . 1 . . 1 1
. 1 . X 2 2 2 X . 1 1
. 1 . . 1 1 1 . . 1 1 X
X 1 1 . 1 1 1 . . 1 1
. X 1 S 2 2 1 . . 1 1 X
. . 1 X 1 1 . . . 1 2 1
. . 1 . . 1 1 1 1 1 1 1
. . 1 . . . . . . . X 1
. . 1 . . . . X . . . 1
1 2 2 1 1 1 1 1 1 1 1 1
)"},
    {"LatticeUnsolvable12x12", R"(name: Lattice

S 4 2 2 3 1 2 2 1 3 3 3
2 . 3 . 1 . 3 . 4 . 3 3
2 3 X 4 4 2 4 1 1 3 2 2
2 . 2 . 1 . 2 . X . 2 2
3 4 2 4 X 3 3 2 4 3 2 2
3 . 2 . 2 . 3 . 2 . 2 2
2 3 3 3 3 4 1 2 3 1 3 2
2 . 3 . 2 . 3 . 2 . 3 2
2 2 X 1 3 1 1 1 2 2 2 3
3 . 1 . 2 X 3 . X . 2 2
4 3 1 4 3 2 2 4 2 1 3 2
4 1 2 2 3 1 4 3 3 X 3 3
)"},
};

void BM_Verdict(benchmark::State& state) {
    const Sample& sample = SAMPLES[state.range(0)];
    const auto document = ReadLevelDocument(sample.text, sample.name);
    if (!document) return state.SkipWithError("the sample level does not read");
    size_t states = 0;
    for (auto _ : state) {
        const std::string text = WriteLevelDocument(*document);
        const auto grid = ParseLevelText(text, sample.name);
        const LevelVerdict verdict = JudgeLevel(*grid);
        states = verdict.solve.statesExplored;
        benchmark::DoNotOptimize(verdict);
    }
    state.SetLabel(sample.name);
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_Verdict)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The grade the page shows after a solved verdict.
void BM_Grade(benchmark::State& state) {
    const Sample& sample = SAMPLES[state.range(0)];
    const auto grid = ParseLevelText(sample.text, sample.name);
    if (!grid) return state.SkipWithError("the sample level does not read");
    for (auto _ : state) benchmark::DoNotOptimize(GradeLevel(*grid));
    state.SetLabel(sample.name);
}
BENCHMARK(BM_Grade)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
