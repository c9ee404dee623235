// UTF-8 to UTF-16 conversion for handing text to Java.
//
// JNI's NewStringUTF expects "modified UTF-8", which differs from standard UTF-8 for
// characters outside the Basic Multilingual Plane and for U+0000; paths from the game are
// standard UTF-8, so they are converted here and passed with NewString instead.
// Ill-formed input never fails: every maximal ill-formed subsequence becomes one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace dravolin::host {

std::u16string utf8ToUtf16(std::string_view utf8);

}  // namespace dravolin::host
