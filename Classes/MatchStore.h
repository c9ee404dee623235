// MatchStore.h — where the match in progress is kept between runs.
//
// The game saves the match after each settled turn (save), clears it when the match ends or
// is left (clear), and at start takes what was saved (load). A saved match the game cannot
// use (a level that is not unlocked) is refused: it is set aside like a damaged one, so it
// is offered no more. save and clear report whether the change is durable.
// MemoryMatchStore keeps the match in memory (the default store and the tests' store); the
// game's file store is game/MatchFileStore.h.
#pragma once

#include <optional>
#include <string>

#include "MatchState.h"

struct MatchStore {
    virtual ~MatchStore() = default;
    // The saved match; none when nothing is saved or what was there cannot be read.
    virtual std::optional<MatchState> load() = 0;
    virtual bool save(const MatchState& state) = 0;
    virtual bool clear() = 0;
    // Sets the saved match aside, saying why in the log.
    virtual void refuse(const std::string& why) = 0;
};

// Keeps nothing: no match to load, saves not durable (a run that saves nothing).
class NoMatchStore final : public MatchStore {
public:
    std::optional<MatchState> load() override { return std::nullopt; }
    bool save(const MatchState&) override { return false; }
    bool clear() override { return true; }
    void refuse(const std::string&) override {}
};

class MemoryMatchStore final : public MatchStore {
public:
    std::optional<MatchState> load() override { return saved; }
    bool save(const MatchState& state) override {
        saved = state;
        ++saves;
        return true;
    }
    bool clear() override {
        saved.reset();
        return true;
    }
    void refuse(const std::string& why) override {
        refused = why;
        saved.reset();
    }

    std::optional<MatchState> saved;
    std::string refused;
    int saves = 0;
};
