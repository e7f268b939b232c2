// Stars against the par: knows each level's par as it loads (shipped levels from levels/pars.json,
// which the build writes with the level solver; any other level from a bounded search at load), turns
// a win into stars, keeps the best per level file under the "stars" preference key, shows them on the
// win card and gives a hint for every three-star clear. Placed on the game object; it owns the par of
// the level on the field and the stars of its win.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {
class FieldMover;
}

namespace Vantrel {

class Game;

class StarsKeeper : public Platform::Component {
public:
    // Beyond this many states a level's par is not searched for at load: it gets no stars.
    static constexpr size_t LOAD_MAX_STATES = 250'000;
    static constexpr const char* PARS_FILE = "levels/pars.json";

    enum class ParSource { None, Catalogue, Search, TooBig };

    int Par() const { return _par; }
    ParSource Source() const { return _source; }
    // The stars of the win on the field (0 before a win, or when the par is unknown). The first call
    // after a win counts it: the best is stored and a three-star clear earns a hint.
    int SettleWin();
    int Stars() const { return _settled ? _stars : 0; }
    // The level file's name as the stars record and analytics know it.
    std::string LevelFile() const;

    // The shipped levels' pars (read once); empty when the build wrote none.
    static const std::map<std::string, int>& ShippedPars();

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void OnLevelLoaded();
    void OnLevelCleared();

    Platform::Ref<Game> _game;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    bool _subscribed = false;
    int _par = -1;
    ParSource _source = ParSource::None;
    bool _settled = false;
    int _stars = 0;
    int _bestBefore = 0;
};

}  // namespace Vantrel
