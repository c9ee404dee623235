// Draw.cpp: draw nodes and the repeating textured polygon fill.
#include "dv/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core.h"
#include "VertexColor.h"
#include "dv/Director.h"

namespace dv {

// --- DrawNode ---------------------------------------------------------------------------
Ptr<DrawNode> DrawNode::create() {
    // Ptr owns the node from the start, so a failed init releases it on the early return and the
    // caller gets nullptr.
    Ptr<DrawNode> n(new DrawNode());
    if (!n->init()) return nullptr;
    n->setAnchorPoint({0, 0});
    return n;
}

// Adds a triangle fan around pts[0]: four points give the triangles (0,1,2) and (0,2,3). It covers
// the outline properly when that outline is convex. `base` is the index of the first new vertex,
// so shapes added earlier keep their own indices. With fewer than three points no triangle is
// made.
void DrawNode::addFan(const Vec2* pts, int count, Color4B color) {
    markFrameDirty();
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < count; ++i) vertices_.push_back({pts[i], color});
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void DrawNode::drawPolygon(const Vec2* pts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    // Builds the fill with addFan and the border as a closed band of quads along the outline. The
    // points may run in either direction, because the sign of the area picks the outward side.
    if (!pts || count < 3) return;
    // Callers often close the outline by repeating the first point; a repeated point has
    // no edge direction, so drop repeats (consecutive and closing) before building.
    std::vector<Vec2> unique;
    unique.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Compares with the last point kept, not the previous input point, so a run of tiny steps
        // is dropped until it has moved 1e-4 away.
        if (!unique.empty() && unique.back().distance(pts[i]) < 1e-4f) continue;
        unique.push_back(pts[i]);
    }
    while (unique.size() > 1 && unique.back().distance(unique.front()) < 1e-4f) unique.pop_back();
    if (unique.size() < 3) return;
    // From here on pts and count describe the cleaned copy, which lives until the method returns.
    // A closed square passed as five points continues with count 4.
    pts = unique.data();
    count = static_cast<int>(unique.size());
    ++shapes_;
    // A fill alpha of zero skips the fan and leaves just the outline, which is how plainRing in
    // Focus.cpp uses this method.
    if (fill.a > 0) addFan(pts, count, toColor4B(fill));
    if (borderWidth <= 0 || borderColor.a <= 0) return;
    // Signed area decides which side is outside.
    float area = 0;
    // The sum is twice the signed area. The square (0,0), (2,0), (2,2), (0,2) gives 0 + 4 + 4 + 0
    // = 8, positive for this counter-clockwise order; the reverse order gives -8.
    for (int i = 0; i < count; ++i) {
        const Vec2& a = pts[i];
        const Vec2& b = pts[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    float side = area >= 0 ? 1.0f : -1.0f;
    float half = borderWidth / 2;
    // Unit normal of the edge from a to b, turned outward by `side`. On a counter-clockwise
    // outline the bottom edge (0,0) to (2,0) has d = (2,0) and gives (0,-1), which points down and
    // away from the shape.
    auto normal = [&](Vec2 a, Vec2 b) {
        Vec2 d = b - a;
        float len = d.length();
        if (len == 0) return Vec2();
        return Vec2(d.y / len * side, -d.x / len * side);  // outward
    };
    Color4B bc = toColor4B(borderColor);
    int base = static_cast<int>(vertices_.size());
    // Every corner gets two vertices, outer then inner, pushed along the bisector of its two edge
    // normals so that neighbouring border pieces share them and meet without a gap.
    for (int i = 0; i < count; ++i) {
        Vec2 prev = pts[(i + count - 1) % count], cur = pts[i], next = pts[(i + 1) % count];
        Vec2 n1 = normal(prev, cur), n2 = normal(cur, next);
        Vec2 m = n1 + n2;
        float ml = m.length();
        // Used as it stands when the two normals cancel out, which happens where the outline folds
        // straight back and the bisector has no direction.
        Vec2 offset = n1 * half;
        if (ml > 1e-4f) {
            m = m / ml;
            // Cosine of the angle between bisector and edge normal. Dividing by it keeps the
            // border at full width: with borderWidth 3 a right-angled corner has cosA 0.707, so
            // 1.5 becomes about 2.12 along the diagonal, or 1.5 on each axis. The floor of 0.25
            // caps the length at four times `half`.
            float cosA = m.x * n1.x + m.y * n1.y;
            float len = half / std::max(cosA, 0.25f);  // limit very sharp mitres
            offset = m * len;
        }
        vertices_.push_back({cur + offset, bc});
        vertices_.push_back({cur - offset, bc});
    }
    // Joins each corner pair to the next with two triangles. Outer vertices sit at even offsets
    // from base and inner ones at odd offsets, in the order pushed above. The modulo links the
    // last corner back to the first, so a square makes 8 vertices and 24 indices.
    for (int i = 0; i < count; ++i) {
        int o0 = base + 2 * i, i0 = o0 + 1;
        int o1 = base + 2 * ((i + 1) % count), i1 = o1 + 1;
        indices_.insert(indices_.end(), {o0, o1, i1, o0, i1, i0});
    }
}

// `o` and `d` are opposite corners, not an origin and a size: (1,1) and (4,3) give a rectangle 3
// wide and 2 high.
void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    ++shapes_;
    addFan(pts, 4, toColor4B(color));
}

// Draws the line as a rectangle with flat ends exactly at `from` and `to`. For (0,0) to (10,0) and
// width 2, n is (0,1) and the corners are (0,1), (10,1), (10,-1), (0,-1).
void DrawNode::drawLine(const Vec2& from, const Vec2& to, float width, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    // A line without length has no direction, and the division below needs a non-zero len.
    if (len == 0) return;
    Vec2 n(-d.y / len * width / 2, d.x / len * width / 2);
    Vec2 pts[4] = {from + n, to + n, to - n, from - n};
    ++shapes_;
    addFan(pts, 4, toColor4B(color));
}

void DrawNode::clear() {
    // An already empty node looks the same after clearing, so no new frame is asked for.
    if (!vertices_.empty()) markFrameDirty();
    vertices_.clear();
    indices_.clear();
    shapes_ = 0;
}
// Counts accepted draw calls, not triangles: a polygon with fill and border is one, and a rejected
// polygon or zero-length line is none.
size_t DrawNode::getPolygonCount() const { return shapes_; }

// Transforms the stored local points on the CPU and writes them into the space that beginShape
// hands out. The stored vertices stay untouched, so the same shapes can be drawn again with
// another matrix or tint.
void DrawNode::draw(Renderer& r, const Mat3& m, const Tint& t) {
    if (vertices_.empty() || t.a <= 0) return;
    int* idx = nullptr;
    int base = 0;
    Vertex* v = r.beginShape(nullptr, BlendMode::Alpha, static_cast<int>(vertices_.size()),
                             static_cast<int>(indices_.size()), idx, base);
    // A neutral tint would leave the colours as they are, so tintColor is skipped for the whole
    // node.
    bool plain = t.r == 1 && t.g == 1 && t.b == 1 && t.a == 1;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const auto& lv = vertices_[i];
        v[i].x = m.a * lv.p.x + m.c * lv.p.y + m.tx;
        v[i].y = m.b * lv.p.x + m.d * lv.p.y + m.ty;
        v[i].color = plain ? lv.color : tintColor(lv.color, t);
        v[i].u = v[i].v = 0;
    }
    // Stored indices count from this node's first vertex; `base` moves them to where beginShape
    // placed the vertices.
    for (size_t i = 0; i < indices_.size(); ++i) idx[i] = indices_[i] + base;
}

