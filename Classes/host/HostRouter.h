// Which host serves the game's host calls.
//
//   a Java VM is attached (attachJavaVM)        -> the Java host, through JNI
//   else a platform is set and not headless     -> the desktop host on that platform
//   else                                        -> the headless host (one log line per call)
//
// All of this runs on the engine's main thread.
#pragma once

#include "host/HostServices.h"

namespace dravolin::host {

struct HostPlatform;
class DesktopHost;

HostServices& activeHost();

// Sets the platform of the desktop host (not owned; it must stay alive while set);
// null returns to headless behaviour.
void setHostPlatform(HostPlatform* platform);

// The desktop host on the current platform (for its settings), or null without one.
DesktopHost* desktopHost();

}  // namespace dravolin::host
