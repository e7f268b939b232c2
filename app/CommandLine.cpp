/*
 * Turns the argument list into DriverOptions and carries out one headless run from them.
 * ParseArguments checks each value as it reads it and the combinations of flags at the end.
 * RunCommandLine then settles the language and the daily level's file before it builds the driver,
 * because the driver takes its options at construction. Start has to succeed before Autoplay or
 * RunScript is called. The exit code is 2 for bad arguments or a failed start, 1 when the daily
 * level cannot be made or the run fails, and 0 otherwise.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <ostream>

#include "game/DailyKeeper.h"
#include "game/LanguageChoice.h"
#include "levels/LevelDaily.h"
#include "platform/locale/Languages.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"

namespace Vantrel::Driver {

std::string UsageLine() {
    return "usage: vantrel [--headless [--data-dir DIR] [--level FILE] [--script \"TOKENS\"] [--json] "
           "[--autoplay N] [--daily YYYY-MM-DD]] [--collector URL] [--language CODE]";
}

std::optional<DriverOptions> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    DriverOptions o;
    // Takes the next argument as it stands, even one that begins with dashes. The index is passed
    // by reference, so the loop resumes after the value.
    auto needValue = [&](size_t& i, std::string& into) {
        if (i + 1 >= args.size()) {
            error = "flag '" + args[i] + "' needs a value";
            return false;
        }
        into = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--data-dir") {
            if (!needValue(i, o.dataDir)) return std::nullopt;
            // The comma operator sets the message first and then returns the empty optional.
            if (o.dataDir.empty()) return error = "flag '--data-dir' needs a directory", std::nullopt;
        } else if (a == "--level") {
            if (!needValue(i, o.levelFile)) return std::nullopt;
            if (o.levelFile.empty()) return error = "flag '--level' needs a file", std::nullopt;
        } else if (a == "--daily") {
            if (!needValue(i, o.daily)) return std::nullopt;
            if (!Levels::ParseDate(o.daily))
                return error = "flag '--daily' needs a date YYYY-MM-DD, not '" + o.daily + "'", std::nullopt;
        } else if (a == "--script") {
            if (!needValue(i, o.script)) return std::nullopt;
            // Kept apart from the text, so an empty script still counts as given in the checks
            // below.
            o.hasScript = true;
        } else if (a == "--language") {
            if (!needValue(i, o.language)) return std::nullopt;
            if (!Platform::FindLanguage(o.language))
                return error = "unknown language '" + o.language +
                               "' (one of: " + std::string(Platform::LanguageCodes()) + ")",
                       std::nullopt;
        } else if (a == "--collector") {
            if (!needValue(i, o.collector)) return std::nullopt;
            if (o.collector.empty()) return error = "flag '--collector' needs an address", std::nullopt;
        } else if (a == "--autoplay") {
            std::string n;
            if (!needValue(i, n)) return std::nullopt;
            int value = -1;
            auto r = std::from_chars(n.data(), n.data() + n.size(), value);
            // The whole text must be a number that fits an int: "12" passes, while "3x" stops
            // early at the x. Negatives are refused, so -1 keeps meaning that autoplay was not
            // asked for; 0 is accepted and plays no level.
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || value < 0)
                return error = "flag '--autoplay' needs a number of levels, not '" + n + "'", std::nullopt;
            o.autoplay = value;
        } else {
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
    }
    // Combinations are checked after the loop, so the order of the flags does not matter.
    if (!o.headless &&
        (o.hasScript || o.json || !o.levelFile.empty() || !o.dataDir.empty() || o.autoplay >= 0)) {
        error = "these flags need --headless";
        return std::nullopt;
    }
    // Here levelFile holds only what --level gave; RunCommandLine fills it from the date later. A
    // script may go with --daily.
    if (!o.daily.empty() && (!o.levelFile.empty() || o.autoplay >= 0)) {
        error = "--daily plays the day's level; it takes no --level or --autoplay";
        return std::nullopt;
    }
    if (o.autoplay >= 0 && (o.hasScript || !o.levelFile.empty())) {
        error = "--autoplay plays the catalogue; it takes no --script or --level";
        return std::nullopt;
    }
    return o;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    auto options = ParseArguments(args, error);
    if (!options) {
        err << "error: " << error << "\n" << UsageLine() << "\n";
        return 2;
    }
    Vantrel::LanguageChoice::Force(options->language);
    if (!options->headless) {
        out << "The window build is not there yet: playing one level headless instead." << std::endl;
        options->headless = true;
        // Overwrites only the default -1, since ParseArguments refuses --autoplay without
        // --headless.
        options->autoplay = 1;
    }
    if (options->json) Platform::Log::SetQuiet(true);
    if (!options->daily.empty()) {
        // The date can be dereferenced unchecked because ParseArguments has already parsed it.
        // From here on the daily level is an ordinary level file to the driver.
        options->levelFile = DailyKeeper::WriteLevelFile(*Levels::ParseDate(options->daily));
        if (options->levelFile.empty()) {
            err << "error: no level could be made for " << options->daily << "\n";
            return 1;
        }
    }
    // The driver gets a copy, so the options stay readable below, but changing them after this
    // point no longer affects the session.
    HeadlessDriver driver(*options);
    if (!driver.Start(error)) {
        if (!error.empty()) err << "error: " << error << "\n";
        return 2;
    }
    if (options->autoplay >= 0) {
        const bool ok = driver.Autoplay(
            options->autoplay, [&out](const std::string& line) { out << line << std::endl; }, error);
        if (!ok) {
            err << "error: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // With no --script the text is empty: RunScript still taps, waits for the level to settle and
    // runs its closing seconds.
    if (!driver.RunScript(options->script, error)) {
        err << "error: " << error << "\n";
        // A failed script still reports the state it stopped in, with the error kept apart on the
        // other stream.
        if (options->json) out << driver.Report().dump() << "\n";
        return 1;
    }
    if (options->json)
        out << driver.Report().dump() << "\n";
    else
        out << driver.Summary() << "\n";
    return 0;
}

}  // namespace Vantrel::Driver
