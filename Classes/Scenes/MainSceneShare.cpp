// Score sharing: the match scene as it is on screen, saved as a JPEG and handed to the host.
#include <string>

#include "GameCenterHelper.h"
#include "Scenes/MainScene.h"
#include "dv/Action.h"
#include "dv/Director.h"
#include "dv/Services.h"

namespace {
constexpr float kShareDelaySeconds = 1.0f;
}

void MainScene::captureScreen() {
    auto target = dv::RenderTexture::create(static_cast<int>(visibleWidth), static_cast<int>(visibleHeight),
                                            dv::PixelFormat::RGBA8888);
    if (!target) return;
    target->beginWithClear(1, 1, 1, 1);
    dv::Director::getInstance()->visitNode(this);
    target->end();
    // The file is written crash-safe (temporary file, rename); when it is not on disk whole
    // (a full disk), the engine has logged why and the host gets nothing.
    if (!target->saveToFile(kShareFileName, dv::ImageFormat::JPEG, false)) {
        dv::log("share: no picture to share");
        return;
    }

    const std::string path = dv::FileUtils::getInstance()->getWritablePath() + kShareFileName;
    runAction(dv::Sequence::create({dv::DelayTime::create(kShareDelaySeconds),
                                    dv::CallFunc::create([this, path] { willShowShareImageUrl(path); })}));
}

void MainScene::willShowShareImageUrl(const std::string& path) { GameCenterHelper::showShareOption(path.c_str()); }
