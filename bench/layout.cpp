// The layout's own costs: framing a 15x15 field between the HUD and the prompt (once per level and per
// change of screen shape) and the per-frame check that keeps drifting decorations out of the field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "field/DecorationClearance.h"
#include "field/FieldFraming.h"

using Vantrel::Levels::Objects::DecorationClearance;
using Vantrel::Levels::Objects::FieldFootprint;
using Vantrel::Levels::Objects::FieldFraming;
using Vantrel::Levels::Objects::FramingProblem;

namespace {

// The bounds span 16 by 16 units in x and z, centred on the origin, with the top just above y = 0.
FieldFootprint Field15() {
    FieldFootprint f;
    f.Min = {-8.0f, -1.0f, -8.0f};
    f.Max = {8.0f, 0.05f, 8.0f};
    f.Empty = false;
    return f;
}

FramingProblem Problem(float width, float height) {
    FramingProblem p;
    p.Footprint = Field15();
    p.Viewport = {width, height};
    // The smaller ratio wins, so panels laid out for 1080x1920 shrink to fit both axes: 1280x720
    // gives min(1.185, 0.375) = 0.375.
    const float s = std::min(width / 1080.0f, height / 1920.0f);
    // Each rectangle is left, top, right, bottom in pixels. The first is centred and the other two
    // keep to the side edges, so a wide viewport moves them apart without stretching them.
    p.Above = {{width * 0.5f - 230 * s, 130 * s, width * 0.5f + 230 * s, 250 * s},
               {50 * s, 270 * s, 170 * s, 390 * s},
               {width - 170 * s, 270 * s, width - 50 * s, 390 * s}};
    // Measured up from the bottom edge: at 1280x720 it runs from y = 536.25 to 633.75.
    p.Below = {{width * 0.5f - 450 * s, height - 490 * s, width * 0.5f + 450 * s, height - 230 * s}};
    return p;
}

void BM_FrameBigField(benchmark::State& state) {
    const FramingProblem p = state.range(0) ? Problem(1280, 720) : Problem(1080, 1920);
    for (auto _ : state) benchmark::DoNotOptimize(FieldFraming::Solve(p));
}
BENCHMARK(BM_FrameBigField)->Arg(0)->Arg(1)->ArgNames({"landscape"})->Unit(benchmark::kMicrosecond);

void BM_DriftingDecorationsOneFrame(benchmark::State& state) {
    const FieldFootprint f = Field15();
    const glm::vec3 eye(0.0f, 24.0f, -16.0f);
    std::vector<glm::vec3> pieces;
    // The pieces sit at x from -30 to 29, y from -20 to -26 and z from 10 to 20, all below the
    // field.
    for (int i = 0; i < 60; ++i) pieces.emplace_back(-30.0f + i, -20.0f - (i % 7), 10.0f + (i % 11));
    for (auto _ : state) {
        int covered = 0;
        for (const glm::vec3& p : pieces) covered += DecorationClearance::Covers(f, eye, p, 1.5f);
        benchmark::DoNotOptimize(covered);
    }
}
BENCHMARK(BM_DriftingDecorationsOneFrame)->Unit(benchmark::kNanosecond);

}  // namespace
