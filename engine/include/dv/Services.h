// Services.h: files, user settings, sound effects, off-screen rendering, platform services.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dv/Node.h"
#include "dv/Render.h"
#include "dv/Sprite.h"

namespace dv {

// Where assets are read from and the one writable directory (settings, screenshots).
class FileUtils {
public:
    static FileUtils* getInstance();
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const;
    std::string fullPathForFilename(const std::string& file) const;  // "" when missing
    bool isFileExist(const std::string& file) const;
    // Reads a whole asset (a regular file of at most kMaxAssetBytes); false, with the reason
    // in `why` when given, otherwise.
    static constexpr size_t kMaxAssetBytes = size_t{64} << 20;
    bool readFile(const std::string& file, std::vector<unsigned char>& out, std::string* why = nullptr) const;
    // The file of a picture, sheet or bitmap font to load for a screen that wants picture
    // scale `scale` (1 to 3): "name@2x.ext" or "name@3x.ext" beside "name.ext" (scale 1).
    // The smallest existing variant not below `scale`, else the largest below it; a name
    // that already carries "@Nx" is taken as it is. `chosenScale` gets the variant's scale.
    std::string variantFor(const std::string& file, int scale, int& chosenScale) const;
    // The scale a file name carries: N for "name@Nx.ext" (N = 2 or 3), else 1.
    static int scaleOfName(const std::string& file);
    void setWritablePath(const std::string& dir);  // created when missing
    std::string getWritablePath() const;           // always ends with '/'
    void reset();

private:
    std::string assetRoot_;
    std::string writable_;
};

// Persistent user settings: integers and booleans by key, kept in one crash-safe file
// "UserDefault.dat" in the writable directory (the store library's KeyValueFile format).
// The file is read on first use; flush() writes it (only when something changed) and says
// whether the settings are now on disk; lastSaveProblem() tells why not. A failed save
// keeps the changes pending, so the next flush tries again. The Runtime's teardown
// flushes pending changes too (a failure there is logged).
// Each save re-reads the stored file under a lock and stores what the merge function
// (setMerge, given by the game: the engine knows nothing of what the keys mean) makes of
// both, so another process's saves since this one read the file are not lost.
// storedState() tells how the file read: a Damaged one was read in part (the good entries;
// the next flush mends it and lastKeptAside() names where the damaged copy went), an
// Unreadable one is never saved over (every flush fails); storedProblem() says why.
class UserDefault {
public:
    static UserDefault* getInstance();
    int getIntegerForKey(const char* key, int defaultValue = 0);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    [[nodiscard]] bool flush();
    const std::string& lastSaveProblem() const { return saveProblem_; }
    using Merge = std::function<std::string(std::string_view stored, std::string_view mine)>;
    void setMerge(Merge merge);
    enum class StoredState { Clean, Damaged, Unreadable };  // Clean: read whole, or no file yet
    StoredState storedState();
    std::string storedProblem();
    std::string lastKeptAside();
    // Re-read the file (after the writable path changes; tests simulate a restart).
    void reload();
    static constexpr const char* kFileName = "UserDefault.dat";
    void reset();  // Runtime teardown: flushes pending changes, forgets the file

private:
    std::string saveProblem_;
    Merge merge_;
};

// Sound effects (SDL2_mixer on the desktop; in headless runs nothing is played and every
// playEffect of a usable file writes the debug-log line "sound FILE"). Pitch is accepted
// and ignored; the returned id is 0 when nothing plays.
// - Each file is checked once a run, at its first preload or play, in every backend: a
//   regular file of at most FileUtils::kMaxAssetBytes, WAV, Ogg (Vorbis or Opus) or MP3,
//   declaring at most kMaxEffectSeconds (10 s). Then the backend decodes it once.
// - A file that is missing, too large, too long, of another format or that the decoder
//   refuses gives one log line, the first time, and plays nothing for the rest of the run
//   (no further line). A WAV cut short (its data chunk runs past the end) plays what
//   there is, with one log line.
// - A missing file while the backend's sound files are still on their way
//   (AudioBackend::filesPending, a page) is neither told nor remembered: it plays nothing
//   now and is checked again at its next preload or play.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    void preloadEffect(const std::string& file);
    void setEffectsVolume(float volume);  // 0..1
    float getEffectsVolume() const;
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopAllEffects();
    void reset();  // Runtime teardown: frees every loaded effect, forgets every check

private:
    // The full path of a usable effect, "" when it cannot play (checked and logged once).
    const std::string& usablePath(const std::string& file);
    float volume_ = 1.0f;
    std::unordered_map<std::string, std::string> checked_;  // file -> full path, "" when unusable
};

enum class ImageFormat { JPEG, PNG };

// An off-screen render target of a pixel size.
class RenderTexture : public Node {
public:
    static Ptr<RenderTexture> create(int widthPx, int heightPx, PixelFormat format = PixelFormat::RGBA8888);
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Saves into the writable directory. JPEG is written without alpha, composited over
    // the clear colour. The file is replaced crash-safe: it is the previous one or the
    // complete new one. Returns false (and logs one line) when the new one is not on disk.
    bool saveToFile(const std::string& fileName, ImageFormat format, bool isRGBA = false);
    // RGBA8 pixels, top row first (for tests).
    std::vector<uint8_t> readPixels() const;
    ~RenderTexture() override;

private:
    int width_ = 0, height_ = 0;
    TextureHandle handle_ = 0;
    uint64_t generation_ = 0;
    Color4F clear_{0, 0, 0, 0};
    bool drawing_ = false;
    Mat3 savedProjection_;
    std::vector<uint8_t> fallback_;  // pixels when no backend is running
};

// Platform services the game's desktop host needs. Questions and notices are not among
// them: the engine draws those itself in the game window (dv/Dialog.h).
namespace platform {
bool isHeadless();
void requestQuit();  // ends the main loop after this frame
}  // namespace platform

// The application object: the platform calls it on launch, on entering the background and
// on returning to the foreground; configureWindow comes first, before the launch makes its
// view (the window's colour, depth and stencil sizes; by default the platform's stay).
class Application {
public:
    virtual ~Application() = default;
    virtual void configureWindow() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace dv
