/*
 * Keeps a short list of distinct scores in falling order and converts it to and from text. add
 * holds the order, the limit and the ban on repeats; parse checks each line, sorts what it read
 * and feeds it through add, so a loaded board obeys the same rules as one built score by score.
 */
#include "host/Leaderboard.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>

namespace dravolin::host {
namespace {

// Empty text is no number, which is how a lone "-" gets rejected in parseLine.
bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller must have checked that text starts with two digits; "07" gives 7.
int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

std::string shown(std::string_view line) {
    std::string out = "\"";
    // Bytes of 0x80 and above become '?' whether char is signed or not, so the result is plain
    // ASCII of at most 45 characters: 40, the dots and two quotes.
    for (char c : line.substr(0, 40)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (line.size() > 40) out += "...";
    return out + "\"";
}

std::optional<LeaderboardEntry> parseLine(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view scoreText = line.substr(0, space);
    const std::string_view dateText = line.substr(space + 1);
    // Only one minus is stripped, so "-5" passes while "--5" and "+5" fail the digit test.
    const std::string_view magnitude = !scoreText.empty() && scoreText[0] == '-' ? scoreText.substr(1) : scoreText;
    if (!digits(magnitude) || !isIsoDate(dateText)) return std::nullopt;
    LeaderboardEntry entry;
    const auto [end, error] = std::from_chars(scoreText.data(), scoreText.data() + scoreText.size(), entry.score);
    // Digits alone do not make an int: 99999999999 passes the digit test but is out of range here.
    if (error != std::errc{} || end != scoreText.data() + scoreText.size()) return std::nullopt;
    entry.date = std::string(dateText);
    return entry;
}

}  // namespace

bool isIsoDate(std::string_view text) {
    // The length is tested first so that the fixed positions exist. The day is not checked against
    // the month: 2024-02-31 passes.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!digits(text.substr(0, 4)) || !digits(text.substr(5, 2)) || !digits(text.substr(8, 2))) return false;
    const int month = twoDigits(text.substr(5, 2));
    const int day = twoDigits(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool Leaderboard::add(int score, std::string_view isoDate) {
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.score == score; });
    if (known) return false;
    // On a full board the last entry is the lowest. If it is 50, a 40 is refused, while a 60 goes
    // in and pushes the 50 out below.
    if (entries_.size() >= kCapacity && score <= entries_.back().score) return false;
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.score < score; });
    entries_.insert(at, LeaderboardEntry{score, std::string(isoDate)});
    if (entries_.size() > kCapacity) entries_.pop_back();
    return true;
}

std::string Leaderboard::toText() const {
    std::string text;
    for (const auto& entry : entries_) {
        text += std::to_string(entry.score);
        text += ' ';
        text += entry.date;
        text += '\n';
    }
    return text;
}

Leaderboard::Parsed Leaderboard::parse(std::string_view text) {
    Parsed parsed;
    std::vector<LeaderboardEntry> read;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline leaves the text empty, which ends the loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Blank lines are counted too, so the number matches what an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;  // blank
        auto entry = parseLine(line);
        if (!entry) {
            parsed.badLines.push_back(BadLine{lineNumber, "not \"SCORE YYYY-MM-DD\": " + shown(line)});
            continue;
        }
        read.push_back(std::move(*entry));
    }
    // Best first; for a repeated score the earliest date wins.
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
        // ISO dates sort by time when compared as text.
        return a.score != b.score ? a.score > b.score : a.date < b.date;
    });
    // add refuses a score it already has, so the order matters: of "50 2024-03-02" and "50
    // 2024-01-09" the January entry comes first and stays. Once ten scores are in, the lower ones
    // are refused.
    for (const auto& entry : read) parsed.board.add(entry.score, entry.date);
    return parsed;
}

std::string localIsoDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Ten characters and the terminator fit for a four-digit year.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace dravolin::host
