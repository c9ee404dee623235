// MatchFileStore.h — the match in progress in "match.txt" in the writable directory.
//
// The file is a sealed text (store/SealedFile.h: magic "dravolin-match 1", a checksum over
// every byte) holding either the match's text form (MatchState.h) or the single line "none"
// when no match is in progress. Every save and clear replaces it crash-safe, the same way
// as the settings; clear writes "none" rather than deleting, so a page's storage, which
// hears of each saved file (store::setSavedFileHook), learns of the clear as well.
//
// load: a missing file or "none" is no match, silently. A file that cannot be read, is cut,
// changed, of another format or holds no valid match is set aside (store/SetAside.h:
// "match.txt.bad-<UTC time>", never overwriting a copy) with one log line, and gives no
// match. refuse() sets a readable match aside the same way. A valid match whose undo history
// is not (MatchState.h) is loaded without its history, with one log line; the file stays
// where it is, a copy of it kept aside (AsideMode::KeepInPlace), until the next save.
// A failed save or clear leaves the last file and writes one log line.
//
//   GameManager::setMatchStore(std::make_shared<MatchFileStore>(writablePath));
#pragma once

#include <cstddef>
#include <string>

#include "MatchStore.h"

namespace dravolin::game {

class MatchFileStore final : public MatchStore {
public:
    static constexpr const char* kFileName = "match.txt";
    static constexpr const char* kMagic = "dravolin-match 1";
    // The largest file read: a level-4 match is under 1 KiB, each undo step (at most
    // MatchState::kMaxUndoSteps) a line of about 400 bytes.
    static constexpr std::size_t kMaxFileSize = 512 * 1024;

    // `directory`: the writable directory (a trailing '/' is optional).
    explicit MatchFileStore(const std::string& directory);

    std::optional<MatchState> load() override;
    bool save(const MatchState& state) override;
    bool clear() override;
    void refuse(const std::string& why) override;

    const std::string& path() const { return filePath; }

private:
    bool write(const std::string& body, const char* what);
    void setAside(const std::string& why);

    std::string filePath;
    bool mayHoldMatch = true;  // false once the file is known to hold no match
};

}  // namespace dravolin::game
