/*
 * Adapts a key-value file to the settings interface: getters fall back to the caller's default
 * when the file yields no value, and setters change the file object, which flush then saves if it
 * is dirty.
 */
#include "FileSettingsStore.h"

#include "DebugLog.h"

namespace {
std::string settingsPath(const std::string& directory) {
    if (directory.empty()) return FileSettingsStore::kFileName;
    if (directory.back() == '/') return directory + FileSettingsStore::kFileName;
    return directory + "/" + FileSettingsStore::kFileName;
}
}  // namespace

// The line goes through "%s" so that a percent sign in it is not read as a format.
FileSettingsStore::FileSettingsStore(const std::string& directory)
    : file(settingsPath(directory), [](const std::string& line) { dravolinLog("%s", line.c_str()); }) {}

int FileSettingsStore::getIntegerForKey(const char* key, int defaultValue) {
    return file.getInt(key).value_or(defaultValue);
}

bool FileSettingsStore::getBoolForKey(const char* key, bool defaultValue) {
    return file.getBool(key).value_or(defaultValue);
}

void FileSettingsStore::setIntegerForKey(const char* key, int value) { file.setInt(key, value); }

void FileSettingsStore::setBoolForKey(const char* key, bool value) { file.setBool(key, value); }

bool FileSettingsStore::flush() { return !file.isDirty() || file.save(); }
