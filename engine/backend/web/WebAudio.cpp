// WebAudio.cpp: sound effects on Web Audio (WebAudio.h); the JavaScript is dvweb_library.js's.
#include "WebAudio.h"

#include <utility>

#include "WebPage.h"

namespace dv {

WebAudio::WebAudio(std::string assetRoot) : assetRoot_(std::move(assetRoot)) { dvweb_audio_open(); }
WebAudio::~WebAudio() { dvweb_audio_free_all(); }
bool WebAudio::preload(const std::string& p) { return dvweb_audio_preload(p.c_str()) != 0; }
int WebAudio::play(const std::string& p, bool loop, float volume, float pan, float pitch) {
    // The same line a headless run writes, with the name the game asked for.
    std::string name = p;
    if (!assetRoot_.empty() && name.rfind(assetRoot_ + "/", 0) == 0) name = name.substr(assetRoot_.size() + 1);
    log("sound %s", name.c_str());
    return dvweb_audio_play(p.c_str(), loop ? 1 : 0, volume, pan, pitch);
}
bool WebAudio::filesPending() const { return dvweb_audio_files_pending() != 0; }
void WebAudio::stopAll() { dvweb_audio_stop_all(); }
void WebAudio::freeAll() { dvweb_audio_free_all(); }

}  // namespace dv
