// Fuzz target: dravolin-cli's protocol lines. Every input line goes through one protocol
// session (apps/cli/Session.h) as the tool would hand it over: each answer must be one line
// of JSON.
#include "FuzzSupport.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "DebugLog.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    static const bool quiet = (setDebugLogSink([](const std::string&) {}), true);  // the rules' log lines
    (void)quiet;
    srand48(0x1234ABCD);  // the C library's start state: every run draws the same
    dravolin::cli::Session session;
    const std::string input = dravolin::fuzz::text(data, size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::optional<dravolin::cli::Json> answer = session.handle(line);
        if (!answer) break;
        const std::string out = dravolin::cli::answerLine(*answer);
        require(out.find('\n') == std::string::npos, "an answer of more than one line");
        require(answer->is_object(), "an answer that is not a JSON object");
    }
    return 0;
}
