/*
 * Holds settings in two maps, one per value type, and acts out the results a flush can have
 * without touching a disk.
 */
#include "SettingsStore.h"

int MemorySettingsStore::getIntegerForKey(const char* key, int defaultValue) {
    const auto it = integers.find(key);
    return it == integers.end() ? defaultValue : it->second;
}

bool MemorySettingsStore::getBoolForKey(const char* key, bool defaultValue) {
    const auto it = booleans.find(key);
    return it == booleans.end() ? defaultValue : it->second;
}

void MemorySettingsStore::setIntegerForKey(const char* key, int value) {
    // A key lives in one map at a time, so its value under the other type has to go first.
    booleans.erase(key);
    integers[key] = value;
    ++writes;
}

void MemorySettingsStore::setBoolForKey(const char* key, bool value) {
    integers.erase(key);
    booleans[key] = value;
    ++writes;
}

bool MemorySettingsStore::flush() {
    ++flushes;
    if (state == StoredState::Unreadable || state == StoredState::ReadOnly) {
        flushProblem = storedWhy;
        return false;
    }
    flushProblem = failure;
    // The first flush that works mends a Damaged record; Unreadable and ReadOnly returned above.
    if (failure.empty() && state == StoredState::Damaged) state = StoredState::Clean;
    return failure.empty();
}

bool MemorySettingsStore::hasKey(const std::string& key) const {
    return integers.count(key) != 0 || booleans.count(key) != 0;
}
