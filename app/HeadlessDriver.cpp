/*
 * Wraps one session and passes each call on to it or to the free functions that play and report on
 * a session. The driver keeps no run state of its own, so whatever is read back is the session's
 * current state.
 */
#include "app/HeadlessDriver.h"

#include "app/Report.h"
#include "app/ScriptRunner.h"
#include "game/Session.h"

namespace Vantrel::Driver {

// The values are positional and must follow the field order of SessionOptions. Script, autoplay,
// JSON, date and language choices are not passed on; the caller acts on those.
HeadlessDriver::HeadlessDriver(DriverOptions options)
    : _session(std::make_unique<Vantrel::Session>(SessionOptions{std::move(options.dataDir),
                                                                 std::move(options.levelFile),
                                                                 std::move(options.configure),
                                                                 std::move(options.collector),
                                                                 options.playerPresent,
                                                                 {}})) {}

// Defined here because the header only declares Session, and unique_ptr needs the complete type to
// delete it.
HeadlessDriver::~HeadlessDriver() = default;

bool HeadlessDriver::Start(std::string& error, bool waitForFirstLevel) {
    return _session->Start(error, waitForFirstLevel);
}
bool HeadlessDriver::RunScript(const std::string& script, std::string& error) {
    // The Driver:: prefix is needed: inside the class the bare name finds this method, not the
    // free function.
    return Driver::RunScript(*_session, script, error);
}
bool HeadlessDriver::Autoplay(int levels, const std::function<void(const std::string&)>& onLine,
                              std::string& error) {
    return Driver::Autoplay(*_session, levels, onLine, error);
}
Platform::Json HeadlessDriver::Report() const { return Driver::Report(*_session); }
std::string HeadlessDriver::Summary() const { return Driver::Summary(*_session); }
void HeadlessDriver::StepSeconds(float seconds) { _session->StepSeconds(seconds); }
void HeadlessDriver::Tap() { _session->Tap(); }
// Can be null; the report and the script runner both check for that.
Game* HeadlessDriver::GetGame() const { return _session->GetGame(); }
Platform::Engine& HeadlessDriver::GetEngine() const { return _session->GetEngine(); }
Platform::ScriptedInput& HeadlessDriver::Input() const { return _session->Input(); }
Platform::PreferenceStore& HeadlessDriver::Store() const { return _session->Store(); }
Platform::TrackerClient& HeadlessDriver::Analytics() const { return _session->Analytics(); }

}  // namespace Vantrel::Driver
