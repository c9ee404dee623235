// Sound effects: preloading once, in order, at volume 0.5; one file per operation.
#include <algorithm>

#include "ScenesFixture.h"

namespace scenes_test {
namespace {

const std::vector<std::string> kPreloadOrder = {"crack.wav",   "tap.wav",  "getpoint.wav",
                                                "hitwall.wav", "jump.wav", "getdoublepoint.wav"};

// An asset folder without sounds: every preload then writes one line naming its file,
// which shows the order of the preloads.
class SoundPreloadTest : public ScenesTest {
protected:
    std::string assetRoot() const override { return writable; }
};

TEST_F(SoundPreloadTest, FirstUsePreloadsTheSixEffectsInOrderOnce) {
    clearLines();
    SoundManager* first = SoundManager::getInstance();
    std::vector<std::string> named;
    for (const auto& line : lines()) {
        for (const auto& file : kPreloadOrder) {
            if (line.find(file) != std::string::npos) named.push_back(file);
        }
    }
    EXPECT_EQ(named, kPreloadOrder);
    EXPECT_FLOAT_EQ(dv::AudioEngine::getInstance()->getEffectsVolume(), 0.5f);

    clearLines();
    EXPECT_EQ(SoundManager::getInstance(), first);
    EXPECT_TRUE(lines().empty());
}

TEST_F(ScenesTest, EachOperationPlaysItsFile) {
    SoundManager* sounds = SoundManager::getInstance();
    clearLines();
    sounds->tabSound();
    sounds->swipeSound();
    sounds->winSound();
    sounds->failSound();
    sounds->crackSound();
    sounds->winDoubleSound();
    EXPECT_EQ(lines(), (std::vector<std::string>{"sound tap.wav", "sound jump.wav", "sound getpoint.wav",
                                                 "sound hitwall.wav", "sound crack.wav", "sound getdoublepoint.wav"}));
}

// With neither sounds nor pictures in the asset folder, each preload and each picture the
// first scene asks for writes its line: every preload's must come before the first scene's.
TEST_F(SoundPreloadTest, LaunchLoadsTheSoundsBeforeTheFirstScene) {
    launch();
    const auto all = lines();
    const auto firstOfScene = std::find_if(
        all.begin(), all.end(), [](const std::string& line) { return line.find("AudioEngine:") == std::string::npos; });
    ASSERT_NE(firstOfScene, all.end()) << "the level selection asks for its pictures";
    std::vector<std::string> preloadedBefore;
    for (auto line = all.begin(); line != firstOfScene; ++line) {
        for (const auto& file : kPreloadOrder) {
            if (line->find(file) != std::string::npos) preloadedBefore.push_back(file);
        }
    }
    EXPECT_EQ(preloadedBefore, kPreloadOrder) << "first line of the scene: " << *firstOfScene;
    EXPECT_FLOAT_EQ(dv::AudioEngine::getInstance()->getEffectsVolume(), 0.5f);
}

TEST_F(ScenesTest, LaunchPlaysNoSound) {
    launch();
    for (const auto& line : lines()) EXPECT_EQ(line.find(".wav"), std::string::npos) << line;
}

}  // namespace
}  // namespace scenes_test
