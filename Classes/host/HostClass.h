// The JNI path of the host application's activity class, whose static methods serve the
// game (see AdmobHelper.h and GameCenterHelper.h). The one place that names it.
#pragma once

namespace dravolin::host {

inline constexpr const char* kHostActivityClass = "org/dravolin/game/AppActivity";

}  // namespace dravolin::host
