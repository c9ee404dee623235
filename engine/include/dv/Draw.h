// Draw.h: draw nodes (filled polygons with outlines) and the textured, repeating polygon fill.
#pragma once

#include <vector>

#include "dv/Render.h"

#include "dv/Node.h"
#include "dv/Sprite.h"

namespace dv {

// Accumulates shapes in its own coordinates until clear(). Polygons may be convex or
// concave-free simple (triangulated as a fan for convex input); the outline is a band of
// the given width centred on the edges, drawn over the fill.
class DrawNode : public Node {
public:
    static Ptr<DrawNode> create();
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, float width, const Color4F& color);
    void clear();
    size_t getPolygonCount() const;  // shapes currently held (for tests)

    void draw(Renderer& renderer, const Mat3& transform, const Tint& tint) override;

private:
    struct LocalVertex {
        Vec2 p;
        Color4B color;
    };
    std::vector<LocalVertex> vertices_;
    std::vector<int> indices_;
    size_t shapes_ = 0;
    void addFan(const Vec2* points, int count, Color4B color);
};

// Fills a simple polygon with a repeated texture. Each vertex (x, y) gets texture
// coordinates u = x * s / W, v = 1 - y * s / W, W the texture width in pixels (both axes),
// s the content scale factor; both wraps repeat, both filters nearest.
class PRFilledPolygon : public Node {
public:
    static Ptr<PRFilledPolygon> filledPolygonWithPointsAndTexture(const std::vector<Vec2>& points, Texture2D* texture);
    // For tests: the texture coordinate given to a vertex.
    Vec2 texCoordForVertex(const Vec2& vertex) const;
    size_t getTriangleCount() const { return indices_.size() / 3; }

    void draw(Renderer& renderer, const Mat3& transform, const Tint& tint) override;

private:
    // The polygon is triangulated and cut along the texture's tile grid, so every piece
    // maps into one copy of the texture (backends need no repeat mode).
    void build(const std::vector<Vec2>& points);
    Ptr<Texture2D> texture_;
    struct Piece {
        Vec2 p;
        Vec2 uv;
    };
    std::vector<Piece> vertices_;
    std::vector<int> indices_;
};

}  // namespace dv
