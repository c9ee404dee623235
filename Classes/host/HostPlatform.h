// What the hosts of a game window (the desktop's LocalHost, the page's WebHost) need from the
// platform they run on.
//
// The game's application wiring implements this on the engine (dialogs drawn in the game
// window, the writable directory, quitting) and hands it to setHostPlatform(). The bridge
// itself knows nothing of the engine. Without a platform, host calls behave as in a
// headless run.
//
// The dialogs are modal for the game but not for the caller: each call returns at once, and
// an answer arrives later through its function (never, when the dialog goes away unanswered).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dravolin::host {

struct HostPlatform {
    virtual ~HostPlatform();

    // True when there is no window: host calls then only log their "host NAME [ARG]" line.
    virtual bool headless() const = 0;
    // The application's writable directory, as the engine reports it.
    virtual std::string writablePath() const = 0;
    // A notice with one button.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
    // A question with Yes and No; `answer` gets true for Yes.
    virtual void askYesNo(const std::string& title, const std::string& text, std::function<void(bool yes)> answer) = 0;
    // A table of rows (cells left to right) under a title, with one button; `emptyText`
    // stands in for a table without rows.
    virtual void showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                           const std::string& emptyText) = 0;
    // Ends the application at the engine's next opportunity.
    virtual void requestQuit() = 0;
    // Opens a URL or a local file with the system's default application (openWithSystem()
    // is a ready implementation); false when it could not be started.
    virtual bool openExternal(const std::string& urlOrPath) = 0;
};

}  // namespace dravolin::host
