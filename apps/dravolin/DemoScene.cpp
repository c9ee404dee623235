// DemoScene.cpp: the engine's demo scene.
#include "DemoScene.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace dravolin::app {

namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A glossy ball: a shaded disc with a highlight, generated so the demo needs no files.
dv::Texture2D* ballTexture(const char* key, dv::Color3B base) {
    // The key alone decides what is returned, so base matters only on the first call for a key.
    auto* cache = dv::TextureCache::getInstance();
    if (auto* t = cache->getTextureForKey(key)) return t;
    const int n = 48;
    std::vector<uint8_t> px(n * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps pixel centres to the range -1 to 1: x = 0 gives (0.5 - 24) / 24, about -0.98,
            // and x = 47 gives about 0.98.
            float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
            float d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the disc keep the zeros of the vector and stay transparent.
            if (d > 1) continue;
            // The highlight is centred at (-0.35, -0.4), off the middle of the ball, and fades to
            // nothing at a distance of 1 / 2.2, about 0.45.
            float hx = dx + 0.35f, hy = dy + 0.4f;
            float shine = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) * 2.2f);
            // Full colour in the middle, falling to 0.55 of it at the rim.
            float shade = 0.55f + 0.45f * (1 - d);
            uint8_t* p = &px[(y * n + x) * 4];
            p[0] = static_cast<uint8_t>(std::min(255.0f, base.r * shade + 255 * shine));
            p[1] = static_cast<uint8_t>(std::min(255.0f, base.g * shade + 255 * shine));
            p[2] = static_cast<uint8_t>(std::min(255.0f, base.b * shade + 255 * shine));
            // (1 - d) * 24 is the distance to the rim in pixels, so alpha falls from full to zero
            // over the last pixel and the edge looks smooth.
            p[3] = static_cast<uint8_t>(255 * std::min(1.0f, (1 - d) * n / 2));
        }
    return cache->addImageFromPixels(key, n, n, px.data());
}

// Prefers the image file and falls back to a generated pattern when the file is absent or does not
// load. Only the generated one is stored under "demo:pattern".
dv::Texture2D* patternTexture() {
    auto* cache = dv::TextureCache::getInstance();
    if (auto* t = cache->getTextureForKey("demo:pattern")) return t;
    if (dv::FileUtils::getInstance()->isFileExist("bg_pattern_1.png"))
        if (auto* t = cache->addImage("bg_pattern_1.png")) return t;
    const int n = 64;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Checks of 32 pixels in a tile of 64 make two by two, so the pattern continues
            // without a seam when the tile is repeated.
            bool dark = ((x / 32) + (y / 32)) % 2 == 0;
            uint8_t* p = &px[(y * n + x) * 4];
            p[0] = dark ? 36 : 44;
            p[1] = dark ? 58 : 70;
            p[2] = dark ? 86 : 100;
            p[3] = 255;
        }
    return cache->addImageFromPixels("demo:pattern", n, n, px.data());
}

std::string fontFile() {
    if (dv::FileUtils::getInstance()->isFileExist("Marker Felt.ttf")) return "Marker Felt.ttf";
    return kFallbackFont;
}

