// Advertisements of the host application. Each operation calls the host's static method of
// the same name ("showAd", "hideAd", "showFullAd", all "()V") and returns; nothing comes
// back. See host/HostRouter.h for which host serves the call.
#pragma once

#include "host/HostClass.h"

class AdmobHelper {
public:
    AdmobHelper() = delete;

    // The JNI path of the host class (shared with GameCenterHelper).
    static constexpr const char* classPath = dravolin::host::kHostActivityClass;

    static void showAd();      // show the banner
    static void hideAd();      // hide the banner
    static void showFullAd();  // show a full-screen advertisement
};
