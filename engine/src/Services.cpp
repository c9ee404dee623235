// Services.cpp: files, user settings, the sound-effect front end, off-screen rendering.
#include "dv/Services.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Core.h"
#include "KeyValueFile.h"
#include "PictureCodec.h"
#include "SoundFile.h"
#include "VertexColor.h"
#include "dv/Director.h"

namespace dv {

// --- FileUtils --------------------------------------------------------------------------
namespace {
// Finds and reads asset files, keeps the user settings, plays sound effects that passed a check
// and draws into off-screen textures. FileUtils gives the others their paths: sounds come from the
// asset root, while settings and saved pictures go to the writable directory. The settings file
// opens on first use, so the writable path has to be set before that. AudioEngine remembers in
// checked_ whether a sound is usable. RenderTexture borrows the Director's renderer between
// beginWithClear and end, which must come in pairs, as end gives back the projection and the
// target.
bool isFile(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    size_t i = 0;
    // Creates one level after another: "a/b" makes "a", then "a/b". In an absolute path the first
    // piece is empty and is skipped.
    while (i <= dir.size()) {
        size_t slash = dir.find('/', i);
        if (slash == std::string::npos) slash = dir.size();
        cur = dir.substr(0, slash);
        if (!cur.empty()) {
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        i = slash + 1;
    }
    struct stat st;
    // EEXIST above also comes up when a plain file has the name, so the end result has to be
    // confirmed as a directory.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

FileUtils* FileUtils::getInstance() { return &core().files; }
void FileUtils::setAssetRoot(const std::string& dir) {
    assetRoot_ = dir;
    while (assetRoot_.size() > 1 && assetRoot_.back() == '/') assetRoot_.pop_back();
}
const std::string& FileUtils::getAssetRoot() const { return assetRoot_; }
// An empty result means that no regular file is there; a directory does not count. Absolute paths
// bypass the asset root.
std::string FileUtils::fullPathForFilename(const std::string& file) const {
    if (file.empty()) return "";
    if (file[0] == '/') return isFile(file) ? file : "";
    std::string p = assetRoot_.empty() ? file : assetRoot_ + "/" + file;
    return isFile(p) ? p : "";
}
bool FileUtils::isFileExist(const std::string& file) const { return !fullPathForFilename(file).empty(); }
// On failure out is left empty and why, if given, holds the reason. An empty file is a success
// with no bytes.
bool FileUtils::readFile(const std::string& file, std::vector<unsigned char>& out, std::string* why) const {
    out.clear();
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        out.clear();
        return false;
    };
    std::string p = fullPathForFilename(file);
    if (p.empty()) return fail("no such file");
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return fail(std::strerror(errno));
    // No asset comes near the limit; a larger file is damaged and would only cost memory.
    struct stat st {};
    // Asks the open file rather than the path, so the size belongs to what is being read. If fstat
    // fails, the check inside the read loop still holds the limit.
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > static_cast<off_t>(kMaxAssetBytes)) {
        std::fclose(f);
        return fail("larger than " + std::to_string(kMaxAssetBytes >> 20) + " MiB");
    }
    // One allocation of the size it has (a page's decoded pictures are megabytes), filled by
    // whole-block copies. (Not resize() and a read into it: that first sets every byte, and in
    // the page's size-optimised build it does so one call per byte, tens of milliseconds for a
    // picture.)
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.insert(out.end(), buf, buf + n);
        if (out.size() > kMaxAssetBytes) {  // grew while being read
            std::fclose(f);
            return fail("larger than " + std::to_string(kMaxAssetBytes >> 20) + " MiB");
        }
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return fail("read error");
    return true;
}

int FileUtils::scaleOfName(const std::string& file) {
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of('/');
    // A dot before the last slash belongs to a folder, so the name then ends at the end of the
    // string.
    const size_t end = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? file.size() : dot;
    if (end < 3 || file[end - 1] != 'x' || file[end - 3] != '@') return 1;
    const char n = file[end - 2];
    return n == '2' ? 2 : n == '3' ? 3 : 1;
}

std::string FileUtils::variantFor(const std::string& file, int scale, int& chosenScale) const {
    chosenScale = scaleOfName(file);
    // A name that already carries a scale is taken as it stands, with that scale and no search.
    if (chosenScale != 1 || file.empty()) return file;
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of('/');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    auto named = [&](int k) {
        if (k == 1) return file;
        const std::string suffix = "@" + std::to_string(k) + "x";
        return hasExt ? file.substr(0, dot) + suffix + file.substr(dot) : file + suffix;
    };
    scale = std::clamp(scale, 1, 3);
    // The wanted scale first, then larger ones, since shrinking a picture loses less than
    // enlarging it. Scale 2 tries @2x, @3x and then the plain name; scale 1 tries the plain name,
    // @2x and @3x.
    for (int k = scale; k <= 3; ++k)
        if (isFileExist(named(k))) {
            chosenScale = k;
            return named(k);
        }
    for (int k = scale - 1; k >= 1; --k)
        if (isFileExist(named(k))) {
            chosenScale = k;
            return named(k);
        }
    chosenScale = 1;
    return file;  // missing altogether: the caller's read names the file asked for
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir;
    if (writable_.empty()) return;
    // A failure is only logged and the path is kept, so later writes there report their own
    // errors.
    if (!makeDirs(writable_)) log("FileUtils: cannot create the writable directory \"%s\"", dir.c_str());
    // Callers append a file name directly and rely on the closing slash, which the "./" of
    // getWritablePath has too.
    if (writable_.back() != '/') writable_ += '/';
}
std::string FileUtils::getWritablePath() const { return writable_.empty() ? std::string("./") : writable_; }
void FileUtils::reset() {
    assetRoot_.clear();
    writable_.clear();
}

// --- UserDefault ------------------------------------------------------------------------
namespace {
// Gives the slot itself, not the file in it, so that resetting it makes the next openSettings
// start afresh.
std::unique_ptr<dravolin::store::KeyValueFile>& settingsFile() { return core().settings; }
dravolin::store::KeyValueFile& openSettings(const UserDefault::Merge& merge) {
    auto& f = settingsFile();
    if (!f) {
        // The path is fixed at this moment. A later setWritablePath has no effect on the settings
        // until reload or reset drops the open file.
        f = std::make_unique<dravolin::store::KeyValueFile>(
            FileUtils::getInstance()->getWritablePath() + UserDefault::kFileName,
            [](const std::string& line) { log("%s", line.c_str()); });
        f->setMerge(merge);
    }
    return *f;
}
}  // namespace

UserDefault* UserDefault::getInstance() { return &core().userDefault; }
int UserDefault::getIntegerForKey(const char* key, int def) {
    if (!key) return def;
    // The default covers a key without a value; nothing is stored by asking.
    return openSettings(merge_).getInt(key).value_or(def);
}
bool UserDefault::getBoolForKey(const char* key, bool def) {
    if (!key) return def;
    return openSettings(merge_).getBool(key).value_or(def);
}
void UserDefault::setIntegerForKey(const char* key, int v) {
    if (key) openSettings(merge_).setInt(key, v);
}
void UserDefault::setBoolForKey(const char* key, bool v) {
    if (key) openSettings(merge_).setBool(key, v);
}
// True also when there was nothing to save. In that case saveProblem_ stays as the last attempt
// left it; a successful save empties it.
bool UserDefault::flush() {
    auto& f = openSettings(merge_);
    if (!f.isDirty()) return true;
    const bool saved = f.save();  // a failure is logged by the file itself
    saveProblem_ = saved ? std::string() : f.lastSaveProblem();
    return saved;
}
void UserDefault::setMerge(Merge merge) {
    merge_ = std::move(merge);
    // A file that is already open needs the new merge at once; one opened later gets it from
    // openSettings.
    if (settingsFile()) settingsFile()->setMerge(merge_);
}
UserDefault::StoredState UserDefault::storedState() {
    using Load = dravolin::store::KeyValueFile::LoadResult;
    auto& f = openSettings(merge_);
    if (f.lastLoadResult() == Load::Unreadable) return StoredState::Unreadable;
    // A damaged file stays damaged for the game until a save mends it.
    if (f.lastLoadResult() == Load::Damaged) return StoredState::Damaged;
    return StoredState::Clean;
}
std::string UserDefault::storedProblem() { return openSettings(merge_).loadProblem(); }
std::string UserDefault::lastKeptAside() { return openSettings(merge_).lastKeptAside(); }
// Drops the open file without calling save, unlike reset. The next access loads it again.
void UserDefault::reload() { settingsFile().reset(); }
void UserDefault::reset() {
    // Teardown has no one left to tell: the file logs a failed save itself.
    if (settingsFile() && settingsFile()->isDirty()) (void)settingsFile()->save();
    // Comes after the save: once the slot is empty, there is no file object left to write the
    // changes.
    settingsFile().reset();
    saveProblem_.clear();
}

// --- AudioEngine ------------------------------------------------------------------------
AudioEngine* AudioEngine::getInstance() { return &core().audioEngine; }
// Gives the full path of a sound fit to play, or "" if it is not. Both answers are remembered, so
// a bad file is read and logged once and stays unusable until reset. The reference leads into
// checked_ and must not be kept across a reset.
const std::string& AudioEngine::usablePath(const std::string& file) {
    auto known = checked_.find(file);
    if (known != checked_.end()) return known->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // Returns before checked_ gets an entry; otherwise the sound would count as missing for good.
    if (full.empty() && core().audio && core().audio->filesPending()) {
        // Not here yet (the backend brings its sound files later): nothing to remember,
        // the next preload or play looks again.
        static const std::string notYet;
        return notYet;
    }
    // The entry is made before the checks, so each early return below leaves it as "" and later
    // calls stop at the lookup.
    std::string& path = checked_[file];  // "" until every check has passed
    if (full.empty()) {
        log("AudioEngine: sound \"%s\" not found", file.c_str());
        return path;
    }
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->readFile(file, bytes, &why)) {
        log("AudioEngine: cannot read sound \"%s\": %s", file.c_str(), why.c_str());
        return path;
    }
    SoundCheck check;
    if (!checkSoundEffect(bytes.data(), bytes.size(), check, why)) {
        log("AudioEngine: rejected sound \"%s\": %s", file.c_str(), why.c_str());
        return path;
    }
    if (check.cut)
        log("AudioEngine: sound \"%s\" is cut short: its data chunk declares %llu bytes, the file holds %llu; it "
            "plays what there is",
            file.c_str(), check.declaredBytes, check.presentBytes);
    // The backend logs its own refusal (naming the file's full path).
    if (!runtime_state::headless() && core().audio && !core().audio->preloadChecked(full, bytes)) return path;
    // Reached only after every check. Headless runs and runs without an audio backend skip the
    // preload but still get the path.
    path = full;
    return path;
}
void AudioEngine::preloadEffect(const std::string& file) { (void)usablePath(file); }
void AudioEngine::setEffectsVolume(float v) { volume_ = v < 0 ? 0 : v > 1 ? 1 : v; }
float AudioEngine::getEffectsVolume() const { return volume_; }
unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const std::string& path = usablePath(file);
    if (path.empty()) return 0;
    // Comes after usablePath, so a headless run also reports missing and broken sounds.
    if (runtime_state::headless()) {
        log("sound %s", file.c_str());
        return 0;
    }
    AudioBackend* audio = core().audio;
    if (!audio) return 0;
    // A negative gain counts as silence, and the two factors multiply: volume 0.5 with gain 0.5
    // plays at 0.25.
    int ch = audio->play(path, loop, volume_ * (gain < 0 ? 0 : gain), pan, pitch);
    // Backend channels start at 0 while 0 here means that nothing plays, so ids are shifted by
    // one: channel 3 is returned as 4.
    return ch < 0 ? 0 : static_cast<unsigned int>(ch + 1);
}
void AudioEngine::stopAllEffects() {
    if (core().audio) core().audio->stopAll();
}
void AudioEngine::reset() {
    if (core().audio) core().audio->freeAll();
    // The backend has just been told to free its sounds, so remembered paths would skip the
    // preload they need again.
    checked_.clear();
    volume_ = 1.0f;
}

