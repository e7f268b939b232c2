// Game's calls into the presentation and input services (HUD panels, tutorial, cameras, colours,
// sound, time, input), kept in one place so the state machine reads as the level cycle itself.
// It owns nothing; every service is a scene component injected into Game.
#pragma once
#include <functional>
#include <memory>

#include "platform/scene/Ref.h"

namespace Platform {
class Container;
class Reflector;
}  // namespace Platform
namespace Pellomar::UI {
class GameUI;
}
namespace Pellomar::Tools {
class TemplateFactory;
}
namespace Vantrel::Tutorials {
class Tutorial;
}
namespace Vantrel::Cameras {
class GameCameras;
}
namespace Vantrel::Objects {
class GameTime;
class GameInput;
class ColorsChanger;
}  // namespace Vantrel::Objects
namespace Vantrel::Sounds {
class GameSound;
}

namespace Vantrel::GameServices {

void InjectPresentation(Platform::Reflector& r, Platform::Ref<Pellomar::UI::GameUI>& ui,
                        Platform::Ref<Tutorials::Tutorial>& tutorial,
                        Platform::Ref<Cameras::GameCameras>& cameras,
                        Platform::Ref<Objects::GameTime>& gameTime,
                        Platform::Ref<Objects::GameInput>& gameInput,
                        Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                        Platform::Ref<Sounds::GameSound>& sound,
                        std::shared_ptr<Pellomar::Tools::TemplateFactory>& templateFactory);

// The composition root's share of the same services: their reflected installer fields and bindings.
void ReflectInstaller(Platform::Reflector& r, Platform::Ref<Pellomar::UI::GameUI>& ui,
                      Platform::Ref<Cameras::GameCameras>& cameras,
                      Platform::Ref<Tutorials::Tutorial>& tutorial,
                      Platform::Ref<Objects::GameTime>& gameTime,
                      Platform::Ref<Objects::GameInput>& gameInput,
                      Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                      Platform::Ref<Sounds::GameSound>& sound);
void BindUi(Platform::Container& c, const Platform::Ref<Pellomar::UI::GameUI>& ui);
void BindCamerasAndTutorial(Platform::Container& c, const Platform::Ref<Cameras::GameCameras>& cameras,
                            const Platform::Ref<Tutorials::Tutorial>& tutorial);
void BindTimeAndInput(Platform::Container& c, const Platform::Ref<Objects::GameTime>& gameTime,
                      const Platform::Ref<Objects::GameInput>& gameInput);
void BindColorsAndSound(Platform::Container& c, const Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                        const Platform::Ref<Sounds::GameSound>& sound);
// TouchInput and TemplateFactory, each one shared instance made by the container.
void BindToolkitSingles(Platform::Container& c);

void InitCameras(const Platform::Ref<Cameras::GameCameras>& cameras);
void InitTutorial(const Platform::Ref<Tutorials::Tutorial>& tutorial);
void InitGameTime(const Platform::Ref<Objects::GameTime>& gameTime);
void InitGameInput(const Platform::Ref<Objects::GameInput>& gameInput);
void InitColorsChanger(const Platform::Ref<Objects::ColorsChanger>& colorsChanger);
void InitSound(const Platform::Ref<Sounds::GameSound>& sound);

void SetupColors(const Platform::Ref<Objects::ColorsChanger>& colorsChanger, bool isRestart);
void TutorialLevelLoaded(const Platform::Ref<Tutorials::Tutorial>& tutorial, bool isFirstLevel);
void PlayButtonClick(const Platform::Ref<Sounds::GameSound>& sound);

using UiRef = Platform::Ref<Pellomar::UI::GameUI>;
void ShowGameplay(const UiRef& ui);
void HideGameplay(const UiRef& ui);
void ShowWin(const UiRef& ui);
void HideWin(const UiRef& ui);
void ShowLose(const UiRef& ui);
void HideAll(const UiRef& ui);
void SetCurrentLevel(const UiRef& ui, int number);
void InitLevelProgress(const UiRef& ui);
// Fades the screen in; completion runs once the fade-in has played (at once when there is no fade panel).
void FadeIn(const UiRef& ui, std::function<void()> completion);
void FadeOut(const UiRef& ui);
// The number the level label shows; `fallback` when there is no label to read.
int LevelLabelNumber(const UiRef& ui, int fallback);

}  // namespace Vantrel::GameServices
