// SettingsStore.h — the small key-value interface behind the persisted progress.
//
// Integers and booleans by string key. Setters change the store's contents in memory;
// flush() makes them durable (for a file-backed store: one atomic save) and reports
// whether that worked; lastFlushProblem() says why it did not, in words for the player.
// Reads of an absent key give the caller's default.
// storedState() tells how the stored record was found when the store opened it: read whole
// (or absent), Damaged (its good entries were read; the next flush mends the file and
// keptAside() names where the damaged copy went), Unreadable (nothing could be read, and
// the store never saves over it), or ReadOnly (it read, but this run cannot save at all:
// a read-only or unlockable data directory). storedProblem() says why, in words.
// MemorySettingsStore keeps everything in memory (the default store and the tests' store);
// failFlushes() makes its flushes fail and setStoredState() plays a stored record's state,
// for tests of what the game does then.
#pragma once

#include <map>
#include <string>

struct SettingsStore {
    virtual ~SettingsStore() = default;
    virtual int getIntegerForKey(const char* key, int defaultValue) = 0;
    virtual bool getBoolForKey(const char* key, bool defaultValue) = 0;
    virtual void setIntegerForKey(const char* key, int value) = 0;
    virtual void setBoolForKey(const char* key, bool value) = 0;
    // Makes every change durable; false when that failed (the previous record then stays).
    [[nodiscard]] virtual bool flush() = 0;
    // Why the last flush failed; empty when it worked.
    virtual std::string lastFlushProblem() const = 0;

    enum class StoredState { Clean, Damaged, Unreadable, ReadOnly };
    virtual StoredState storedState() { return StoredState::Clean; }
    virtual std::string storedProblem() { return {}; }
    virtual std::string keptAside() { return {}; }
};

class MemorySettingsStore final : public SettingsStore {
public:
    int getIntegerForKey(const char* key, int defaultValue) override;
    bool getBoolForKey(const char* key, bool defaultValue) override;
    void setIntegerForKey(const char* key, int value) override;
    void setBoolForKey(const char* key, bool value) override;
    [[nodiscard]] bool flush() override;
    std::string lastFlushProblem() const override { return flushProblem; }

    StoredState storedState() override { return state; }
    std::string storedProblem() override { return storedWhy; }
    std::string keptAside() override { return flushes > 0 && failure.empty() ? aside : std::string(); }

    // From now on every flush fails with `problem` (empty: flushes work again).
    void failFlushes(std::string problem) { failure = std::move(problem); }
    // The store was found in `newState` for `why`; a Damaged one is kept as `asidePath` by the
    // first flush that works.
    void setStoredState(StoredState newState, std::string why, std::string asidePath = {}) {
        state = newState;
        storedWhy = std::move(why);
        aside = std::move(asidePath);
    }
    bool hasKey(const std::string& key) const;
    int flushCount() const { return flushes; }
    int writeCount() const { return writes; }  // setter calls since creation

private:
    std::map<std::string, int> integers;
    std::map<std::string, bool> booleans;
    int flushes = 0;
    int writes = 0;
    std::string failure;
    std::string flushProblem;
    StoredState state = StoredState::Clean;
    std::string storedWhy;
    std::string aside;
};