// --- RenderTexture ----------------------------------------------------------------------
Ptr<RenderTexture> RenderTexture::create(int w, int h, PixelFormat) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log("RenderTexture: bad size %dx%d", w, h);
        return nullptr;
    }
    Ptr<RenderTexture> rt(new RenderTexture());
    if (!rt->init()) return nullptr;
    // Only the size is stored; the backend's texture is made by the first beginWithClear that
    // finds a backend.
    rt->width_ = w;
    rt->height_ = h;
    rt->setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
    return rt;
}

RenderTexture::~RenderTexture() {
    // A handle counts only within the backend generation that made it. After a restart the same
    // number could mean another texture, so an old one is not passed on.
    if (handle_ && generation_ == backend_state::generation() && backend_state::current())
        backend_state::current()->destroyTexture(handle_);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    Renderer& ren = Director::getInstance()->getRenderer();
    ren.setBackend(backend_state::current());
    // Shapes gathered so far belong to the previous target, so they must go out before the
    // off-screen flag and the target change.
    ren.flush();
    clear_ = Color4F{r, g, b, a};
    RenderBackend* be = backend_state::current();
    // Also makes a new texture after a backend restart, since the old handle is no longer valid
    // then.
    if (be && (!handle_ || generation_ != backend_state::generation())) {
        handle_ = be->createTexture(width_, height_, nullptr, true);
        generation_ = backend_state::generation();
    }
    savedProjection_ = ren.getProjection();
    ren.setOffscreen(true);
    float cs = Director::getInstance()->getContentScaleFactor();
    Mat3 proj;
    // Scales design units to pixels and turns y over, as rows count from the top. With a height of
    // 200 and a scale of 2, y 0 lands on 200, the bottom edge, and y 100 on 0, the top.
    proj.a = cs;
    proj.d = -cs;
    proj.ty = static_cast<float>(height_);
    ren.setProjection(proj);
    drawing_ = true;
    if (be && handle_) {
        be->setTarget(handle_);
        be->clear(toColor4B(clear_));
    } else {
        Color4B c = toColor4B(clear_);
        // Without a texture nothing can be drawn, but readPixels still gets a full-sized picture
        // in the clear colour.
        fallback_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        for (size_t i = 0; i < fallback_.size(); i += 4) {
            fallback_[i] = c.r;
            fallback_[i + 1] = c.g;
            fallback_[i + 2] = c.b;
            fallback_[i + 3] = c.a;
        }
    }
}