// --- PRFilledPolygon --------------------------------------------------------------------
namespace {

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero when
// the points are in line. For (0,0), (1,0), (0,1) it is 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point is outside when it lies left of one edge and right of another. Points on an edge count
// as inside, and the test works for both windings.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Ear clipping of a simple polygon; returns index triples.
std::vector<int> triangulate(const std::vector<Vec2>& pts) {
    std::vector<int> out;
    int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    // The corners not yet cut off, as indices into pts. Working on indices leaves pts unchanged
    // and gives triples that the caller can look up in its own list.
    std::vector<int> idx(n);
    float area = 0;
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
    }
    // Brings the ring into counter-clockwise order, so that below a positive cross product marks a
    // convex corner.
    if (area < 0) std::reverse(idx.begin(), idx.end());
    int guard = 0;
    // Each pass cuts off one ear and shortens the ring by one, down to the last triangle. Five
    // points take two passes and end with three triangles, or nine indices. The guard bounds the
    // number of passes.
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            // A corner that bends inward or lies on a straight line cannot be an ear.
            if (cross(pts[a], pts[b], pts[c]) <= 0) continue;
            bool ear = true;
            for (int k = 0; k < m && ear; ++k) {
                int p = idx[k];
                if (p == a || p == b || p == c) continue;
                // Another corner inside the triangle means that cutting it off would take away
                // area outside the polygon.
                if (inTriangle(pts[p], pts[a], pts[b], pts[c])) ear = false;
            }
            if (!ear) continue;
            out.insert(out.end(), {a, b, c});
            // The erase makes m and the positions after i out of date, so the scan breaks off and
            // starts again on the shorter ring.
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fall back to a fan of what is left
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}

