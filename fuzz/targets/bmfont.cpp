// Fuzz target: the bitmap font's .fnt text (Label::parseBMFont).
#include "FuzzSupport.h"

#include "dv/Label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error, dropped;
    auto font = dv::Label::parseBMFont(dravolin::fuzz::text(data, size), error, &dropped);
    dravolin::fuzz::require(font != nullptr || !error.empty(), "a failure without a reason");
    return 0;
}
