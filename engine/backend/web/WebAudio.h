// WebAudio.h: the page's sound effects (dv/Backend.h's AudioBackend) on Web Audio, through
// Module.dvAudio of dvweb_library.js.
//
// Contract
// - The files come from the assets package in the page's file system; each is decoded once.
//   The AudioContext is made at the first gesture (the page) or the first sound, since a
//   phone's browser plays only after a gesture; what was preloaded before then is decoded
//   once it exists. The page may bring the sound files late (Module.dvAudioFiles): until
//   then filesPending() is true (the engine looks for a missing file again when it is
//   played), and plays and preloads of files that are there wait for them.
// - Each play is also logged as "sound FILE", FILE as the game named it (below the asset
//   root), the same line a headless run writes.
// - play() returns the sound's id, or -1 when the browser has no audio or the file is
//   unreadable; preload() is false for an unreadable file.
#pragma once

#include <string>

#include "dv/Backend.h"

namespace dv {

class WebAudio final : public AudioBackend {
public:
    explicit WebAudio(std::string assetRoot);
    ~WebAudio() override;
    bool preload(const std::string& path) override;
    int play(const std::string& path, bool loop, float volume, float pan, float pitch) override;
    bool filesPending() const override;
    void stopAll() override;
    void freeAll() override;

private:
    std::string assetRoot_;
};

}  // namespace dv
