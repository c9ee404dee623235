// Host services of a headless run: every call writes one line "host NAME" or
// "host NAME ARG" to the debug log and does nothing else.
#pragma once

#include "host/HostServices.h"

namespace dravolin::host {

class HeadlessHost final : public HostServices {
public:
    void showAd() override;
    void hideAd() override;
    void showFullAd() override;
    void showShareImagePath(std::string_view path) override;
    void submitScore(int score) override;
    void showLeaderBoard() override;
    void confirmQuitApp() override;
    void openRatePage() override;
};

// Writes "host NAME" (no argument) or "host NAME ARG"; control characters in the argument
// are written as \xNN so that the entry stays on one line.
void logHostCall(const char* name);
void logHostCall(const char* name, std::string_view argument);

}  // namespace dravolin::host
