/*
 * Starts the game's engine without a window and tears it down again, resetting the singletons at
 * both ends so that runs in one process do not share state.
 */
#include "HeadlessGameRuntime.h"

#include "GameManager.h"
#include "SoundManager.h"
#include "game/GameConfig.h"
#include "game/GameServices.h"

namespace testsupport {

std::unique_ptr<dv::Runtime> startHeadlessGame(const std::string& assets, const std::string& writable, int widthPx,
                                               int heightPx) {
    GameManager::resetForTesting();
    SoundManager::resetForTesting();
    dv::RuntimeConfig config = dravolin::game::runtimeConfig();
    config.headless = true;
    config.widthPx = widthPx;
    config.heightPx = heightPx;
    config.assetRoot = assets;
    config.writablePath = writable;
    auto runtime = std::make_unique<dv::Runtime>(config);
    if (!runtime->ok()) return nullptr;
    return runtime;
}

void stopHeadlessGame(std::unique_ptr<dv::Runtime>& runtime) {
    // The runtime is destroyed first, while the services and singletons are still in place for its
    // teardown.
    runtime.reset();
    dravolin::game::uninstallGameServices();
    GameManager::resetForTesting();
    SoundManager::resetForTesting();
}

}  // namespace testsupport
