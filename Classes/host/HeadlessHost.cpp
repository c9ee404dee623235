/*
 * Turns each host service into one debug log line. The eight methods pass their name, and a path
 * or score as text, to logHostCall, which escapes control characters before it writes.
 */
#include "host/HeadlessHost.h"

#include <cstdio>
#include <string>

#include "DebugLog.h"
#include "host/HostPlatform.h"

namespace dravolin::host {

HostServices::~HostServices() = default;
HostPlatform::~HostPlatform() = default;

void logHostCall(const char* name) { dravolinLog("host %s", name); }

void logHostCall(const char* name, std::string_view argument) {
    std::string printable;
    printable.reserve(argument.size());
    for (const char c : argument) {
        // Plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass
        // the < 0x20 test; as unsigned it is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Backslash, x, two hex digits and the terminator: a newline becomes \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    dravolinLog("host %s %s", name, printable.c_str());
}

void HeadlessHost::showAd() { logHostCall("showAd"); }
void HeadlessHost::hideAd() { logHostCall("hideAd"); }
void HeadlessHost::showFullAd() { logHostCall("showFullAd"); }
void HeadlessHost::showShareImagePath(std::string_view path) { logHostCall("showShareImagePath", path); }
void HeadlessHost::submitScore(int score) { logHostCall("submitScore", std::to_string(score)); }
void HeadlessHost::showLeaderBoard() { logHostCall("showLeaderBoard"); }
void HeadlessHost::confirmQuitApp() { logHostCall("confirmQuitApp"); }
void HeadlessHost::openRatePage() { logHostCall("openRatePage"); }

}  // namespace dravolin::host
