/*
 * Decodes UTF-8 one sequence at a time and appends UTF-16 code units. The lead byte sets how many
 * continuation bytes must follow and which range the first may have. A sequence that holds goes
 * through appendCodePoint, and a broken one leaves a single kReplacement. Every pass of the loop
 * consumes at least the lead byte, so it ends on any input.
 */
#include "host/Utf16.h"

namespace dravolin::host {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The pair carries 20 bits, ten in each half: U+1F600 leaves 0xF600 here and becomes
        // 0xD83D 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes: four bytes give
    // two units, one bad byte gives one.
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The range allowed for the first continuation byte excludes overlong forms,
        // UTF-16 surrogates (ED A0..BF) and code points above U+10FFFF.
        int continuations = 0;
        char32_t cp = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        ++i;
        bool complete = true;
        for (int k = 0; k < continuations; ++k) {
            if (i >= n) {
                complete = false;
                break;
            }
            const auto next = static_cast<unsigned char>(utf8[i]);
            if (next < low || next > high) {
                complete = false;  // the offending byte starts the next sequence
                break;
            }
            // Only the first continuation byte has a narrowed range; the later ones may be
            // anything from 0x80 to 0xBF.
            low = 0x80;
            high = 0xBF;
            cp = (cp << 6) | (next & 0x3F);
            ++i;
        }
        if (complete) {
            appendCodePoint(out, cp);
        } else {
            out.push_back(kReplacement);
        }
    }
    return out;
}

}  // namespace dravolin::host
