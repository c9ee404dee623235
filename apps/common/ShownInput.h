// ShownInput.h: outside input (a script's word, a protocol line, a command-line argument,
// a path) made fit to show in a message on a terminal.
//
// - Control bytes (0x00-0x1f, 0x7f), the C1 controls (U+0080-U+009F, which terminals also
//   obey) and bytes that are no part of well-formed UTF-8 are written as \xNN; a backslash
//   is doubled, so the escapes cannot be forged. Well-formed UTF-8 text stays as it is.
// - At most `limit` characters of the input are shown (kShownInputCharacters for a word,
//   kShownPathCharacters for a path); a longer input ends in "... (N bytes)" with its whole
//   length. A character is never cut in the middle.
//
//   error = "unknown command \"" + dravolin::app::shownInput(word) + "\"";
//   error = dravolin::app::shownInput(path, dravolin::app::kShownPathCharacters) + ": no such file";
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravolin::app {

inline constexpr std::size_t kShownInputCharacters = 40;
inline constexpr std::size_t kShownPathCharacters = 256;

namespace detail {

// The length of the well-formed UTF-8 sequence at text[at] of two to four bytes (no
// overlong form, no surrogate, nothing above U+10FFFF), or 0.
inline std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    if (lead == 0xC2 && byte(1) <= 0x9F) return 0;  // a C1 control
    return length;
}

}  // namespace detail

inline std::string shownInput(std::string_view text, std::size_t limit = kShownInputCharacters) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t at = 0, characters = 0;
    while (at < text.size() && characters < limit) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        ++characters;
        if (c >= 0x20 && c < 0x7f) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++at;
        } else if (const std::size_t length = c >= 0x80 ? detail::utf8SequenceAt(text, at) : 0; length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
            ++at;
        }
    }
    if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace dravolin::app
