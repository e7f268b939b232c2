// The level code of the game as a small WebAssembly module for the level editor page: the level reader
// and writer, the solver, the reasons of an unsolvable level and (when built in) the grader. Nothing of
// the game, the engine or the browser is linked; the page runs it in a worker for the live verdict and
// on its own thread for opening and saving.
//
// Every call takes and returns JSON text; a returned text stays valid until the next call. A level
// crosses as a document:
//   {"name": "...", "file": "x.level", "preamble": ["line", ...], "notes": [{"row": 2, "text": "# ..."}],
//    "width": W, "height": H, "cells": [W*H codes, row by row from the far side]}
// with a cell code of 0 for a hole, 1-9 for a Base block with that many hit points, 11-19 for the
// start block with 1-9 hit points and 20 for a Hard block.
#include <emscripten.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "levels/LevelDocument.h"
#include "levels/LevelEquivalence.h"
#include "levels/LevelErrors.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"
#include "levels/LevelVerdict.h"

namespace {

using Json = nlohmann::json;
using namespace Vantrel::Levels;

constexpr int CODE_HARD = 20;
constexpr int CODE_START = 10;
constexpr size_t MAX_TEXT_BYTES = 1 << 20;

// The module's memory is the worker's, and it only grows: a search is given the cap less what the
// module already holds (everything below the break, less what malloc keeps free for reuse) and a
// margin for what the search keeps beside its counted states, so the worker's peak stays within it.
size_t SearchBytes(size_t cap = DEFAULT_MAX_SEARCH_BYTES) {
    const size_t held = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const size_t free = static_cast<size_t>(mallinfo().fordblks);
    const size_t taken = held - std::min(held, free) + (size_t{1} << 20) + cap / 1024;
    return cap > taken ? cap - taken : 0;
}

const char* Reply(const Json& j) {
    static std::string text;
    text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.c_str();
}

const char* Failure(const std::string& error) { return Reply({{"ok", false}, {"error", error}}); }

// Runs `read` with the level code's error lines caught: its value, or the reader's own line in `error`.
template <typename T, typename F>
std::optional<T> Captured(F read, std::string& error) {
    std::string first;
    SetLevelErrorSink([&first](std::string_view line) {
        if (first.empty()) first = line;
    });
    auto value = read();
    SetLevelErrorSink({});
    if (!value) error = first.empty() ? "the level cannot be read" : first;
    return value;
}

int CodeOf(const LevelSquare& square) {
    switch (square.kind) {
        case LevelSquareKind::Empty:
            return 0;
        case LevelSquareKind::Hard:
            return CODE_HARD;
        case LevelSquareKind::Base:
            return (square.isStart ? CODE_START : 0) + square.hp;
    }
    return 0;
}

std::optional<LevelSquare> SquareOf(int code) {
    LevelSquare square;
    if (code == 0) return square;
    if (code == CODE_HARD) {
        square.kind = LevelSquareKind::Hard;
        return square;
    }
    square.kind = LevelSquareKind::Base;
    square.isStart = code > CODE_START;
    square.hp = square.isStart ? code - CODE_START : code;
    if (square.hp < 1 || square.hp > 9) return std::nullopt;
    return square;
}

Json DocumentJson(const LevelDocument& document) {
    Json notes = Json::array();
    for (const auto& note : document.notes) notes.push_back({{"row", note.beforeRow}, {"text", note.text}});
    Json cells = Json::array();
    for (const auto& square : document.squares) cells.push_back(CodeOf(square));
    return {{"name", document.name},   {"preamble", document.preamble}, {"notes", notes},
            {"width", document.width}, {"height", document.height},     {"cells", cells}};
}

// The page's document, checked field by field: a wrong one is refused, never half read.
std::optional<LevelDocument> DocumentOf(const Json& j, std::string& error) {
    error = "not a level document";
    if (!j.is_object()) return std::nullopt;
    LevelDocument document;
    const Json& width = j.value("width", Json());
    const Json& height = j.value("height", Json());
    const Json& cells = j.value("cells", Json());
    if (!width.is_number_integer() || !height.is_number_integer() || !cells.is_array()) return std::nullopt;
    document.width = width.get<int>();
    document.height = height.get<int>();
    if (document.width < 0 || document.height < 0 || document.width > LevelGrid::MAX_SIDE ||
        document.height > LevelGrid::MAX_SIDE ||
        cells.size() != static_cast<size_t>(document.width) * static_cast<size_t>(document.height)) {
        error = "the field must be at most " + std::to_string(LevelGrid::MAX_SIDE) + " squares a side";
        return std::nullopt;
    }
    for (const auto& code : cells) {
        const auto square = code.is_number_integer() ? SquareOf(code.get<int>()) : std::nullopt;
        if (!square) return std::nullopt;
        document.squares.push_back(*square);
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) return std::nullopt;
        document.name = j["name"].get<std::string>();
    }
    if (j.contains("preamble")) {
        if (!j["preamble"].is_array()) return std::nullopt;
        for (const auto& line : j["preamble"]) {
            if (!line.is_string()) return std::nullopt;
            document.preamble.push_back(line.get<std::string>());
        }
    }
    if (j.contains("notes")) {
        if (!j["notes"].is_array()) return std::nullopt;
        for (const auto& note : j["notes"]) {
            if (!note.is_object() || !note.value("row", Json()).is_number_integer() ||
                !note.value("text", Json()).is_string())
                return std::nullopt;
            document.notes.push_back({note["row"].get<int>(), note["text"].get<std::string>()});
        }
    }
    error.clear();
    return document;
}

