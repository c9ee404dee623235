#include "ProgressMerge.h"

#include <algorithm>
#include <variant>

#include "KeyValueFile.h"
#include "host/Leaderboard.h"
#include "host/LocalHost.h"

namespace dravolin {

namespace {

using store::KeyValueFile;

// How each progress key combines; keys not listed take `mine`'s value.
enum class Rule { Maximum, ClearedOnce };
struct KeyRule {
    const char* key;
    Rule rule;
};
constexpr KeyRule kRules[] = {
    {"bestlevel", Rule::Maximum},
    {"bestscore", Rule::Maximum},
    {"runatfirsttime", Rule::ClearedOnce},
};

}  // namespace

std::string mergeSettingsRecord(std::string_view stored, std::string_view mine) {
    auto mineParsed = KeyValueFile::parseText(mine);
    auto* ours = std::get_if<KeyValueFile::Entries>(&mineParsed);
    if (ours == nullptr) return std::string(mine);
    const auto storedParsed = KeyValueFile::parseText(stored);
    const auto* theirs = std::get_if<KeyValueFile::Entries>(&storedParsed);
    if (theirs == nullptr) return std::string(mine);

    KeyValueFile::Entries merged = *theirs;
    for (const auto& [key, value] : *ours) merged.insert_or_assign(key, value);
    for (const auto& [key, rule] : kRules) {
        const auto a = theirs->find(key);
        const auto b = ours->find(key);
        if (a == theirs->end() || b == ours->end() || a->second.index() != b->second.index()) continue;
        if (rule == Rule::Maximum && std::holds_alternative<int>(a->second)) {
            merged[key] = std::max(std::get<int>(a->second), std::get<int>(b->second));
        } else if (rule == Rule::ClearedOnce && std::holds_alternative<bool>(a->second)) {
            merged[key] = std::get<bool>(a->second) && std::get<bool>(b->second);
        }
    }
    return KeyValueFile::serializeEntries(merged);
}

std::string mergeLeaderboardText(std::string_view stored, std::string_view mine) {
    // Parsing both at once sorts them best first, keeps each score once with its earliest
    // date and cuts to the ten best; lines that are no entry are dropped, as a load drops them.
    std::string both(stored);
    if (!both.empty() && both.back() != '\n') both.push_back('\n');
    both.append(mine);
    return host::Leaderboard::parse(both).board.toText();
}

std::string mergeProgressFile(std::string_view fileName, std::string_view stored, std::string_view mine) {
    if (fileName == kSettingsFileName) return mergeSettingsRecord(stored, mine);
    if (fileName == host::kLeaderboardFileName) return mergeLeaderboardText(stored, mine);
    return std::string(mine);
}

}  // namespace dravolin
