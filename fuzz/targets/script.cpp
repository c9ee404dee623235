// Fuzz target: the app's script lines (dravolin::app::parseScript).
#include "FuzzSupport.h"

#include <cmath>

#include "ScriptRunner.h"

// Parses the whole input once under a made-up file name, then checks the commands on success or
// the error text on failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    std::vector<dravolin::app::ScriptCommand> commands;
    std::string error;
    if (dravolin::app::parseScript(dravolin::fuzz::text(data, size), "fuzz.txt", commands, error)) {
        for (const auto& c : commands) require(std::isfinite(c.x) && std::isfinite(c.y), "a coordinate not finite");
    } else {
        // A search from position 0 backwards can match only at the start, so this is a prefix test
        // on the name passed in above.
        require(error.rfind("fuzz.txt:", 0) == 0, "an error without NAME:LINE");
    }
    return 0;
}