void addHexagon(dv::Node* parent, dv::Vec2 c, float r, dv::Color4F fill, dv::Color4F line) {
    auto hex = dv::DrawNode::create();
    dv::Vec2 pts[6];
    for (int i = 0; i < 6; ++i) {
        // Starting at 30 degrees puts corners at 90 and 270, so the hexagon stands on a point. The
        // spacing in addHoneycomb relies on that orientation.
        float a = static_cast<float>(M_PI / 3 * i + M_PI / 6);
        pts[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    hex->drawPolygon(pts, 6, fill, 3, line);
    parent->addChild(hex, 1);
}

}  // namespace

dv::Ptr<DemoScene> DemoScene::create(int page) {
    dv::Ptr<DemoScene> s(new DemoScene());
    return s->initWithPage(page) ? s : nullptr;
}

// The base class is set up first, and page_ is stored before the titles are built because the
// subtitle prints it. The helpers add their nodes with explicit z-orders, from 0 for the
// background to 5 for the menu.
bool DemoScene::initWithPage(int page) {
    if (!dv::Scene::init()) return false;
    page_ = page;
    const dv::Size vis = dv::Director::getInstance()->getVisibleSize();
    addBackgroundAndTitles(vis.width, vis.height);
    addHoneycomb(vis.width, vis.height);
    addPieces(vis.width, vis.height);
    addMenu(vis.width);
    listenForInput();
    return true;
}

void DemoScene::addBackgroundAndTitles(float w, float h) {
    auto bg =
        dv::PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {w, 0}, {w, h}, {0, h}}, patternTexture());
    if (bg) addChild(bg, 0);

    // The banner takes the top 170 units; the title at h - 70 and the page number at h - 135 are
    // placed within that band.
    auto banner = dv::LayerColor::create({20, 110, 60, 230}, w, 170);
    banner->setPosition(0, h - 170);
    addChild(banner, 1);
    if (auto title = dv::Label::createWithTTF("dv engine demo", fontFile(), 52)) {
        title->setPosition(w / 2, h - 70);
        addChild(title, 2, "title");
    }
    char sub[64];
    std::snprintf(sub, sizeof sub, "page %d", page_);
    if (auto subtitle = dv::Label::createWithTTF(sub, fontFile(), 30)) {
        subtitle->setColor({255, 230, 140});
        subtitle->setPosition(w / 2, h - 135);
        addChild(subtitle, 2, "page");
    }
    // This label is optional: without the font file the scene simply lacks it.
    if (dv::FileUtils::getInstance()->isFileExist("defaultfont.fnt")) {
        if (auto bm = dv::Label::createWithBMFont("defaultfont.fnt", "Bitmap font label")) {
            bm->setPosition(w / 2, 300);
            addChild(bm, 2, "bmfont");
        }
    }
}

// A honeycomb of draw-node hexagons.
void DemoScene::addHoneycomb(float w, float h) {
    const float r = kHexRadius;
    // For hexagons standing on a point, neighbours in a row are sqrt(3) * r apart, about 76.2 for
    // r = 44, and rows are 1.5 * r apart, here 66.
    const float dx = r * std::sqrt(3.0f), dy = r * 1.5f;
    for (int q = -2; q <= 2; ++q)
        for (int rr = -2; rr <= 2; ++rr) {
            // q and rr are slanted axes, so the 5 by 5 loop covers a rhombus. Dropping cells with
            // |q + rr| above 2 cuts two corners and leaves a hexagon of 19 cells.
            if (std::abs(q + rr) > 2) continue;
            // Each row shifts by half a cell: q = 0, rr = 1 lies dx / 2 to the side and dy along
            // the other axis.
            dv::Vec2 c{w / 2 + dx * (q + rr / 2.0f), h / 2 + 40 + dy * rr};
            bool centre = q == 0 && rr == 0;
            // Drawn at radius 42 while the spacing uses 44, which leaves a narrow gap between the
            // fills.
            addHexagon(this, c, r - 2,
                       centre ? dv::Color4F{0.95f, 0.75f, 0.2f, 1} : dv::Color4F{0.15f, 0.3f, 0.45f, 0.9f},
                       dv::Color4F{0.6f, 0.85f, 1, 1});
        }
}

// Pieces in one batch, with actions: a slide, a fade-in, an elastic pop and a blink.
void DemoScene::addPieces(float w, float h) {
    const float dx = kHexRadius * std::sqrt(3.0f);
    auto* dark = ballTexture("demo:ball-dark", {70, 70, 90});
    auto* light = ballTexture("demo:ball-light", {230, 230, 240});
    (void)light;
    // This key is the one ballTexture stored the dark ball under, so that call has to come first.
    auto batch = dv::SpriteBatchNode::create("demo:ball-dark");
    if (!batch) {
        batch = dv::make<dv::SpriteBatchNode>();
    }
    addChild(batch, 3);
    std::vector<dv::Ptr<dv::FiniteTimeAction>> group;
    for (int i = 0; i < 6; ++i) {
        auto s = dv::Sprite::createWithTexture(dark);
        // Steps of 60 degrees at distance dx, the spacing between neighbouring cells, so each ball
        // slides from the middle onto one of the six cells around the centre. For i = 1 the target
        // is (dx / 2, 66) from the centre, the same place as cell q = 0, rr = 1.
        float a = static_cast<float>(M_PI / 3 * i);
        dv::Vec2 target{w / 2 + dx * std::cos(a), h / 2 + 40 + dx * std::sin(a)};
        s->setPosition(w / 2, h / 2 + 40);
        s->setScale(1.2f);
        batch->addChild(s);
        // Each action is bound to its own sprite, so one runAction on the scene can drive them
        // all.
        group.push_back(dv::TargetedAction::create(s, dv::MoveTo::create(0.4f, target)));
    }
    auto lightPiece = dv::Sprite::createWithTexture(light);
    lightPiece->setPosition(w / 2, h / 2 + 40);
    lightPiece->setScale(0.2f);
    addChild(lightPiece, 4, "light");
    group.push_back(
        dv::TargetedAction::create(lightPiece, dv::EaseElasticOut::create(dv::ScaleTo::create(0.8f, 1.3f), 0.3f)));
    // Spawn runs the group side by side: the slides end after 0.4 seconds, the pop of the light
    // ball after 0.8.
    runAction(dv::Spawn::create(group));
}

