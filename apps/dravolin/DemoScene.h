// DemoScene.h: a small scene that shows the engine alone (sprites, labels, a menu, draw-node
// hexagons, the tiled background, actions and a fade), and the application that runs it.
#pragma once

#include "dv/dv.h"

namespace dravolin::app {

class DemoScene : public dv::Scene {
public:
    static dv::Ptr<DemoScene> create(int page = 1);
    bool initWithPage(int page);

private:
    static constexpr float kHexRadius = 44.0f;

    void addBackgroundAndTitles(float w, float h);
    void addHoneycomb(float w, float h);
    void addPieces(float w, float h);
    void addMenu(float w);
    void listenForInput();

    int page_ = 1;
};

class DemoApplication : public dv::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace dravolin::app
