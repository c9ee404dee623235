// Internal.h: engine-private state shared between the engine's source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv/Action.h"
#include "dv/Node.h"
#include "dv/Render.h"

namespace dv {

struct Node::Impl {
    std::vector<Ptr<Node>> children;
    bool childrenDirty = false;
    std::string name;
    int tag = Node::INVALID_TAG;
    int z = 0;
    uint64_t arrival = 0;
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    bool ignoreAnchor = false;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    Size contentSize;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color;
    bool cascadeOpacity = false;
    bool cascadeColor = false;
    bool running = false;
    bool updateScheduled = false;
    int listenerCount = 0;
    std::vector<Ptr<Action>> actions;
    Node::AccessibleDescriber describe;
    bool describeHolds = false;
};

// Engine files reach into nodes through this one door.
struct NodeAccess {
    static Node::Impl& impl(Node* n) { return *n->impl_; }
    static const Node::Impl& impl(const Node* n) { return *n->impl_; }
    static void sortChildren(const Node* n);
    // Every running node under (and including) root, parents before children.
    static void collectRunning(Node* root, std::vector<Ptr<Node>>& out);
    // Advances the node's actions by dt (those started in this frame wait). True when the
    // node still has actions afterwards.
    static bool stepActions(Node* n, double dt, uint64_t frame);
};

// True the first time a run reports the problem `key` ("sprite frame NAME", ...): a
// missing or damaged thing gets one log line a run, however often it is used.
bool firstReport(const std::string& key);

// Backend state the engine's files share (kept by the core, Core.h).
namespace backend_state {
RenderBackend* current();
uint64_t generation();    // changes every time a backend starts or stops
uint64_t currentFrame();  // frame number being stepped (Director)
}  // namespace backend_state

// Image decoding and encoding (stb). On the desktop (PngDecode.cpp, libpng) pictures are PNG
// files only (by their signature); in the page (backend/web/WebPictures.cpp) they are the
// pixels the browser decoded, which the page put in place of each picture file. pictureSize
// reads the size from the header alone, and decodeImage refuses a picture wider or higher
// than maxSide before decoding anything.
bool pictureSize(const std::vector<unsigned char>& bytes, int& w, int& h, std::string& error);
bool decodeImage(const std::vector<unsigned char>& bytes, int& w, int& h, std::vector<uint8_t>& rgba,
                 std::string& error, int maxSide);
// Encode in memory, then replace the file crash-safe (a temporary file and a rename), so a
// failed write (a full disk) leaves the previous file or none, never a cut one. False with
// `problem` set when the picture is not on disk whole.
[[nodiscard]] bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
                            std::string& problem);
[[nodiscard]] bool writeJpegRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
                                std::string& problem);

Color4B toColor4B(const Color4F& c);
inline Color4B tintColor(Color4B c, const Tint& t) {
    return {static_cast<uint8_t>(c.r * t.r + 0.5f), static_cast<uint8_t>(c.g * t.g + 0.5f),
            static_cast<uint8_t>(c.b * t.b + 0.5f), static_cast<uint8_t>(c.a * t.a + 0.5f)};
}
inline Color4B tintToColor(const Tint& t) {
    return {static_cast<uint8_t>(255 * t.r + 0.5f), static_cast<uint8_t>(255 * t.g + 0.5f),
            static_cast<uint8_t>(255 * t.b + 0.5f), static_cast<uint8_t>(255 * t.a + 0.5f)};
}

namespace runtime_state {
bool headless();
void requestQuit();
bool quitRequested();
}  // namespace runtime_state

}  // namespace dv
