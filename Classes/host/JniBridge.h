// The Java host reached through JNI.
//
// The host application hands its Java VM to attachJavaVM() (from JNI_OnLoad); from then
// on every host call goes to the static void method of the host class with the name and
// signature of its table entry. Each call:
//   - gets the calling thread's JNIEnv, attaching the thread if it is not attached (such a
//     thread is detached again when it ends);
//   - finds the class and the static method; a missing class or method clears the
//     pending exception and logs one line: the call does nothing;
//   - makes its Java string argument, if any, from UTF-8 via UTF-16 (NewString);
//   - calls the method; an exception it throws is cleared and logged in one line;
//   - deletes every local reference it created, on every path.
// A call made while the caller already has an exception pending is skipped (logged).
//
// Without <jni.h> (a desktop build without a JDK) only javaVMAttached() exists, and it
// answers false.
#pragma once

#include <string>

#if defined(__has_include)
#if __has_include(<jni.h>)
#include <jni.h>
#define DRAVOLIN_HOST_HAS_JNI 1
#endif
#endif
#ifndef DRAVOLIN_HOST_HAS_JNI
#define DRAVOLIN_HOST_HAS_JNI 0
#endif

#include "host/HostClass.h"
#include "host/HostServices.h"

namespace dravolin::host {

// True while a Java VM is attached: host calls then go to the Java host.
bool javaVMAttached();

#if DRAVOLIN_HOST_HAS_JNI

// Routes host calls to the static methods of `hostClassPath` in `vm`; null detaches.
void attachJavaVM(JavaVM* vm, std::string hostClassPath = kHostActivityClass);
void detachJavaVM();

// The calling thread's environment in the attached VM (attaching the thread if needed),
// or null without a VM or when attaching fails.
JNIEnv* currentJniEnv();

class JniHost final : public HostServices {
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

#endif

}  // namespace dravolin::host