std::string FileNameOf(const Json& j) {
    if (j.is_object() && j.contains("file") && j["file"].is_string() && !j["file"].get<std::string>().empty())
        return j["file"].get<std::string>();
    return "level.level";
}

Json Square(const LevelGrid& grid, int cell) {
    const auto& c = grid.cells[static_cast<size_t>(cell)];
    return Json::array({c.col, c.row});
}

const char* StatusName(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return "solved";
        case SolveStatus::Unsolvable:
            return "unsolvable";
        case SolveStatus::GaveUp:
            return "gave-up";
    }
    return "unsolvable";
}

const char* ProblemName(LevelProblemKind kind) {
    switch (kind) {
        case LevelProblemKind::Stuck:
            return "stuck";
        case LevelProblemKind::OutOfReach:
            return "out-of-reach";
        case LevelProblemKind::TooFewPasses:
            return "too-few-passes";
        case LevelProblemKind::TooManyLeft:
            return "too-many-left";
    }
    return "";
}

const char* GradeStatusName(GradeStatus status) {
    switch (status) {
        case GradeStatus::Graded:
            return "graded";
        case GradeStatus::Unsolvable:
            return "unsolvable";
        case GradeStatus::GaveUp:
            return "gave-up";
    }
    return "gave-up";
}

// The document read through the reader, or the reply that says why not.
std::optional<LevelGrid> GridOf(const char* documentJson, std::string& text, Json& failure) {
    const Json j = Json::parse(documentJson ? documentJson : "", nullptr, false);
    std::string error;
    const auto document = DocumentOf(j, error);
    if (!document) {
        failure = {{"ok", false}, {"error", error}};
        return std::nullopt;
    }
    text = WriteLevelDocument(*document);
    auto grid = Captured<LevelGrid>([&] { return ParseLevelText(text, FileNameOf(j)); }, error);
    if (!grid) failure = {{"ok", false}, {"text", text}, {"error", error}};
    return grid;
}

// The field as it stands in `state`: broken blocks gone, the rest with the hit points left and the
// character's block as the start, so the solver judges the rest of a game from there.
LevelGrid GridAt(const LevelGrid& grid, const FieldState& state) {
    LevelGrid rest = grid;
    rest.cells.clear();
    rest.startIndex = -1;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (state.hp[i] == 0) continue;
        LevelCell cell = grid.cells[i];
        if (cell.type == LevelCellType::Base) cell.hp = state.hp[i];
        cell.isStart = static_cast<int>(i) == state.position;
        if (cell.isStart) rest.startIndex = static_cast<int>(rest.cells.size());
        rest.cells.push_back(cell);
    }
    return rest;
}

const char* MoveName(SolverMove move) {
    switch (move) {
        case SolverMove::Left:
            return "L";
        case SolverMove::Right:
            return "R";
        case SolverMove::Top:
            return "U";
        case SolverMove::Bottom:
            return "D";
    }
    return "";
}

}  // namespace