void RenderTexture::end() {
    if (!drawing_) return;
    Renderer& ren = Director::getInstance()->getRenderer();
    // Must come before setOffscreen(false): with the main frame deferred, flush would otherwise
    // keep these shapes for the screen instead of drawing them into the texture.
    ren.flush();
    ren.setOffscreen(false);
    ren.setProjection(savedProjection_);
    drawing_ = false;
    markFrameDirty();  // its picture may be on screen
    if (auto* be = backend_state::current()) be->setTarget(0);
}

std::vector<uint8_t> RenderTexture::readPixels() const {
    std::vector<uint8_t> out;
    RenderBackend* be = backend_state::current();
    if (be && handle_ && generation_ == backend_state::generation()) {
        be->setTarget(handle_);
        be->readPixels(width_, height_, out);
        // Between beginWithClear and end the texture has to stay the target, or the rest of the
        // drawing would go elsewhere.
        if (!drawing_) be->setTarget(0);
        return out;
    }
    if (!fallback_.empty()) return fallback_;
    // Neither texture nor fallback picture is there, so the answer is made up of the clear colour
    // alone.
    Color4B c = toColor4B(clear_);
    out.resize(static_cast<size_t>(width_) * height_ * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = c.r;
        out[i + 1] = c.g;
        out[i + 2] = c.b;
        out[i + 3] = c.a;
    }
    return out;
}

bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat format, bool isRGBA) {
    if (fileName.empty()) {
        log("RenderTexture: no file name");
        return false;
    }
    std::vector<uint8_t> px = readPixels();
    // readPixels does not report a failed read, so a wrong byte count is the sign of it. It also
    // protects the loops below, which rely on four bytes for each pixel.
    if (px.size() != static_cast<size_t>(width_) * height_ * 4) {
        log("RenderTexture: cannot read back its pixels");
        return false;
    }
    std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
    bool ok;
    std::string problem;
    if (format == ImageFormat::JPEG || !isRGBA) {
        // No alpha: what is transparent shows the clear colour.
        Color4B bg = toColor4B(clear_);
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
        for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
            unsigned a = px[i + 3];
            for (int k = 0; k < 3; ++k) {
                unsigned bgc = k == 0 ? bg.r : k == 1 ? bg.g : bg.b;
                // Mixes the pixel over the clear colour by its alpha; 127 rounds to the nearest
                // value. For 200 over 100 with alpha 128: (25600 + 12700 + 127) / 255 = 150. Alpha
                // 255 gives the pixel unchanged and alpha 0 the clear colour.
                rgb[j + k] = static_cast<uint8_t>((px[i + k] * a + bgc * (255 - a) + 127) / 255);
            }
        }
        if (format == ImageFormat::JPEG) {
            ok = writeJpegRgb(path, width_, height_, rgb, 90, problem);
        } else {
            // The PNG writer is given four bytes a pixel here too, so the mixed colours are
            // widened again with a full alpha.
            std::vector<uint8_t> opaque(px.size());
            for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
                opaque[i] = rgb[j];
                opaque[i + 1] = rgb[j + 1];
                opaque[i + 2] = rgb[j + 2];
                opaque[i + 3] = 255;
            }
            ok = writePng(path, width_, height_, opaque, problem);
        }
    } else {
        ok = writePng(path, width_, height_, px, problem);
    }
    if (!ok) log("RenderTexture: cannot write \"%s\": %s", path.c_str(), problem.c_str());
    return ok;
}

}  // namespace dv
