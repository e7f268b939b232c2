/*
 * Forwards the game's requests to the presentation and input services, and holds the injection and
 * binding code for the same set. The calls on a service first test its reference, so a scene
 * without that service skips the step instead of failing. Two functions must still give the caller
 * something in that case: FadeIn runs its completion at once and LevelLabelNumber returns the
 * fallback. No state is kept here, so the order of calls is entirely the caller's business.
 */
#include "game/GameServices.h"

#include <charconv>

#include "core/GameTime.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "platform/di/Container.h"
#include "platform/scene/Reflect.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "toolkit/TemplateFactory.h"
#include "toolkit/TouchInput.h"

namespace Vantrel::GameServices {

using Pellomar::UI::Panels::FadePanel;
using Pellomar::UI::Panels::GameplayPanel;
using Pellomar::UI::Panels::LosePanel;
using Pellomar::UI::Panels::WinPanel;

// The parameters are references to the caller's own members, so each service is injected straight
// into the field that will be used later.
void InjectPresentation(Platform::Reflector& r, Platform::Ref<Pellomar::UI::GameUI>& ui,
                        Platform::Ref<Tutorials::Tutorial>& tutorial,
                        Platform::Ref<Cameras::GameCameras>& cameras,
                        Platform::Ref<Objects::GameTime>& gameTime,
                        Platform::Ref<Objects::GameInput>& gameInput,
                        Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                        Platform::Ref<Sounds::GameSound>& sound,
                        std::shared_ptr<Pellomar::Tools::TemplateFactory>& templateFactory) {
    r.Inject(ui);
    r.Inject(tutorial);
    r.Inject(cameras);
    r.Inject(gameTime);
    r.Inject(gameInput);
    r.Inject(colorsChanger);
    r.Inject(sound);
    r.Inject(templateFactory);
}

// These keys start with an underscore, unlike the ones GameInstaller::Reflect uses for the same
// services, so treat the two sets as separate.
void ReflectInstaller(Platform::Reflector& r, Platform::Ref<Pellomar::UI::GameUI>& ui,
                      Platform::Ref<Cameras::GameCameras>& cameras,
                      Platform::Ref<Tutorials::Tutorial>& tutorial,
                      Platform::Ref<Objects::GameTime>& gameTime,
                      Platform::Ref<Objects::GameInput>& gameInput,
                      Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                      Platform::Ref<Sounds::GameSound>& sound) {
    r.Ref("_gameUI", ui);
    r.Ref("_gameCameras", cameras);
    r.Ref("_tutorial", tutorial);
    r.Ref("_gameTime", gameTime);
    r.Ref("_gameInput", gameInput);
    r.Ref("_colorsChanger", colorsChanger);
    r.Ref("_gameSound", sound);
}

// The binders pass a reference on as it is: an unset one is bound empty, not left out.
void BindUi(Platform::Container& c, const Platform::Ref<Pellomar::UI::GameUI>& ui) {
    c.Bind<Pellomar::UI::GameUI>().FromInstance(ui);
}
void BindCamerasAndTutorial(Platform::Container& c, const Platform::Ref<Cameras::GameCameras>& cameras,
                            const Platform::Ref<Tutorials::Tutorial>& tutorial) {
    c.Bind<Cameras::GameCameras>().FromInstance(cameras);
    c.Bind<Tutorials::Tutorial>().FromInstance(tutorial);
}
void BindTimeAndInput(Platform::Container& c, const Platform::Ref<Objects::GameTime>& gameTime,
                      const Platform::Ref<Objects::GameInput>& gameInput) {
    c.Bind<Objects::GameTime>().FromInstance(gameTime);
    c.Bind<Objects::GameInput>().FromInstance(gameInput);
}
void BindColorsAndSound(Platform::Container& c, const Platform::Ref<Objects::ColorsChanger>& colorsChanger,
                        const Platform::Ref<Sounds::GameSound>& sound) {
    c.Bind<Objects::ColorsChanger>().FromInstance(colorsChanger);
    c.Bind<Sounds::GameSound>().FromInstance(sound);
}
// One touch tracker and one template factory for the scene, each made by the container on first request.
// The factory takes whatever templates BindTemplatesToFactory bound before it was first resolved.
void BindToolkitSingles(Platform::Container& c) {
    c.Bind<Pellomar::Inputs::TouchInput>().AsSingle();
    c.Bind<Pellomar::Tools::TemplateFactory>().AsSingle();
}

// Each service has an Init wrapper of its own, which leaves the start-up order to the caller;
// nothing here enforces one.
void InitCameras(const Platform::Ref<Cameras::GameCameras>& cameras) {
    if (cameras) cameras->Init();
}
void InitTutorial(const Platform::Ref<Tutorials::Tutorial>& tutorial) {
    if (tutorial) tutorial->Init();
}
void InitGameTime(const Platform::Ref<Objects::GameTime>& gameTime) {
    if (gameTime) gameTime->Init();
}
void InitGameInput(const Platform::Ref<Objects::GameInput>& gameInput) {
    if (gameInput) gameInput->Init();
}
void InitColorsChanger(const Platform::Ref<Objects::ColorsChanger>& colorsChanger) {
    if (colorsChanger) colorsChanger->Init();
}
void InitSound(const Platform::Ref<Sounds::GameSound>& sound) {
    if (sound) sound->Init();
}

// Asks the changer to pick colours, whereas Game::SetupColors receives the preset that was picked.
// The restart flag is passed on without being interpreted here.
void SetupColors(const Platform::Ref<Objects::ColorsChanger>& colorsChanger, bool isRestart) {
    if (colorsChanger) colorsChanger->SetupColors(isRestart);
}
void TutorialLevelLoaded(const Platform::Ref<Tutorials::Tutorial>& tutorial, bool isFirstLevel) {
    if (tutorial) tutorial->OnLevelLoaded(isFirstLevel);
}
void PlayButtonClick(const Platform::Ref<Sounds::GameSound>& sound) {
    if (sound) sound->PlayButtonClick();
}

// The panel is chosen by its type in the template argument. Keeping these calls behind plain
// functions means callers need not include the panel headers.
void ShowGameplay(const UiRef& ui) {
    if (ui) ui->Show<GameplayPanel>(false);
}
void HideGameplay(const UiRef& ui) {
    if (ui) ui->Hide<GameplayPanel>();
}
void ShowWin(const UiRef& ui) {
    if (ui) ui->Show<WinPanel>(false);
}
void HideWin(const UiRef& ui) {
    if (ui) ui->Hide<WinPanel>();
}
void ShowLose(const UiRef& ui) {
    if (ui) ui->Show<LosePanel>(false);
}
void HideAll(const UiRef& ui) {
    if (ui) ui->HideAll(std::nullopt);
}
// The number is forwarded unchanged, so any conversion from a stored level index has to happen in
// the caller.
void SetCurrentLevel(const UiRef& ui, int number) {
    if (ui) ui->SetCurrentLevel(number);
}
void InitLevelProgress(const UiRef& ui) {
    if (ui) ui->InitLevelProgress();
}

// With no UI or no fade panel the completion runs before this function returns, so a caller must
// have its own state ready before the call. An empty completion is accepted on that path too.
void FadeIn(const UiRef& ui, std::function<void()> completion) {
    FadePanel* fade = ui ? ui->Get<FadePanel>() : nullptr;
    if (!fade) {
        // Without a fade panel the screen simply does not fade; the load must still happen.
        if (completion) completion();
        return;
    }
    fade->ShowAnimated(std::move(completion));
}
// The empty callback means that nothing waits for the fade-out to end.
void FadeOut(const UiRef& ui) {
    if (FadePanel* fade = ui ? ui->Get<FadePanel>() : nullptr) fade->HideAnimated({});
}

// Reads the first run of digits in the label and ignores the text around it: "LEVEL 12" gives 12
// and "STAGE 3/10" gives 3. A minus sign is skipped like any other character, so the result is not
// negative unless the fallback is.
int LevelLabelNumber(const UiRef& ui, int fallback) {
    if (!ui) return fallback;
    const std::string text = ui->LevelLabelText();
    const size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos) return fallback;
    int number = fallback;
    // Parsing stops at the first non-digit. If the digits do not fit an int, from_chars leaves
    // number untouched, so the fallback set above is returned.
    std::from_chars(text.data() + digit, text.data() + text.size(), number);
    return number;
}

}  // namespace Vantrel::GameServices
