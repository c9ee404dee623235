// --size WxH and WxH@S: good forms give points and a pixel scale, bad ones one clear line.
#include <gtest/gtest.h>

#include "SizeOption.h"

namespace {

using dravolin::app::parseSizeOption;
using dravolin::app::SizeOption;

// Runs two tables of texts through parseSizeOption: accepted ones are compared field by field,
// refused ones by a phrase the message must hold. Between them the tables mark out the limits: a
// width of 16 passes and 15 does not, and scales 1 to 4 pass while 0.5 and 5 do not.
TEST(SizeOption, GoodForms) {
    struct Case {
        const char* text;
        int width, height;
        float scale;
    };
    const Case cases[] = {{"640x1136", 640, 1136, 1},        {"640x1136@2", 640, 1136, 2}, {"320x568@3", 320, 568, 3},
                          {"768x1024@1.5", 768, 1024, 1.5f}, {"640x1136@1", 640, 1136, 1}, {"16x16@4", 16, 16, 4},
                          {"2048x4096@2", 2048, 4096, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SizeOption s;
        std::string error;
        ASSERT_TRUE(parseSizeOption(c.text, s, error)) << error;
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_FLOAT_EQ(s.pixelScale, c.scale);
        // "640x1136" and "640x1136@1" both give scale 1; only this flag tells them apart.
        EXPECT_EQ(s.scaleGiven, std::string(c.text).find('@') != std::string::npos);
    }
}

TEST(SizeOption, BadFormsSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The phrase shows which half was blamed. "1e1" and "nan" are numbers to strtof but not here,
    // and "1.255" has a decimal too many. In the last row both halves are good alone, but 4096 x 3
    // = 12288 pixels passes 8192; "2048x4096@2" above reaches exactly 8192 and is accepted.
    const Case cases[] = {{"", "WxH"},
                          {"640", "WxH"},
                          {"x1136", "WxH"},
                          {"640x", "WxH"},
                          {"15x1136", "WxH"},
                          {"640x9000", "WxH"},
                          {"-640x1136", "WxH"},
                          {"640x1136x2", "WxH"},
                          {"640 x1136", "WxH"},
                          {"640x1136@", "pixel scale"},
                          {"640x1136@0", "pixel scale"},
                          {"640x1136@0.5", "pixel scale"},
                          {"640x1136@5", "pixel scale"},
                          {"640x1136@-2", "pixel scale"},
                          {"640x1136@2x", "pixel scale"},
                          {"640x1136@1e1", "pixel scale"},
                          {"640x1136@nan", "pixel scale"},
                          {"640x1136@1.255", "pixel scale"},
                          {"640x1136@2@2", "pixel scale"},
                          {"640x1136@.5", "pixel scale"},
                          {"4096x4096@3", "8192"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SizeOption s;
        std::string error;
        EXPECT_FALSE(parseSizeOption(c.text, s, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
