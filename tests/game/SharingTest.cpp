// Score sharing: the JPEG in the writable directory and the exact path the host receives,
// one second after the press.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FullDisk.h"
#include "MatchHelpers.h"

namespace scenes_test {
namespace {

// `valid` turns true only once a frame header was read; until then the sizes stay 0.
struct JpegInfo {
    bool valid = false;
    int width = 0, height = 0, components = 0;
};

// Reads the frame header of a baseline or progressive JPEG.
JpegInfo readJpeg(const std::string& path) {
    // A missing file reads as no bytes and ends in the length check below as invalid.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JpegInfo info;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return info;
    size_t i = 2;
    // Walks the segments from just after the two-byte start marker. The bound keeps all ten bytes
    // read below, up to i + 9, inside the file.
    while (i + 9 < b.size()) {
        if (b[i] != 0xFF) return info;
        const unsigned char marker = b[i + 1];
        const size_t length = static_cast<size_t>(b[i + 2] << 8 | b[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // After marker, length and a precision byte come height, width and component count,
            // high byte first: 0x04 0x70 is 1136.
            info.height = b[i + 5] << 8 | b[i + 6];
            info.width = b[i + 7] << 8 | b[i + 8];
            info.components = b[i + 9];
            info.valid = true;
            return info;
        }
        // The length counts its own two bytes but not the marker's: a segment at offset 2 with
        // length 16 is followed by one at offset 20.
        i += 2 + length;
    }
    return info;
}

class SharingTest : public MatchSceneTest {};

TEST_F(SharingTest, WritesTheJpegAndPassesItsPathAfterOneSecond) {
    ASSERT_NE(openMatch(1), nullptr);
    ASSERT_NE(endMatch(true, 17), nullptr);
    const std::string expected = dv::FileUtils::getInstance()->getWritablePath() + "Dravolin_Score.jpg";
    ASSERT_EQ(expected, writable + "Dravolin_Score.jpg");

    // The second round shows that the button works again and that an existing picture is no
    // obstacle. Clearing the lines keeps the counts per press.
    for (int press = 1; press <= 2; ++press) {
        clearLines();
        tap(kShareButton);
        // Read before the delay has run: the picture is written at the press, and only the call to
        // the host waits.
        const JpegInfo jpeg = readJpeg(expected);
        EXPECT_TRUE(jpeg.valid) << press;
        EXPECT_EQ(jpeg.width, 640);
        EXPECT_EQ(jpeg.height, 1136);
        EXPECT_EQ(jpeg.components, 3);  // no alpha channel

        // One second is 60 frames, so nothing may reach the host after 59 and exactly one call
        // after the next.
        frames(59);
        EXPECT_EQ(countPrefix("host showShareImagePath"), 0) << press;
        frames(1);
        EXPECT_EQ(lines().back(), "host showShareImagePath " + expected) << press;
        EXPECT_EQ(countPrefix("host showShareImagePath"), 1) << press;
        frames(2);  // the button is enabled again
    }
}

TEST_F(SharingTest, AFailedWriteHandsTheHostNothingAndKeepsTheLastPicture) {
    ASSERT_NE(openMatch(1), nullptr);
    ASSERT_NE(endMatch(true, 17), nullptr);
    const std::string path = writable + "Dravolin_Score.jpg";
    tap(kShareButton);
    // The delay plus two frames, after which the button takes the second press below.
    frames(62);
    ASSERT_TRUE(readJpeg(path).valid);
    // The bytes are kept because a valid header alone would not show that the old picture is
    // untouched.
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // A full disk: no file may grow beyond a few bytes while the picture is written.
    clearLines();
    {
        const FullDisk full;
        ASSERT_TRUE(full.ok());
        tap(kShareButton);
    }
    frames(62);

    EXPECT_EQ(countPrefix("host showShareImagePath"), 0);
    EXPECT_EQ(countPrefix("RenderTexture: cannot write"), 1);
    EXPECT_TRUE(has("share: no picture to share"));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    // The failed write must not leave its temporary file behind either.
    for (const auto& entry : std::filesystem::directory_iterator(writable)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
}

TEST_F(SharingTest, LeavingWithinTheDelayDropsTheShare) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(endMatch(false, 4), nullptr);
    tap(kShareButton);
    scene->doNothingResetCallback(nullptr);
    // Longer than the one-second delay, so a share still pending would have reached the host by
    // now.
    seconds(1.5);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    EXPECT_EQ(countPrefix("host showShareImagePath"), 0);
}

TEST_F(SharingTest, ScreenSizeIsTruncatedToWholePixels) {
    stop();
    start(750, 1334);  // visible 640 x 1138.35
    ASSERT_NE(openMatch(1), nullptr);
    // Called directly, without a finished match or the share button; the file is complete on
    // return, with no frame run. 1334 * 640 / 750 = 1138.35 gives 1138 rows.
    runningAs<MainScene>()->captureScreen();
    const JpegInfo jpeg = readJpeg(writable + "Dravolin_Score.jpg");
    EXPECT_TRUE(jpeg.valid);
    EXPECT_EQ(jpeg.width, 640);
    EXPECT_EQ(jpeg.height, 1138);
}

}  // namespace
}  // namespace scenes_test
