// The fixture of build.functions_within_80_lines: the check must report the two long
// functions, a plain one and a test body, and neither the marked table nor the short one.
#include <gtest/gtest.h>

// The line counts are the fixture: clang-format would pack the table's rows.
// clang-format off

int tooLongFunction() {
    // The body runs from this line to the return, 84 lines, which is past the limit of 80 with
    // nothing but single statements. Keep it above 80 when editing: dropping four of the additions
    // would bring the body down to exactly 80.
    int total = 0;
    total += 0;
    total += 1;
    total += 2;
    total += 3;
    total += 4;
    total += 5;
    total += 6;
    total += 7;
    total += 8;
    total += 9;
    total += 10;
    total += 11;
    total += 12;
    total += 13;
    total += 14;
    total += 15;
    total += 16;
    total += 17;
    total += 18;
    total += 19;
    total += 20;
    total += 21;
    total += 22;
    total += 23;
    total += 24;
    total += 25;
    total += 26;
    total += 27;
    total += 28;
    total += 29;
    total += 30;
    total += 31;
    total += 32;
    total += 33;
    total += 34;
    total += 35;
    total += 36;
    total += 37;
    total += 38;
    total += 39;
    total += 40;
    total += 41;
    total += 42;
    total += 43;
    total += 44;
    total += 45;
    total += 46;
    total += 47;
    total += 48;
    total += 49;
    total += 50;
    total += 51;
    total += 52;
    total += 53;
    total += 54;
    total += 55;
    total += 56;
    total += 57;
    total += 58;
    total += 59;
    total += 60;
    total += 61;
    total += 62;
    total += 63;
    total += 64;
    total += 65;
    total += 66;
    total += 67;
    total += 68;
    total += 69;
    total += 70;
    total += 71;
    total += 72;
    total += 73;
    total += 74;
    total += 75;
    total += 76;
    total += 77;
    total += 78;
    total += 79;
    total += 80;
    total += 81;
    // The sum is 0 + 1 + ... + 81 = 3321. Returning it gives the additions a use, so none of them
    // is dead code to a compiler or linter.
    return total;
}

// The counterpart that must stay out of the report: a whole function on one line, placed between
// two long ones, so a check that runs neighbouring functions together would be noticed.
int shortFunction() { return 1; }

// TEST is a macro that expands to a class with a member function holding these braces. The long
// body therefore belongs to a generated method and not to a function spelled out in the source,
// which is why it is a case of its own beside the plain function.
TEST(FunctionSizeFixture, LongBody) {
    int total = 0;
    total += 0;
    total += 1;
    total += 2;
    total += 3;
    total += 4;
    total += 5;
    total += 6;
    total += 7;
    total += 8;
    total += 9;
    total += 10;
    total += 11;
    total += 12;
    total += 13;
    total += 14;
    total += 15;
    total += 16;
    total += 17;
    total += 18;
    total += 19;
    total += 20;
    total += 21;
    total += 22;
    total += 23;
    total += 24;
    total += 25;
    total += 26;
    total += 27;
    total += 28;
    total += 29;
    total += 30;
    total += 31;
    total += 32;
    total += 33;
    total += 34;
    total += 35;
    total += 36;
    total += 37;
    total += 38;
    total += 39;
    total += 40;
    total += 41;
    total += 42;
    total += 43;
    total += 44;
    total += 45;
    total += 46;
    total += 47;
    total += 48;
    total += 49;
    total += 50;
    total += 51;
    total += 52;
    total += 53;
    total += 54;
    total += 55;
    total += 56;
    total += 57;
    total += 58;
    total += 59;
    total += 60;
    total += 61;
    total += 62;
    total += 63;
    total += 64;
    total += 65;
    total += 66;
    total += 67;
    total += 68;
    total += 69;
    total += 70;
    total += 71;
    total += 72;
    total += 73;
    total += 74;
    total += 75;
    total += 76;
    total += 77;
    total += 78;
    total += 79;
    total += 80;
    total += 81;
    // The total is 3321 here, so the expectation holds. It also makes this a real test body that
    // uses its variable.
    EXPECT_GT(total, 0);
}

TEST(FunctionSizeFixture, TableOfCases) {  // NOLINT(readability-function-size): a table of cases, one a line
    struct Case {
        int in, out;
    };
    // One row a line, 82 rows from 0 to 81, so the table alone passes 80 lines. Packing several
    // rows on a line would make the function short and leave the marker with nothing to excuse.
    const Case cases[] = {
        {0, 0},
        {1, 2},
        {2, 4},
        {3, 6},
        {4, 8},
        {5, 10},
        {6, 12},
        {7, 14},
        {8, 16},
        {9, 18},
        {10, 20},
        {11, 22},
        {12, 24},
        {13, 26},
        {14, 28},
        {15, 30},
        {16, 32},
        {17, 34},
        {18, 36},
        {19, 38},
        {20, 40},
        {21, 42},
        {22, 44},
        {23, 46},
        {24, 48},
        {25, 50},
        {26, 52},
        {27, 54},
        {28, 56},
        {29, 58},
        {30, 60},
        {31, 62},
        {32, 64},
        {33, 66},
        {34, 68},
        {35, 70},
        {36, 72},
        {37, 74},
        {38, 76},
        {39, 78},
        {40, 80},
        {41, 82},
        {42, 84},
        {43, 86},
        {44, 88},
        {45, 90},
        {46, 92},
        {47, 94},
        {48, 96},
        {49, 98},
        {50, 100},
        {51, 102},
        {52, 104},
        {53, 106},
        {54, 108},
        {55, 110},
        {56, 112},
        {57, 114},
        {58, 116},
        {59, 118},
        {60, 120},
        {61, 122},
        {62, 124},
        {63, 126},
        {64, 128},
        {65, 130},
        {66, 132},
        {67, 134},
        {68, 136},
        {69, 138},
        {70, 140},
        {71, 142},
        {72, 144},
        {73, 146},
        {74, 148},
        {75, 150},
        {76, 152},
        {77, 154},
        {78, 156},
        {79, 158},
        {80, 160},
        {81, 162},
    };
    // Each row holds a number and its double, for example {40, 80}, so the table passes as a test
    // when it is run.
    for (const Case& c : cases) EXPECT_EQ(c.out, c.in * 2);
}
// clang-format on