// Looks at the turn at each corner, wrapping round the end. Left and right turns together mean not
// convex; straight corners have a cross product of zero and do not count.
bool isConvex(const std::vector<Vec2>& pts) {
    const size_t n = pts.size();
    bool negative = false, positive = false;
    for (size_t i = 0; i < n; ++i) {
        float c = cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
        negative = negative || c < 0;
        positive = positive || c > 0;
    }
    return !(negative && positive);
}

// Sutherland-Hodgman clip of a convex polygon against an axis-aligned box.
std::vector<Vec2> clipToBox(std::vector<Vec2> poly, float x0, float y0, float x1, float y1) {
    // One pass replaces poly with its part on one side of a line. It keeps the points inside and
    // adds a crossing wherever an edge changes sides. Clipping (0,0), (4,0), (0,4) to x <= 2 gives
    // (0,0), (2,0), (2,2), (0,4).
    auto clip = [&](auto inside, auto intersect) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(intersect(a, b));
        }
        poly = std::move(out);
    };
    // Called just for edges whose ends lie on different sides of x, so b.x - a.x is not zero. The
    // result takes x itself rather than an interpolated value, so pieces on both sides of a tile
    // line share exactly that coordinate.
    auto lerpX = [](Vec2 a, Vec2 b, float x) {
        float t = (x - a.x) / (b.x - a.x);
        return Vec2(x, a.y + (b.y - a.y) * t);
    };
    auto lerpY = [](Vec2 a, Vec2 b, float y) {
        float t = (y - a.y) / (b.y - a.y);
        return Vec2(a.x + (b.x - a.x) * t, y);
    };
    // The four passes each work on the result of the one before. Points exactly on a border count
    // as inside, so a shape that just fits the box is kept whole.
    clip([&](Vec2 p) { return p.x >= x0; }, [&](Vec2 a, Vec2 b) { return lerpX(a, b, x0); });
    if (poly.empty()) return poly;
    clip([&](Vec2 p) { return p.x <= x1; }, [&](Vec2 a, Vec2 b) { return lerpX(a, b, x1); });
    if (poly.empty()) return poly;
    clip([&](Vec2 p) { return p.y >= y0; }, [&](Vec2 a, Vec2 b) { return lerpY(a, b, y0); });
    if (poly.empty()) return poly;
    clip([&](Vec2 p) { return p.y <= y1; }, [&](Vec2 a, Vec2 b) { return lerpY(a, b, y1); });
    return poly;
}

}  // namespace

Ptr<PRFilledPolygon> PRFilledPolygon::filledPolygonWithPointsAndTexture(const std::vector<Vec2>& points,
                                                                        Texture2D* texture) {
    // Checked here because build reads points[0] and the texture without testing them.
    if (!texture || points.size() < 3) {
        log("PRFilledPolygon: needs a texture and at least three points");
        return nullptr;
    }
    Ptr<PRFilledPolygon> p(new PRFilledPolygon());
    if (!p->init()) return nullptr;
    p->setAnchorPoint({0, 0});
    // The texture has to be in place before build, which takes the tile size and the texture
    // coordinates from it.
    p->texture_ = texture;
    texture->setTexParameters(Texture2D::Filter::Nearest, Texture2D::Filter::Nearest, Texture2D::Wrap::Repeat,
                              Texture2D::Wrap::Repeat);
    p->build(points);
    return p;
}

// Maps a local point to the endlessly repeated picture, with v running against y. The width
// divides both axes, so one repetition is square. With s = 2 and a width of 128, the point (64,
// 32) gives u = 1 and v = 0.5.
Vec2 PRFilledPolygon::texCoordForVertex(const Vec2& v) const {
    // s x the picture's own scale: a "@2x" pattern tiles at the same design size.
    float s = Director::getInstance()->getContentScaleFactor() * (texture_ ? texture_->getScale() : 1.0f);
    float w = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1.0f;
    return Vec2(v.x * s / w, 1.0f - v.y * s / w);
}

