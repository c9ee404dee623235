// FileSettingsStore.h — SettingsStore on a crash-safe file (store/KeyValueFile.h).
//
// The game's settings live in "settings.dat" inside the writable directory given to the
// constructor. Diagnostics (an unreadable or damaged file, a failed save) go to
// dravolinLog. flush() saves only when something changed since the last load or save.
#pragma once

#include <string>

#include "KeyValueFile.h"
#include "SettingsStore.h"

class FileSettingsStore final : public SettingsStore {
public:
    static constexpr const char* kFileName = "settings.dat";

    // `directory` is the writable directory (with or without a trailing '/').
    explicit FileSettingsStore(const std::string& directory);

    int getIntegerForKey(const char* key, int defaultValue) override;
    bool getBoolForKey(const char* key, bool defaultValue) override;
    void setIntegerForKey(const char* key, int value) override;
    void setBoolForKey(const char* key, bool value) override;
    bool flush() override;

    const std::string& path() const { return file.path(); }

private:
    dravolin::store::KeyValueFile file;
};
