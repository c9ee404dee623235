// The JNI bridge against a real Java VM, started once for the whole process with
// -Xcheck:jni. Every test runs with the VM's console output captured and fails on any
// warning of the JNI checker (calls with an exception pending, local-reference overflow,
// bad references).
#include <jni.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AdmobHelper.h"
#include "DebugLog.h"
#include "GameCenterHelper.h"
#include "host/JniBridge.h"

namespace {

using dravolin::host::attachJavaVM;
using dravolin::host::detachJavaVM;

// JNI's FindClass takes class names with slashes instead of dots. The hosts differ in how they
// answer: one records calls, one throws, one lacks the methods, and the last must not exist on the
// class path.
constexpr const char* kRecordingHost = "org/dravolin/hosttest/RecordingHost";
constexpr const char* kThrowingHost = "org/dravolin/hosttest/ThrowingHost";
constexpr const char* kIncompleteHost = "org/dravolin/hosttest/IncompleteHost";
constexpr const char* kMissingHost = "org/dravolin/hosttest/NoSuchHost";

// Both are filled once by JavaVmEnvironment. A JNIEnv is valid only on the thread it was handed
// out for, so gEnv must be used from the main thread and not from a worker.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + DRAVOLIN_TEST_CLASS_DIR;
        std::vector<std::string> texts = {"-Xcheck:jni", classPath, "-Xmx64m", "-XX:+UseSerialGC", "-Xrs"};
        std::vector<JavaVMOption> options;
        // Each option holds a raw pointer into a string of texts, so texts must be complete before
        // this loop and stay unchanged until the VM has been created.
        for (auto& text : texts) options.push_back(JavaVMOption{text.data(), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An unknown option makes the start fail, so the tests cannot run unnoticed without the
        // JNI checker.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&gVm, &env, &args), JNI_OK) << "cannot start the Java VM";
        gEnv = static_cast<JNIEnv*>(env);
    }
    void TearDown() override {
        // The bridge has to let go of the VM before it is destroyed.
        detachJavaVM();
        // Would wait forever for a thread that the bridge attached and never detached.
        if (gVm != nullptr) gVm->DestroyJavaVM();
    }
};

// Redirects file descriptor 1, where the VM writes its warnings, into a file.
class ConsoleCapture {
public:
    ConsoleCapture() {
        // Text still buffered by stdio belongs to the real output and would otherwise end up in
        // the capture file.
        std::fflush(stdout);
        char name[] = "/tmp/dravolin-jvm-console-XXXXXX";
        fd_ = ::mkstemp(name);
        // mkstemp replaces the X characters in place, so the path can be copied only after the
        // call.
        path_ = name;
        saved_ = ::dup(1);
        ::dup2(fd_, 1);
    }
    // What was captured so far.
    std::string peek() const {
        // Opens the file by its path, which leaves the write position of the redirected descriptor
        // alone. Nothing is flushed here, so text still in the stdio buffer is not seen.
        std::ifstream in(path_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Stops capturing, echoes what was captured to the real standard output and returns it.
    std::string finish() {
        // saved_ doubles as the "still capturing" flag: a second call, such as the destructor's
        // after an explicit finish, returns an empty string and does not touch the descriptors.
        if (saved_ < 0) return {};
        // Must come before descriptor 1 is switched back, so that buffered text still lands in the
        // file.
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
        ::close(fd_);
        saved_ = -1;
        std::ifstream in(path_);
        std::ostringstream text;
        text << in.rdbuf();
        ::unlink(path_.c_str());
        std::fputs(text.str().c_str(), stdout);
        return text.str();
    }
    ~ConsoleCapture() { finish(); }

private:
    int fd_ = -1;
    int saved_ = -1;
    std::string path_;
};

// Static fields of a test host class, read back through JNI without leaving references.
int staticInt(const char* className, const char* field) {
    // The local frame releases the class reference on pop. Without it, repeated reads would pile
    // up references in the caller's frame and distort the tests that count them.
    gEnv->PushLocalFrame(8);
    jclass cls = gEnv->FindClass(className);
    const jint value = gEnv->GetStaticIntField(cls, gEnv->GetStaticFieldID(cls, field, "I"));
    gEnv->PopLocalFrame(nullptr);
    return value;
}

// Keeps a Java null apart from an empty Java string, which the share path test needs to tell
// apart.
struct JavaText {
    bool isNull = true;
    std::u16string text;
};

JavaText staticString(const char* className, const char* field) {
    gEnv->PushLocalFrame(8);
    jclass cls = gEnv->FindClass(className);
    auto value =
        static_cast<jstring>(gEnv->GetStaticObjectField(cls, gEnv->GetStaticFieldID(cls, field, "Ljava/lang/String;")));
    JavaText result;
    if (value != nullptr) {
        result.isNull = false;
        // The length counts UTF-16 units, not characters, so an emoji counts as 2. GetStringRegion
        // copies into our own buffer, which leaves nothing to release and lets the text outlive
        // the popped frame.
        const jsize length = gEnv->GetStringLength(value);
        result.text.resize(static_cast<size_t>(length));
        gEnv->GetStringRegion(value, 0, length, reinterpret_cast<jchar*>(result.text.data()));
    }
    gEnv->PopLocalFrame(nullptr);
    return result;
}

void callStaticVoid(const char* className, const char* method) {
    gEnv->PushLocalFrame(8);
    jclass cls = gEnv->FindClass(className);
    gEnv->CallStaticVoidMethod(cls, gEnv->GetStaticMethodID(cls, method, "()V"));
    EXPECT_FALSE(gEnv->ExceptionCheck());
    gEnv->PopLocalFrame(nullptr);
}

struct Operation {
    const char* hostMethod;  // also the counter field of RecordingHost
    std::function<void()> call;
};

// The order matters: recordedCounts returns its counters in the same order, and the test without
// an attached VM expects showAd at index 0 and submitScore at index 4.
const std::vector<Operation>& allOperations() {
    static const std::vector<Operation> operations = {
        {"showAd", [] { AdmobHelper::showAd(); }},
        {"hideAd", [] { AdmobHelper::hideAd(); }},
        {"showFullAd", [] { AdmobHelper::showFullAd(); }},
        {"showShareImagePath", [] { GameCenterHelper::showShareOption("/tmp/Dravolin_Score.jpg"); }},
        {"submitScore", [] { GameCenterHelper::submitScore(37); }},
        {"showLeaderBoard", [] { GameCenterHelper::showLeaderBoard(); }},
        {"confirmQuitApp", [] { GameCenterHelper::confirmQuit(); }},
        {"openRatePage", [] { GameCenterHelper::openRatePage(); }},
    };
    return operations;
}

std::vector<int> recordedCounts() {
    std::vector<int> counts;
    for (const auto& op : allOperations()) counts.push_back(staticInt(kRecordingHost, op.hostMethod));
    return counts;
}

// Gives each test a zeroed RecordingHost attached to the bridge, the log lines in log_ and a
// captured console. A test may attach another host or take the console itself, since TearDown
// copes with both.
class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(gEnv, nullptr);
        callStaticVoid(kRecordingHost, "reset");
        attachJavaVM(gVm, kRecordingHost);
        // The sink holds a pointer to this fixture, so TearDown must replace it before the fixture
        // is destroyed.
        setDebugLogSink([this](const std::string& line) { log_.push_back(line); });
        console_.emplace();
    }
    void TearDown() override {
        // Taken first, so that standard output is restored before any failure is reported. If the
        // test already took the console, this is empty and the warning check passes, which is how
        // a test can provoke a warning on purpose.
        const std::string console = takeConsole();
        EXPECT_EQ(console.find("WARNING"), std::string::npos) << "the JNI checker complained:\n" << console;
        EXPECT_FALSE(gEnv->ExceptionCheck());
        // Keeps an exception left by a failed test from spoiling the JNI calls of the next one.
        gEnv->ExceptionClear();
        setDebugLogSink({});
        attachJavaVM(gVm, kRecordingHost);
    }
    std::string takeConsole() {
        if (!console_) return {};
        std::string text = console_->finish();
        console_.reset();
        return text;
    }

