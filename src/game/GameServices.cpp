#include "game/GameServices.h"

#include "platform/scene/Reflect.h"

namespace Vantrel::GameServices {

void InjectPresentation(Platform::Reflector&, Platform::Ref<Pellomar::UI::GameUI>&, Platform::Ref<Tutorials::Tutorial>&,
                        Platform::Ref<Cameras::GameCameras>&, Platform::Ref<Objects::GameTime>&,
                        Platform::Ref<Objects::GameInput>&, Platform::Ref<Objects::ColorsChanger>&,
                        Platform::Ref<Sounds::GameSound>&, std::shared_ptr<Pellomar::Tools::TemplateFactory>&) {}

void InitCameras(const Platform::Ref<Cameras::GameCameras>&) {}
void InitTutorial(const Platform::Ref<Tutorials::Tutorial>&) {}
void InitGameTime(const Platform::Ref<Objects::GameTime>&) {}
void InitGameInput(const Platform::Ref<Objects::GameInput>&) {}
void InitColorsChanger(const Platform::Ref<Objects::ColorsChanger>&) {}
void InitSound(const Platform::Ref<Sounds::GameSound>&) {}
void SetupColors(const Platform::Ref<Objects::ColorsChanger>&, bool) {}
void TutorialLevelLoaded(const Platform::Ref<Tutorials::Tutorial>&, bool) {}
void PlayButtonClick(const Platform::Ref<Sounds::GameSound>&) {}
void ShowGameplay(const UiRef&) {}
void HideGameplay(const UiRef&) {}
void ShowWin(const UiRef&) {}
void HideWin(const UiRef&) {}
void ShowLose(const UiRef&) {}
void HideAll(const UiRef&) {}
void SetCurrentLevel(const UiRef&, int) {}
void InitLevelProgress(const UiRef&) {}
void FadeIn(const UiRef&, std::function<void()> completion) {
    if (completion) completion();
}
void FadeOut(const UiRef&) {}

}  // namespace Vantrel::GameServices
