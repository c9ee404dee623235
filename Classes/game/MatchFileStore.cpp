/*
 * Stores the match in progress as one sealed text file and reads it back, setting aside what
 * cannot be used. load() sorts the file into no match, a valid match or a bad file; save() and
 * clear() both replace it through write(). The flag mayHoldMatch links them: it starts true and
 * lets clear() skip the disk once the file is known to hold no match.
 */
#include "game/MatchFileStore.h"

#include "DebugLog.h"
#include "SealedFile.h"
#include "SetAside.h"

namespace dravolin::game {

namespace {
// Written by clear() and compared byte for byte by load(), so the line break is part of the
// marker.
constexpr const char* kNoMatch = "none\n";
}  // namespace

// "/data" and "/data/" both give "/data/match.txt". An empty directory gives plain "match.txt",
// relative to the working directory.
MatchFileStore::MatchFileStore(const std::string& directory)
    : filePath(directory.empty() || directory.back() == '/' ? directory + kFileName : directory + "/" + kFileName) {}

std::optional<MatchState> MatchFileStore::load() {
    const store::SealedRead read = store::readSealedFile(filePath, kMagic, kMaxFileSize);
    if (read.status == store::SealedRead::Status::Missing) {
        mayHoldMatch = false;
        return std::nullopt;
    }
    if (read.status == store::SealedRead::Status::Invalid) {
        setAside("is damaged (" + read.problem + ")");
        return std::nullopt;
    }
    if (read.body == kNoMatch) {
        mayHoldMatch = false;
        return std::nullopt;
    }
    std::string why, historyWhy;
    std::optional<MatchState> state = parseMatch(read.body, &why, &historyWhy);
    // With no state the function falls through and returns the empty optional, after the file has
    // been set aside.
    if (!state) {
        setAside("holds no valid match (" + why + ")");
    } else if (!historyWhy.empty()) {
        // The match is whole and goes on; only its undo history is left out. The file stays
        // until the next save replaces it, with a copy of it aside.
        const store::SetAsideResult aside = store::setAsideDamagedFile(filePath, store::AsideMode::KeepInPlace);
        dravolinLog("match file '%s' has an undo history that is not valid (%s); the match goes on without it%s%s",
                    filePath.c_str(), historyWhy.c_str(), aside.keptAside ? ", a copy kept as " : "; ",
                    aside.keptAside ? aside.asidePath.c_str() : aside.problem.c_str());
    }
    return state;
}

bool MatchFileStore::save(const MatchState& state) {
    // Set before the write and kept even if it fails: an older match may still be in the file, and
    // a later clear() must not skip it.
    mayHoldMatch = true;
    return write(formatMatch(state), "match not saved");
}

bool MatchFileStore::clear() {
    if (!mayHoldMatch) return true;
    // After a failed write the flag stays true, so the next clear() tries again.
    if (!write(kNoMatch, "match not cleared")) return false;
    mayHoldMatch = false;
    return true;
}

void MatchFileStore::refuse(const std::string& why) { setAside("is refused (" + why + ")"); }

bool MatchFileStore::write(const std::string& body, const char* what) {
    const store::AtomicWriteResult result = store::writeSealedFile(filePath, kMagic, body);
    if (!result.saved) {
        dravolinLog("%s: '%s': %s", what, filePath.c_str(), result.problem.c_str());
        return false;
    }
    return true;
}

void MatchFileStore::setAside(const std::string& why) {
    const store::SetAsideResult aside = store::setAsideDamagedFile(filePath);
    if (aside.keptAside) {
        dravolinLog("match file '%s' %s; set aside as '%s'", filePath.c_str(), why.c_str(), aside.asidePath.c_str());
        // The file has been moved away, so nothing is left for clear() to erase. If the move
        // fails, the flag keeps its value and clear() can still overwrite the file.
        mayHoldMatch = false;
    } else {
        // It stays, and is offered (and refused) again at the next start.
        dravolinLog("match file '%s' %s; %s", filePath.c_str(), why.c_str(), aside.problem.c_str());
    }
}

}  // namespace dravolin::game
