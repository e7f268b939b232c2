// Picks the drawing quality that fits the device from the frames it has drawn: it steps down (fewer
// samples; then no shadows, fewer particles and a smaller picture of the world) when frames run long and back
// up when there is room to spare, with wide gaps between the two thresholds and a longer wait after every
// step up that had to be taken back, so it never flickers between two levels. A pinned level stays whatever
// the frames cost. Pure logic: the window applies the level to the renderer.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct QualityLevel {
    const char* Name;
    int Samples;            // multisampling of the frame target; 1 is off
    bool Shadows;           // the shadow pass
    float ParticleDensity;  // share of the authored particles that are emitted
    float RenderScale;      // the 3D passes draw at this fraction of the frame's size, scaled up
};

class QualityGovernor {
public:
    // Best first; the index is the level.
    static constexpr std::array<QualityLevel, 3> LEVELS{
        {{"high", 4, true, 1.0f, 1.0f}, {"medium", 1, true, 1.0f, 1.0f}, {"low", 1, false, 0.5f, 0.75f}}};
    // Frames looked at for each decision, and frames to wait after a change before the next one.
    static constexpr int WINDOW = 30;
    // A frame budget of 1/30 s: steps down above DOWN times it, up below UP times it.
    static constexpr float BUDGET_SECONDS = 1.0f / 30.0f;
    static constexpr float DOWN = 1.1f;
    // 0.55 lets a display that shows every frame at 60 Hz (16.7 ms apart) count as room to spare.
    static constexpr float UP = 0.55f;

    // "auto", or a level's name to pin it; false (and nothing changes) for an unknown name.
    bool SetMode(std::string_view mode);
    // Where "auto" begins: the device's likely level, climbed from or stepped down from as frames tell.
    // Nothing happens while a level is pinned or for an unknown index.
    void StartAt(int level);
    bool Pinned() const { return _pinned; }
    int Level() const { return _level; }
    const QualityLevel& Current() const { return LEVELS[static_cast<std::size_t>(_level)]; }

    // One frame's wall time; true when the level changed with it.
    bool AddFrame(float seconds);

    static int Find(std::string_view name);

private:
    float Median() const;

    bool _pinned = false;
    int _level = 0;
    std::vector<float> _frames;  // the last WINDOW frame times, oldest first
    int _wait = WINDOW;          // frames until the next decision
    int _upWait = WINDOW;        // frames of room needed before a step up; doubles when one is taken back
    int _roomy = 0;              // frames in a row the median has left room for a step up
    bool _lastWasUp = false;
};

}  // namespace Platform