    std::string peekConsole() const { return console_ ? console_->peek() : std::string(); }

    std::vector<std::string> log_;

private:
    std::optional<ConsoleCapture> console_;
};

TEST_F(JvmBridge, EachOperationReachesItsOwnMethod) {
    const auto& operations = allOperations();
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].hostMethod);
        // Resetting before each operation lets the whole counter vector be compared: for
        // submitScore, at index 4, it must be 0 0 0 0 1 0 0 0. A call that reaches a wrong or a
        // second method changes another position.
        callStaticVoid(kRecordingHost, "reset");
        operations[i].call();
        std::vector<int> expected(operations.size(), 0);
        expected[i] = 1;
        EXPECT_EQ(recordedCounts(), expected);
        // The iterator constructor widens the name char by char, which is correct because the
        // method names are plain ASCII.
        EXPECT_EQ(
            staticString(kRecordingHost, "lastCall").text,
            std::u16string(operations[i].hostMethod, operations[i].hostMethod + std::strlen(operations[i].hostMethod)));
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(JvmBridge, SubmitScorePassesTheScoreAsInt) {
    for (const int score : {37, 0, -1, INT_MAX, INT_MIN}) {
        GameCenterHelper::submitScore(score);
        EXPECT_EQ(staticInt(kRecordingHost, "lastScore"), score);
    }
    // The counter starts at 0 from SetUp, so the five scores must have given exactly five calls.
    EXPECT_EQ(staticInt(kRecordingHost, "submitScore"), 5);
}

