// Fuzz target: dravolin-cli's protocol lines. The tool's own source is compiled here with its
// main renamed, and every input line goes through its session as the tool would send it:
// each answer must be one line of JSON.
#include "FuzzSupport.h"

#include <cstdlib>

#include "DebugLog.h"

#define main dravolin_cli_main
#include "../../apps/cli/main.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    static const bool quiet = (setDebugLogSink([](const std::string&) {}), true);  // the rules' log lines
    (void)quiet;
    srand48(0x1234ABCD);  // the C library's start state: every run draws the same
    Session session;
    const std::string input = dravolin::fuzz::text(data, size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::optional<Json> answer;
        try {
            answer = session.handle(line);
        } catch (const std::exception& e) {
            answer = Json{{"error", std::string("internal error: ") + e.what()}};
        }
        if (!answer) break;
        const std::string out = answer->dump(-1, ' ', false, Json::error_handler_t::replace);
        require(out.find('\n') == std::string::npos, "an answer of more than one line");
        require(answer->is_object(), "an answer that is not a JSON object");
    }
    return 0;
}
