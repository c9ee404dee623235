// HexaDrawNode.h — one hexagonal cell: a filled hexagon with an outline (child "drawer",
// corners at -30, 30, 90, 150, 210, 270 degrees) and, for an opaque outline, the flash
// sprite "flashbg" ("img_forcusing_hexnode.png", scale 0 until a flash grows it).
//
// The node stays at its default position; `center` places the drawing in the parent.
#pragma once

#include <array>

#include "dv/Base.h"
#include "dv/Node.h"

class HexaDrawNode : public dv::Node {
public:
    static constexpr const char* kFlashPicture = "img_forcusing_hexnode.png";
    static constexpr float kOutlineWidth = 2.0f;

    // highlighted false: black outline (0,0,0,1), fill (0.65,0.6,0.65,0.7), with a flash
    // sprite. highlighted true: outline (1,1,1,0.2), fill (1,1,1,0.6), radius less a tenth,
    // no flash sprite.
    static dv::Ptr<HexaDrawNode> create(const dv::Vec2& position, float radius, bool highlighted);
    // No outline (0,0,0,0), the given fill, no flash sprite.
    static dv::Ptr<HexaDrawNode> create(const dv::Vec2& position, float radius, const dv::Color4F& fill);
    ~HexaDrawNode() override;

    using dv::Node::init;
    bool init(const dv::Vec2& position, float radius, const dv::Color4F& border, const dv::Color4F& fill);

    // Redraws the hexagon around a new centre (the flash sprite stays where it is).
    void updatePosition(const dv::Vec2& position);
    // Flash sprite at scale `progress` below 1.0, at scale 0 from 1.0 on.
    void runFlashWithScale(float progress);

    // The closed outline: six corners and the first one again.
    std::array<dv::Vec2, 7> hexagonPoints() const;

    float radius = 0.0f;
    dv::Vec2 center;
    dv::Color4F borderColor{0, 0, 0, 0};
    dv::Color4F fillColor{0, 0, 0, 0};

private:
    void drawHexagon();
};