TEST_F(JvmBridge, SharePathArrivesAsTheSameUtf16Text) {
    struct Case {
        const char* utf8;
        std::u16string expected;
    };
    // Four-byte UTF-8 sequences must arrive as surrogate pairs; JNI's own NewStringUTF expects
    // modified UTF-8, which encodes such characters differently. In the ill-formed case FF gives
    // one U+FFFD, the cut-off E6 97 gives one for both bytes, and ED A0 80 gives three, because A0
    // may not follow ED.
    const Case cases[] = {
        {"", u""},
        {"/data/user/0/org.dravolin.game/files/Dravolin_Score.jpg",
         u"/data/user/0/org.dravolin.game/files/Dravolin_Score.jpg"},
        {"/tmp/é/日本/😀/Dravolin_Score.jpg", u"/tmp/é/日本/😀/Dravolin_Score.jpg"},
        {"/tmp/\xF0\x9F\x8E\xB2\xF4\x8F\xBF\xBF.jpg", u"/tmp/\U0001F3B2\U0010FFFF.jpg"},
        // Ill-formed UTF-8: a stray byte, a truncated sequence, an encoded surrogate.
        {"/tmp/\xFF/\xE6\x97/\xED\xA0\x80.jpg", u"/tmp/\uFFFD/\uFFFD/\uFFFD\uFFFD\uFFFD.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        GameCenterHelper::showShareOption(c.utf8);
        const JavaText received = staticString(kRecordingHost, "lastPath");
        EXPECT_FALSE(received.isNull);
        EXPECT_EQ(received.text, c.expected);
    }
    // A null path reaches Java as an empty string and not as a Java null.
    GameCenterHelper::showShareOption(nullptr);
    const JavaText received = staticString(kRecordingHost, "lastPath");
    EXPECT_FALSE(received.isNull);
    EXPECT_TRUE(received.text.empty());
}

TEST_F(JvmBridge, HostWithoutTheMethodOrWithoutTheClassChangesNothing) {
    for (const char* host : {kIncompleteHost, kMissingHost}) {
        SCOPED_TRACE(host);
        attachJavaVM(gVm, host);
        log_.clear();
        // A failed class or method lookup raises a Java exception, which the bridge must clear
        // itself. Each call must also leave exactly one log line naming its method, in call order.
        for (const auto& op : allOperations()) {
            op.call();
            EXPECT_FALSE(gEnv->ExceptionCheck()) << op.hostMethod;
        }
        ASSERT_EQ(log_.size(), allOperations().size());
        for (size_t i = 0; i < log_.size(); ++i) {
            EXPECT_NE(log_[i].find(allOperations()[i].hostMethod), std::string::npos) << log_[i];
        }
    }
    EXPECT_EQ(staticInt(kIncompleteHost, "touched"), 0);
    EXPECT_EQ(recordedCounts(), std::vector<int>(allOperations().size(), 0));
}

TEST_F(JvmBridge, ThrowingHostMethodIsSurvivedAndLoggedOnce) {
    attachJavaVM(gVm, kThrowingHost);
    // SetUp resets RecordingHost but not ThrowingHost, so the counter is compared with its value
    // at the start. It shows that the Java method really ran before it threw.
    const int before = staticInt(kThrowingHost, "calls");
    int expectedCalls = before;
    for (const auto& op : allOperations()) {
        SCOPED_TRACE(op.hostMethod);
        log_.clear();
        op.call();
        EXPECT_EQ(staticInt(kThrowingHost, "calls"), ++expectedCalls);
        EXPECT_FALSE(gEnv->ExceptionCheck());
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_NE(log_[0].find(op.hostMethod), std::string::npos) << log_[0];
        EXPECT_NE(log_[0].find("exception"), std::string::npos) << log_[0];
    }
    // The VM is still usable: the next host gets its call.
    attachJavaVM(gVm, kRecordingHost);
    GameCenterHelper::submitScore(12);
    EXPECT_EQ(staticInt(kRecordingHost, "lastScore"), 12);
}

// The exception belongs to the caller, so the bridge must neither clear it nor call into Java
// while it is pending. It logs the skipped call instead.
TEST_F(JvmBridge, CallWithTheCallersExceptionPendingIsSkippedAndLeavesIt) {
    jclass errorClass = gEnv->FindClass("java/lang/IllegalStateException");
    ASSERT_EQ(gEnv->ThrowNew(errorClass, "pending before the host call"), 0);
    AdmobHelper::showAd();
    EXPECT_TRUE(gEnv->ExceptionCheck());
    // Has to come before staticInt, whose class and field lookups are not allowed with an
    // exception pending.
    gEnv->ExceptionClear();
    gEnv->DeleteLocalRef(errorClass);
    EXPECT_EQ(staticInt(kRecordingHost, "showAd"), 0);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("showAd"), std::string::npos) << log_[0];
}