// Replaces the geometry: the polygon is split into convex parts, each part is cut along the tile
// grid, and every piece becomes a small fan with its own texture coordinates.
void PRFilledPolygon::build(const std::vector<Vec2>& points) {
    markFrameDirty();
    vertices_.clear();
    indices_.clear();
    float s = Director::getInstance()->getContentScaleFactor() * texture_->getScale();
    float w = static_cast<float>(texture_->getPixelsWide());
    // A picture 128 pixels wide at s = 2 repeats every 64 points. The grid starts at the node's
    // origin, not at the polygon's corner, so polygons placed in the same space line up in their
    // pattern.
    float tile = w / s;  // points per repetition, both axes
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The size reaches from the origin to the far corner, so a polygon from x = 10 to x = 50 has a
    // width of 50, not 40.
    setContentSize(Size(maxX, maxY));
    // A convex polygon (the usual screen rectangle) is cut into tiles whole; anything else
    // is triangulated first. Cutting the whole polygon keeps the triangulation's diagonals
    // out of the picture: two pieces cut separately from either side of a diagonal would
    // not share their vertices exactly and leave hairline cracks.
    std::vector<std::vector<Vec2>> parts;
    if (isConvex(points)) {
        parts.push_back(points);
    } else {
        std::vector<int> tris = triangulate(points);
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            parts.push_back({points[tris[t]], points[tris[t + 1]], points[tris[t + 2]]});
    }
    for (const auto& part : parts) {
        // The bounds of this part alone limit the tiles to visit, which keeps small triangles from
        // walking the grid of the whole polygon.
        float lowX = part[0].x, highX = lowX, lowY = part[0].y, highY = lowY;
        for (auto& p : part) {
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        // Rounds outward to whole tiles. With tile = 64, a part from x = 10 to x = 130 covers
        // tiles 0, 1 and 2; one that starts at x = -10 begins at tile -1.
        float tx0 = std::floor(lowX / tile), tx1 = std::ceil(highX / tile);
        float ty0 = std::floor(lowY / tile), ty1 = std::ceil(highY / tile);
        for (float ty = ty0; ty < ty1; ++ty)
            for (float tx = tx0; tx < tx1; ++tx) {
                auto piece = clipToBox(part, tx * tile, ty * tile, (tx + 1) * tile, (ty + 1) * tile);
                // A tile within the bounds can still miss the part, for example beside a slanted
                // edge, and then no polygon is left.
                if (piece.size() < 3) continue;
                // u = x s / W and v = 1 - y s / W, shifted into this tile's copy.
                auto vertexAt = [&](Vec2 p) {
                    // The shift brings the coordinates into 0 to 1. With tile = 64, the point
                    // (100, 100) lies in tile (1, 1): u goes from 1.5625 to 0.5625 and v from
                    // -0.5625 to 0.4375.
                    Vec2 uv = texCoordForVertex(p);
                    vertices_.push_back({p, Vec2(uv.x - tx, uv.y + ty)});
                };
                // Taken before the piece's vertices are added, so it names the first of them.
                // Pieces do not share vertices, because the same point needs different texture
                // coordinates in two tiles.
                int base = static_cast<int>(vertices_.size());
                for (auto& p : piece) vertexAt(p);
                // A fan is enough here, since a convex part clipped to a box stays convex.
                for (size_t k = 1; k + 1 < piece.size(); ++k)
                    indices_.insert(indices_.end(), {base, base + static_cast<int>(k), base + static_cast<int>(k) + 1});
            }
    }
}

void PRFilledPolygon::draw(Renderer& r, const Mat3& m, const Tint& t) {
    if (vertices_.empty() || t.a <= 0) return;
    // The polygon has no colours of its own, so one tint colour serves all vertices.
    Color4B c = tintToColor(t);
    int* idx = nullptr;
    int base = 0;
    Vertex* v = r.beginShape(texture_.get(), BlendMode::Alpha, static_cast<int>(vertices_.size()),
                             static_cast<int>(indices_.size()), idx, base);
    // Tile edges land on whole target pixels: a tile piece is an axis-aligned textured
    // rectangle, which a rasterizer may fill as a whole-pixel copy, so two neighbours meeting
    // between pixels could otherwise both leave the pixel of their shared edge uncovered.
    for (size_t i = 0; i < vertices_.size(); ++i) {
        // Two pieces hold the same local coordinate on their common tile line, so they round to
        // the same pixel and stay joined.
        Vec2 p = m.apply(vertices_[i].p);
        v[i] = {std::round(p.x), std::round(p.y), c, vertices_[i].uv.x, vertices_[i].uv.y};
    }
    for (size_t i = 0; i < indices_.size(); ++i) idx[i] = indices_[i] + base;
}

}  // namespace dv
