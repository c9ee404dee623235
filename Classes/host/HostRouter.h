// Which host serves the game's host calls.
//
//   a Java VM is attached (attachJavaVM)        -> the Java host, through JNI
//   else a platform is set and not headless     -> the build's host of the game window
//                                                  (HostFactory.h): the desktop's LocalHost,
//                                                  the page's WebHost
//   else                                        -> the headless host (one log line per call)
//
// All of this runs on the engine's main thread.
#pragma once

#include "host/HostServices.h"

namespace dravolin::host {

struct HostPlatform;
class LocalHost;

HostServices& activeHost();

// Sets the platform of the game window's host (not owned; it must stay alive while set);
// null returns to headless behaviour.
void setHostPlatform(HostPlatform* platform);

// The local host on the current platform (its leaderboard and settings; on the page the one
// inside the web host), or null without a platform.
LocalHost* localHost();

}  // namespace dravolin::host
