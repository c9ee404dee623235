// BaseLayer.h — the common base of every layer the game places in a scene.
//
// Records the visible size and the scale factor at construction (the same five fields as
// BaseScene) and turns a release of the back key (key code 6) into onBackmenuButton(),
// once init() has switched the layer's key events on.
#pragma once

#include "dv/Base.h"
#include "dv/Node.h"

namespace dv {
class Event;
}

class BaseLayer : public dv::Layer {
public:
    BaseLayer();

    // The engine layer's initialiser, then key events on. False only when the engine's
    // initialiser fails.
    bool init() override;

    // Key code 6 (back, shared with escape) calls onBackmenuButton(); other keys do nothing.
    void onKeyReleased(int keyCode, dv::Event* event) override;

    // What the back key does on this layer: nothing here.
    virtual void onBackmenuButton();

    // Filled by the constructor, never changed afterwards.
    const float visibleHeight;
    const float visibleWidth;
    const float halfVisibleHeight;
    const float halfVisibleWidth;
    const float scaleFactor;
};
