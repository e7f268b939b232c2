#include "app/ScriptRunner.h"

#include <algorithm>
#include <glm/vec2.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "game/Game.h"
#include "game/Session.h"
#include "levels/GameSave.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelImporter.h"
#include "levels/LevelSolver.h"
#include "levels/LevelsStorage.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace Vantrel::Driver {

namespace {
// Far beyond the swipe threshold, in one frame.
constexpr float SWIPE_DISTANCE = 240.0f;
constexpr float SETTLE_AFTER_SCRIPT = 2.0f;

std::vector<std::string> SplitWhitespace(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

std::vector<std::string> SplitPlus(const std::string& token) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t plus = token.find('+', start);
        parts.push_back(token.substr(start, plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return parts;
}

std::optional<glm::vec2> SwipeDelta(const std::string& part) {
    if (part == "R") return glm::vec2(SWIPE_DISTANCE, 0.0f);
    if (part == "L") return glm::vec2(-SWIPE_DISTANCE, 0.0f);
    // Screen pixels grow upwards: a swipe up is the field's Top.
    if (part == "U") return glm::vec2(0.0f, SWIPE_DISTANCE);
    if (part == "D") return glm::vec2(0.0f, -SWIPE_DISTANCE);
    return std::nullopt;
}

bool HasAncestorNamed(const Platform::SceneObject& obj, std::string_view part) {
    for (const Platform::Transform* t = obj.GetTransform().Parent(); t; t = t->Parent())
        if (t->ObjectPtr() && t->ObjectPtr()->Name().find(part) != std::string::npos) return true;
    return false;
}

Platform::Button* FindButton(Session& session, const std::string& name, std::string_view preferUnder) {
    Platform::Button* fallback = nullptr;
    for (auto& root : session.GetEngine().GetScene().Roots())
        for (auto* button : root->GetComponentsInChildren<Platform::Button>(false)) {
            auto& obj = button->GetObject();
            if (obj.Name() != name || !button->IsInteractable()) continue;
            if (preferUnder.empty() || HasAncestorNamed(obj, preferUnder)) return button;
            if (!fallback) fallback = button;
        }
    return fallback;
}

// After a continue or restart: the next level waits for its tap; tap it and let the character land.
void NextLevelAndTap(Session& session) {
    session.Frames(1);
    auto waiting = [&session] {
        const Game* game = session.GetGame();
        return game && game->State() == GameState::WaitingForStart;
    };
    if (!session.Until(waiting, Session::WAIT_LIMIT)) return;
    session.Tap();
    session.Until([&session] { return session.Settled(); }, Session::WAIT_LIMIT);
}

}  // namespace

namespace {
// Waits for the win panel's continue button, presses it and starts the next level.
bool PressContinue(Session& session, std::string& error) {
    Platform::Button* button = nullptr;
    session.Until([&] { return (button = FindButton(session, "ContinueButton", "Win")) != nullptr; },
                  Session::WAIT_LIMIT);
    if (!button) {
        error = "no continue button appeared within " +
                std::to_string(static_cast<int>(Session::WAIT_LIMIT)) + " s";
        return false;
    }
    button->Press();
    NextLevelAndTap(session);
    return true;
}
}  // namespace

bool RunScript(Session& session, const std::string& script, std::string& error) {
    auto tokens = SplitWhitespace(script);
    // Every token is checked before anything runs, so a typo does not leave half a run behind.
    for (const auto& token : tokens) {
        if (token == "continue" || token == "restart" || token == "hint") continue;
        for (const auto& part : SplitPlus(token))
            if (!SwipeDelta(part)) {
                error = "unknown script token '" + token + "' (use R, L, U, D, R+U, continue, restart, hint)";
                return false;
            }
    }
    auto settled = [&session] { return session.Settled(); };
    session.Tap();
    session.Until(settled, Session::WAIT_LIMIT);
    for (const auto& token : tokens) {
        if (token == "continue") {
            if (!PressContinue(session, error)) return false;
            // A run of a level file of one's own has no next level: it plays the same file again.
            if (Game* game = session.GetGame(); game && game->CurrentLevelConfig())
                if (auto storage = Levels::Storage::LevelsStorage::Instance()) {
                    const auto& ordered = storage->LevelsByOrder();
                    const bool inCatalogue = std::any_of(ordered.begin(), ordered.end(), [&](const auto& c) {
                        return c.get() == game->CurrentLevelConfig();
                    });
                    if (!inCatalogue)
                        Platform::Log::Info("continue: the next level is " +
                                            game->CurrentLevelConfig()->StagePath() + " again");
                }
        } else if (token == "hint") {
            Platform::Button* button = FindButton(session, "HintButton", "Gameplay");
            if (!button) {
                error = "no hint button on screen";
                return false;
            }
            button->Press();
            session.Frames(1);
        } else if (token == "restart") {
            Platform::Button* button = FindButton(session, "RestartButton", "Lose");
            if (!button) {
                error = "no restart button on screen";
                return false;
            }
            button->Press();
            NextLevelAndTap(session);
        } else {
            std::vector<glm::vec2> deltas;
            for (const auto& part : SplitPlus(token)) deltas.push_back(*SwipeDelta(part));
            session.Hold(deltas);
            session.Until(settled, Session::WAIT_LIMIT);
        }
    }
    session.StepSeconds(SETTLE_AFTER_SCRIPT);
    return true;
}

bool Autoplay(Session& session, int levels, const std::function<void(const std::string&)>& onLine,
              std::string& error) {
    for (int i = 0; i < levels; ++i) {
        Game* game = session.GetGame();
        Levels::Level* level = game ? game->CurrentLevel() : nullptr;
        if (!level || !level->Config()) {
            error = "no level is loaded";
            return false;
        }
        const int number = game->LevelIndex() + 1;
        const std::string& path = level->Config()->StagePath();
        auto grid = Levels::LevelImporter::ReadFile(path);
        if (!grid) {
            error = "cannot read level file '" + path + "'";
            return false;
        }
        auto solution = Levels::SolveLevel(*grid);
        if (solution.status != Levels::SolveStatus::Solved) {
            error = "level " + std::to_string(number) + " (" + path + ") has no solution";
            return false;
        }
        if (!RunScript(session, Levels::MovesToString(solution.moves), error)) return false;
        // The line goes out as soon as the level is decided, before the game moves on: a run stopped
        // on the win panel has said what it won. Nothing of it is kept, so a long run stays the same size.
        game = session.GetGame();
        const bool won = game && game->IsWin();
        if (onLine)
            onLine("level " + std::to_string(number) + " (" + path + "): " + (won ? "win" : "not won") +
                   " in " + std::to_string(solution.moves.size()) + " swipes");
        // The last level of the run stays on its win panel; the others continue to the next.
        if (i + 1 < levels && !PressContinue(session, error)) return false;
    }
    return true;
}

}  // namespace Vantrel::Driver
