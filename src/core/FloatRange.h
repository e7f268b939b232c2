// A closed range of two floats, Min then Max, as authored in data assets: random draws inside it and
// accumulation of extremes. A plain value; it owns nothing else.
#pragma once

namespace Pellomar {

struct FloatRange {
    float Min = 0.0f;
    float Max = 0.0f;

    // Min at the largest float and Max at the lowest, ready for CompareMin/CompareMax.
    static FloatRange ExtremeValues();

    float Difference() const { return Max - Min; }
    // A draw from [Min, Max] on the shared random generator.
    float Random() const;
    void CompareMin(float value) {
        if (value < Min) Min = value;
    }
    void CompareMax(float value) {
        if (value > Max) Max = value;
    }

    template <class V>
    void Fields(V& v) {
        v("Min", Min);
        v("Max", Max);
    }
};

}  // namespace Pellomar