extern "C" {

// What this build holds: {"grader": bool, "formula": the difficulty's formula}.
EMSCRIPTEN_KEEPALIVE const char* levels_info() {
    return Reply({{"grader", true}, {"formula", DIFFICULTY_FORMULA}});
}

// Reads `.level` text: {"ok": true, "doc": DOCUMENT} or {"ok": false, "error": the reader's line}.
EMSCRIPTEN_KEEPALIVE const char* levels_open(const char* text, const char* fileName) {
    const std::string_view body(text ? text : "");
    if (body.size() > MAX_TEXT_BYTES)
        return Failure("the text is larger than " + std::to_string(MAX_TEXT_BYTES) + " bytes");
    std::string error;
    const auto document = Captured<LevelDocument>(
        [&] { return ReadLevelDocument(body, fileName && *fileName ? fileName : "pasted.level"); }, error);
    if (!document) return Failure(error);
    return Reply({{"ok", true}, {"doc", DocumentJson(*document)}});
}

// Writes a document as `.level` text: {"ok": true, "text": "..."}.
EMSCRIPTEN_KEEPALIVE const char* levels_write(const char* documentJson) {
    const Json j = Json::parse(documentJson ? documentJson : "", nullptr, false);
    std::string error;
    const auto document = DocumentOf(j, error);
    if (!document) return Failure(error);
    return Reply({{"ok", true}, {"text", WriteLevelDocument(*document)}});
}

// The verdict on a document: its text, then what the reader says of it, and for a readable level the
// solver's answer, the solution step by step, or the reasons it cannot be won.
EMSCRIPTEN_KEEPALIVE const char* levels_verdict(const char* documentJson, int maxStates) {
    const auto started = std::chrono::steady_clock::now();
    std::string text;
    Json failure;
    const auto grid = GridOf(documentJson, text, failure);
    if (!grid) return Reply(failure);

    VerdictOptions options;
    if (maxStates > 0) options.maxStates = static_cast<size_t>(maxStates);
    options.maxBytes = SearchBytes();
    const LevelVerdict verdict = JudgeLevel(*grid, options);
    Json out = {{"ok", true},
                {"text", text},
                {"status", StatusName(verdict.solve.status)},
                {"states", verdict.solve.statesExplored},
                {"blocks", grid->BaseBlockCount()}};
    out["fewest"] =
        verdict.solve.status == SolveStatus::Solved ? Json(verdict.solve.moves.size()) : Json(nullptr);
    out["moves"] = MovesToString(verdict.solve.moves);
    Json steps = Json::array();
    for (const auto& step : verdict.steps) {
        Json damaged = Json::array();
        for (int cell : step.damaged) damaged.push_back(Square(*grid, cell));
        steps.push_back({{"move", std::string(1, MoveToken(step.move))},
                         {"from", Square(*grid, step.from)},
                         {"to", Square(*grid, step.to)},
                         {"damaged", damaged},
                         {"alive", step.alive}});
    }
    out["steps"] = steps;
    Json reasons = Json::array();
    for (const auto& problem : verdict.diagnosis.problems) {
        Json cells = Json::array();
        for (int cell : problem.cells) cells.push_back(Square(*grid, cell));
        reasons.push_back({{"kind", ProblemName(problem.kind)},
                           {"cells", cells},
                           {"needed", problem.needed},
                           {"possible", problem.possible},
                           {"text", problem.text}});
    }
    out["reasons"] = reasons;
    out["explored"] = verdict.diagnosis.complete;
    out["ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return Reply(out);
}

// The grader's figures for a document, from a search of every state it can reach (slower than the
// verdict, so the page asks for it after): {"ok": true, "grade": {...}} with the keys `vantrel-levels
// grade --json` prints.
EMSCRIPTEN_KEEPALIVE const char* levels_grade(const char* documentJson, int maxStates) {
    const auto started = std::chrono::steady_clock::now();
    std::string text;
    Json failure;
    const auto grid = GridOf(documentJson, text, failure);
    if (!grid) return Reply(failure);
    GraderOptions options;
    if (maxStates > 0) options.maxStates = static_cast<size_t>(maxStates);
    options.maxBytes = SearchBytes();
    const LevelGrade grade = GradeLevel(*grid, options);
    Json g = {{"status", GradeStatusName(grade.status)},
              {"states", grade.states},
              {"mechanics", grade.mechanics.Names()}};
    if (grade.status == GradeStatus::Graded) {
        g["fewest_swipes"] = grade.fewestSwipes;
        g["solutions"] = grade.solutions;
        g["dead_end_ratio"] = grade.deadEndRatio;
        g["branching"] = grade.branching;
        g["difficulty"] = grade.difficulty;
        g["decision_steps"] = grade.decisionSteps;
        g["trap_steps"] = grade.trapSteps;
        g["forced_share"] = grade.forcedShare;
        g["choice_difficulty"] = grade.choiceDifficulty;
    }
    return Reply(
        {{"ok", true},
         {"grade", g},
         {"ms",
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()}});
}

// What each of the four swipes does from the document's start, the field as drawn (the page draws a
// position of a game as a document of its own: the blocks left, the character's block as the start):
// {"ok": true, "moves": [{"move": "L", "outcome": "falls" | "blocked" | "wins" | "dead-end" |
// "unknown", "to": [col, row], "won": bool, "fewest": swipes still needed or null}, ...]}. "wins"
// means a win can still be reached after it; "unknown" that the search passed `maxStates`.
EMSCRIPTEN_KEEPALIVE const char* levels_moves(const char* documentJson, int maxStates) {
    std::string text;
    Json failure;
    const auto grid = GridOf(documentJson, text, failure);
    if (!grid) return Reply(failure);
    const FieldModel model(*grid);
    Json moves = Json::array();
    for (SolverMove move : ALL_SOLVER_MOVES) {
        FieldState state = model.InitialState();
        const MoveResult result = model.ApplyMove(state, move);
        Json m = {{"move", MoveName(move)}, {"won", false}, {"fewest", nullptr}, {"to", nullptr}};
        if (result.outcome == MoveOutcome::Fall) {
            m["outcome"] = "falls";
        } else if (result.outcome == MoveOutcome::Blocked) {
            m["outcome"] = "blocked";
        } else if (model.IsWon(state)) {
            m["outcome"] = "wins";
            m["won"] = true;
            m["fewest"] = 0;
        } else {
            SolverOptions options;
            if (maxStates > 0) options.maxStates = static_cast<size_t>(maxStates);
            options.maxBytes = SearchBytes();
            const SolveResult rest = SolveLevel(GridAt(*grid, state), options);
            m["outcome"] = rest.status == SolveStatus::Solved       ? "wins"
                           : rest.status == SolveStatus::Unsolvable ? "dead-end"
                                                                    : "unknown";
            if (rest.status == SolveStatus::Solved) m["fewest"] = rest.moves.size();
        }
        if (result.destination >= 0) m["to"] = Square(*grid, result.destination);
        moves.push_back(m);
    }
    return Reply({{"ok", true}, {"moves", moves}});
}

// The signature of a document's whole state graph, which two levels share when they are the same
// puzzle: {"ok": true, "hash": "16 hex digits", "states": n, "moves": m}, or "too_big": true.
EMSCRIPTEN_KEEPALIVE const char* levels_signature(const char* documentJson, int maxStates) {
    std::string text;
    Json failure;
    const auto grid = GridOf(documentJson, text, failure);
    if (!grid) return Reply(failure);
    GraderOptions limits;
    if (maxStates > 0) limits.maxStates = static_cast<size_t>(maxStates);
    limits.maxBytes = SearchBytes();
    const auto graph = BuildStateGraph(*grid, limits);
    if (!graph) return Reply({{"ok", true}, {"too_big", true}});
    const PuzzleSignature signature = SignatureOf(*graph);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, signature.hash);
    return Reply({{"ok", true},
                  {"too_big", false},
                  {"hash", hash},
                  {"states", signature.states},
                  {"moves", signature.moves}});
}

// Whether a document is the same puzzle as the level in `levelText` (its state graph is the same),
// by an exact check: {"ok": true, "same": true | false | null}, null when either is too big to tell.
EMSCRIPTEN_KEEPALIVE const char* levels_same(const char* documentJson, const char* levelText, int maxStates) {
    std::string text;
    Json failure;
    const auto grid = GridOf(documentJson, text, failure);
    if (!grid) return Reply(failure);
    std::string error;
    const auto other = Captured<LevelGrid>(
        [&] { return ParseLevelText(levelText ? levelText : "", "shipped.level"); }, error);
    if (!other) return Failure(error);
    GraderOptions limits;
    if (maxStates > 0) limits.maxStates = static_cast<size_t>(maxStates);
    limits.maxBytes = SearchBytes();
    const Sameness same = SamePuzzle(*grid, *other, limits);
    return Reply(
        {{"ok", true}, {"same", same == Sameness::TooBig ? Json(nullptr) : Json(same == Sameness::Same)}});
}

}  // extern "C"
