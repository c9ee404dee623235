/*
 * Forwards host calls to static Java methods. A JniHost method builds a StaticMethod, which gets
 * the thread's environment from currentJniEnv, finds the class and the method, and tests false if
 * a step failed; the Java method is called only when it tests true. The attached VM is an atomic
 * pointer and the class path sits behind a mutex, because a call may read them on another thread
 * than the one that attached the VM.
 */
#include "host/JniBridge.h"

#if DRAVOLIN_HOST_HAS_JNI

#include <atomic>
#include <climits>
#include <mutex>
#include <utility>

#include "DebugLog.h"
#include "host/Utf16.h"

namespace dravolin::host {
namespace {

std::atomic<JavaVM*> attachedVm{nullptr};

std::mutex& classPathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& classPathSlot() {
    static std::string path = kHostActivityClass;
    return path;
}

// Returns a copy, so the lock is not held during the JNI lookup that uses the path.
std::string hostClassPath() {
    std::lock_guard lock(classPathMutex());
    return classPathSlot();
}

// Detaches a thread that this bridge attached, when the thread ends.
struct ThreadAttachment {
    // Stays null on threads that were already attached by other code, so those are not detached
    // here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment threadAttachment;

// True when an exception was pending; clears it.
bool clearPendingException(JNIEnv* env) {
    // Few JNI functions may be called while an exception is pending, so it has to be cleared
    // before the bridge goes on.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The host class and one of its static methods, found for one call. Owns the local
// reference to the class and deletes it on every path.
class StaticMethod {
public:
    StaticMethod(const char* name, const char* signature) {
        env_ = currentJniEnv();
        if (env_ == nullptr) return;
        // This exception belongs to the caller and is left pending for it. With env_ back at null,
        // class_ and method_ stay null and the object tests false.
        if (env_->ExceptionCheck()) {
            dravolinLog("host %s: skipped, a Java exception is already pending", name);
            env_ = nullptr;
            return;
        }
        const std::string path = hostClassPath();
        class_ = env_->FindClass(path.c_str());
        if (class_ == nullptr) {
            clearPendingException(env_);
            dravolinLog("host %s: no host class %s", name, path.c_str());
            return;
        }
        // If this lookup fails, class_ stays set, so the destructor still deletes the reference.
        method_ = env_->GetStaticMethodID(class_, name, signature);
        if (method_ == nullptr) {
            clearPendingException(env_);
            dravolinLog("host %s: the host class has no static method %s%s", name, name, signature);
        }
    }
    ~StaticMethod() {
        if (class_ != nullptr) env_->DeleteLocalRef(class_);
    }
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    explicit operator bool() const { return method_ != nullptr; }
    JNIEnv* env() const { return env_; }

    template <typename... Args>
    void callVoid(const char* name, Args... args) const {
        // The JNI call is variadic and does not check its arguments: their types must match the
        // signature given to the constructor, as jint does for "(I)V".
        env_->CallStaticVoidMethod(class_, method_, args...);
        if (clearPendingException(env_)) dravolinLog("host %s: the host method threw a Java exception", name);
    }

private:
    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
};

void callNoArgument(const char* name) {
    const StaticMethod method(name, "()V");
    if (method) method.callVoid(name);
}

}  // namespace

bool javaVMAttached() { return attachedVm.load() != nullptr; }

void attachJavaVM(JavaVM* vm, std::string path) {
    {
        // The path is stored before the VM, so a thread that sees a newly attached VM also finds
        // its class path.
        std::lock_guard lock(classPathMutex());
        classPathSlot() = std::move(path);
    }
    attachedVm.store(vm);
}

void detachJavaVM() { attachedVm.store(nullptr); }

JNIEnv* currentJniEnv() {
    JavaVM* vm = attachedVm.load();
    if (vm == nullptr) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; another state, such as an unsupported JNI
    // version, ends here.
    if (state != JNI_EDETACHED) return nullptr;
    char threadName[] = "dravolin-host";
    JavaVMAttachArgs args{JNI_VERSION_1_6, threadName, nullptr};
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) {
        dravolinLog("host: cannot attach this thread to the Java VM");
        return nullptr;
    }
    // Set only after an attach made here; the destructor of this thread's ThreadAttachment then
    // detaches it.
    threadAttachment.vm = vm;
    return env;
}

void JniHost::showAd() { callNoArgument("showAd"); }
void JniHost::hideAd() { callNoArgument("hideAd"); }
void JniHost::showFullAd() { callNoArgument("showFullAd"); }
void JniHost::showLeaderBoard() { callNoArgument("showLeaderBoard"); }
void JniHost::confirmQuitApp() { callNoArgument("confirmQuitApp"); }
void JniHost::openRatePage() { callNoArgument("openRatePage"); }

void JniHost::submitScore(int score) {
    const StaticMethod method("submitScore", "(I)V");
    if (method) method.callVoid("submitScore", static_cast<jint>(score));
}

void JniHost::showShareImagePath(std::string_view path) {
    const StaticMethod method("showShareImagePath", "(Ljava/lang/String;)V");
    if (!method) return;
    JNIEnv* env = method.env();
    const std::u16string text = utf8ToUtf16(path);
    // jsize is a signed 32-bit integer, so a greater length would not survive the cast below.
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        dravolinLog("host showShareImagePath: the path is too long");
        return;
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // NewString takes UTF-16 and a length. NewStringUTF would expect Java's modified UTF-8, which
    // encodes characters beyond U+FFFF differently from plain UTF-8.
    jstring javaPath = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (javaPath == nullptr) {
        clearPendingException(env);
        dravolinLog("host showShareImagePath: cannot make the Java string");
        return;
    }
    method.callVoid("showShareImagePath", javaPath);
    // callVoid has returned normally even if Java threw, so this is reached either way. On a
    // natively attached thread, local references would otherwise pile up until it detaches.
    env->DeleteLocalRef(javaPath);
}

}  // namespace dravolin::host

#else  // no <jni.h>: the desktop build without a JDK

namespace dravolin::host {

bool javaVMAttached() { return false; }

}  // namespace dravolin::host

#endif