void DemoScene::addMenu(float w) {
    // addPieces has already put this texture in the cache, so it is fetched, not drawn again.
    auto* light = ballTexture("demo:ball-light", {230, 230, 240});
    // The font name and size are settings of the class, not of one item, so they are made before
    // the item is created.
    dv::MenuItemFont::setFontName(fontFile());
    dv::MenuItemFont::setFontSize(40);
    // A menu: a text item that fades to the next page, and a ball item that blinks.
    auto next = dv::MenuItemFont::create("Next page", [](dv::Ref*) {
        dv::log("demo: next page");
        if (dv::FileUtils::getInstance()->isFileExist("tap.wav")) dv::AudioEngine::getInstance()->playEffect("tap.wav");
        int p = 1;
        // The lambda captures nothing and asks the director for the current page. If the running
        // scene is not a DemoScene, the cast gives null and the next page is 1.
        if (auto* cur = dynamic_cast<DemoScene*>(dv::Director::getInstance()->getRunningScene())) p = cur->page_ + 1;
        dv::Director::getInstance()->replaceScene(dv::TransitionFade::create(0.5f, DemoScene::create(p)));
    });
    if (next) next->setPosition(w / 2, 190);
    auto blinker = dv::MenuItemSprite::create(dv::Sprite::createWithTexture(light), nullptr, [](dv::Ref* sender) {
        dv::log("demo: blink");
        static_cast<dv::Node*>(sender)->runAction(dv::Blink::create(1.0f, 4));
    });
    if (blinker) blinker->setPosition(w / 2 + 200, 190);
    std::vector<dv::Ptr<dv::MenuItem>> items;
    // Items that could not be created are left out, and the menu is built from the rest.
    if (next) items.push_back(next);
    if (blinker) items.push_back(blinker);
    auto menu = dv::Menu::createWithArray(items);
    addChild(menu, 5, "menu");
}

void DemoScene::listenForInput() {
    // Taps elsewhere are logged; the back key ends the demo.
    auto touch = dv::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [](dv::Touch* t, dv::Event*) {
        dv::log("demo: tap at %.0f %.0f", t->getLocation().x, t->getLocation().y);
        return true;
    };
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    auto keys = dv::EventListenerKeyboard::create();
    keys->onKeyReleased = [](int code, dv::Event*) {
        if (code != dv::KeyCode::BACK) return;
        dv::log("demo: back");
        dv::Director::getInstance()->popScene();
    };
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

// Reuses a view that is already set, and creates one otherwise. The design size has to be set
// before the scene is created, because initWithPage lays everything out from the visible size.
bool DemoApplication::applicationDidFinishLaunching() {
    auto* d = dv::Director::getInstance();
    if (!d->getView()) d->setView(dv::View::create("dv demo"));
    d->getView()->setDesignResolutionSize(640, 1136, dv::ResolutionPolicy::FIXED_WIDTH);
    d->setAnimationInterval(1.0 / 60);
    d->runWithScene(DemoScene::create(1));
    return true;
}
// Paired with startAnimation below, so the demo does not animate while it is in the background.
void DemoApplication::applicationDidEnterBackground() { dv::Director::getInstance()->stopAnimation(); }
void DemoApplication::applicationWillEnterForeground() { dv::Director::getInstance()->startAnimation(); }

}  // namespace dravolin::app