// Counting local references: after every JNI call the JNI checker counts the live local
// references of the current native frame and warns as soon as they exceed what the frame
// reserved plus a margin of 32. A frame that reserves 16 thus tolerates exactly 48 new
// references. The calls under test run in such a frame that already holds 46, leaving
// room for the 2 references a single call holds at its peak (the class and the Java
// string): one reference left behind by any of the calls makes the checker speak.
constexpr jint kFrameReserve = 16;
constexpr int kCheckerTolerance = kFrameReserve + 32;
constexpr int kPeakReferencesPerCall = 2;

// The returned references are dropped on purpose: they stay live in the current frame until it is
// popped.
void fillFrame(int references) {
    for (int i = 0; i < references; ++i) gEnv->NewStringUTF("filler");
}

// The counting itself, in this VM: 48 new references pass, the 49th is reported.
TEST_F(JvmBridge, CheckerReportsTheFirstReferenceBeyondTheTolerance) {
    ASSERT_EQ(gEnv->PushLocalFrame(kFrameReserve), JNI_OK);
    fillFrame(kCheckerTolerance);
    // Has to look before the next reference is created, to show that 48 alone are accepted.
    EXPECT_EQ(peekConsole().find("JNI local refs"), std::string::npos);
    fillFrame(1);
    gEnv->PopLocalFrame(nullptr);
    // Taking the console here keeps the expected warning away from the check in TearDown.
    const std::string console = takeConsole();
    EXPECT_NE(console.find("JNI local refs"), std::string::npos) << console;
}

TEST_F(JvmBridge, HundredThousandCallsLeaveTheLocalReferencesAsTheyWere) {
    const auto& operations = allOperations();
    // Must be divisible by the number of operations: 100000 / 8 gives 12500 calls for each. With
    // nine operations the division would give 11111, while the first one would be called 11112
    // times.
    constexpr int kCalls = 100000;
    ASSERT_EQ(gEnv->PushLocalFrame(kFrameReserve), JNI_OK);
    fillFrame(kCheckerTolerance - kPeakReferencesPerCall);
    for (int i = 0; i < kCalls; ++i) operations[static_cast<size_t>(i) % operations.size()].call();
    // The failing paths too: missing class, missing methods, throwing methods.
    for (const char* host : {kMissingHost, kIncompleteHost, kThrowingHost}) {
        // These calls go to other hosts, so they do not add to the RecordingHost counters checked
        // at the end.
        attachJavaVM(gVm, host);
        for (int i = 0; i < 1000; ++i) operations[static_cast<size_t>(i) % operations.size()].call();
    }
    gEnv->PopLocalFrame(nullptr);
    const std::string console = takeConsole();
    EXPECT_EQ(console.find("JNI local refs"), std::string::npos) << console;
    EXPECT_EQ(recordedCounts(), std::vector<int>(operations.size(), kCalls / static_cast<int>(operations.size())));
}

// The join makes sure the call is over before its fields are read on the main thread. The thread
// name shows that Java was entered from the attached worker; the detaching shows at the end of the
// process, when the VM is destroyed.
TEST_F(JvmBridge, CallFromAnUnattachedThreadAttachesAndDetachesIt) {
    std::thread worker([] { GameCenterHelper::submitScore(99); });
    worker.join();
    EXPECT_EQ(staticInt(kRecordingHost, "lastScore"), 99);
    EXPECT_EQ(staticString(kRecordingHost, "lastThread").text, u"dravolin-host");
}

// With no VM the calls fall back to the plain host log lines, one per call. TearDown attaches the
// VM again for the next test.
TEST_F(JvmBridge, WithoutAttachedVmCallsDoNotReachJava) {
    detachJavaVM();
    for (const auto& op : allOperations()) op.call();
    EXPECT_EQ(recordedCounts(), std::vector<int>(allOperations().size(), 0));
    ASSERT_EQ(log_.size(), allOperations().size());
    EXPECT_EQ(log_[0], "host showAd");
    EXPECT_EQ(log_[4], "host submitScore 37");
}

}  // namespace

// The environment must be registered before RUN_ALL_TESTS, which starts the VM ahead of the first
// test. GoogleTest takes ownership of the object, so it is not deleted here.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);
    return RUN_ALL_TESTS();
}
