// The social SDK as the game sees it at start-up: initialise with callbacks, ask whether that worked,
// report app activations. It owns the interface and the process-wide instance; the local backend below
// stands in until a real SDK is wired to a platform.
#pragma once
#include <functional>

namespace Platform {

class SocialSdk {
public:
    // Called once when initialisation has finished, successfully or not: ask IsInitialized.
    using InitCallback = std::function<void()>;
    // Called when the SDK is about to cover (false) or uncover (true) the game.
    using HideCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialSdk() = default;

    virtual void Initialize(InitCallback onInitialized, HideCallback onHideGame = {}) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;

    // The SDK the game talks to. Not owned; set by the application and reset with nullptr. Without
    // one, a process-wide LocalSocialSdk.
    static SocialSdk& Current();
    static void SetCurrent(SocialSdk* sdk);
};

// Initialises at once and synchronously: the completion runs inside Initialize, before it returns.
// Activations are counted and written as info lines. A test can make initialisation fail, and can
// play the SDK covering and uncovering the game. Main thread only.
class LocalSocialSdk final : public SocialSdk {
public:
    void Initialize(InitCallback onInitialized, HideCallback onHideGame = {}) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override;

    int InitializeCount() const { return _initializeCount; }
    int ActivationCount() const { return _activationCount; }

    // The next Initialize calls finish without initialising.
    void SetFailInitialize(bool fail) { _failInitialize = fail; }
    // Plays the SDK covering (false) or uncovering (true) the game: runs the hide callback, if any.
    void ShowGame(bool isGameShown);

    void Reset();

private:
    bool _initialized = false;
    bool _failInitialize = false;
    int _initializeCount = 0;
    int _activationCount = 0;
    HideCallback _onHideGame;
};

}  // namespace Platform
