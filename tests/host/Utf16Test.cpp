/*
 * Runs utf8ToUtf16 over a table of well-formed and ill-formed byte strings and compares the UTF-16
 * text, naming the row that fails.
 */
#include "host/Utf16.h"

#include <gtest/gtest.h>

namespace {

using dravolin::host::utf8ToUtf16;

struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Each maximal ill-formed subsequence becomes one U+FFFD and the next byte starts afresh.
TEST(Utf8ToUtf16, ConvertsWellFormedTextAndReplacesIllFormedSequences) {
    // E0 80 AF gives three replacements, since 80 may not follow E0 and each byte then fails
    // alone. F0 9F 98 is a valid start cut short, so it gives one. In E6 E6 97 A5 the first E6 is
    // replaced and the second still decodes. The boundaries row holds the first and last code
    // points around each change of length.
    const Case cases[] = {
        Case{"empty", "", u""},
        Case{"ascii", "/tmp/Dravolin_Score.jpg", u"/tmp/Dravolin_Score.jpg"},
        Case{"mixed", "/tmp/é/日本/😀/Dravolin_Score.jpg", u"/tmp/é/日本/😀/Dravolin_Score.jpg"},
        Case{"boundaries", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
             u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        Case{"loneContinuation", "a\x80z", u"a\uFFFDz"},
        Case{"overlongTwoByte", "\xC0\x80", u"\uFFFD\uFFFD"},
        Case{"overlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Case{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Case{"aboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Case{"invalidLeads", "\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
        Case{"truncatedAtEnd", "x\xF0\x9F\x98", u"x\uFFFD"},
        Case{"truncatedBeforeAscii", "\xE6\x97/a", u"\uFFFD/a"},
        Case{"truncatedBeforeLead", "\xE6\xE6\x97\xA5", u"\uFFFD\u65E5"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

}  // namespace
