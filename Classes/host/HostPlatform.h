// What the desktop host needs from the platform it runs on.
//
// The game's application wiring implements this on the engine (native dialogs, the
// writable directory, quitting) and hands it to setHostPlatform(). The bridge itself knows
// nothing of the engine. Without a platform, host calls behave as in a headless run.
#pragma once

#include <string>

namespace dravolin::host {

struct HostPlatform {
  virtual ~HostPlatform();

  // True when there is no window: host calls then only log their "host NAME [ARG]" line.
  virtual bool headless() const = 0;
  // The application's writable directory, as the engine reports it.
  virtual std::string writablePath() const = 0;
  // A native message box with one button; returns when it is closed.
  virtual void showMessage(const std::string& title, const std::string& text) = 0;
  // A native Yes/No box; true for Yes.
  virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
  // Ends the application at the engine's next opportunity.
  virtual void requestQuit() = 0;
  // Opens a URL or a local file with the system's default application (openWithSystem()
  // is a ready implementation); false when it could not be started.
  virtual bool openExternal(const std::string& urlOrPath) = 0;
};

}  // namespace dravolin::host
