// Stands in for the JVM tests when CMake found no JDK: reports the test as skipped.
#include <cstdio>

int main() {
    std::puts("SKIPPED: no JDK (javac, jni.h, libjvm.so) was found when the build was configured");
    return 77;
}
