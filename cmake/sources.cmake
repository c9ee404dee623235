# The source lists of the libraries that both the desktop build (cmake/*.cmake) and the
# browser build (web/CMakeLists.txt) compile, and of their unit tests: each list is written
# once, here, with paths relative to the repository's root. dravolin_sources() makes them
# absolute for a build.
set(DRAVOLIN_STORE_SOURCES store/KeyValueFile.cpp store/AtomicFile.cpp store/MergedSave.cpp store/ReadFile.cpp
  store/SealedFile.cpp store/SetAside.cpp)
set(DRAVOLIN_STORE_TEST_SOURCES tests/store/KeyValueFileTest.cpp tests/store/SealedFileTest.cpp tests/store/StoredFilesTest.cpp)

# The game's debug log, which the rules, the progress and the host bridge write to.
set(DRAVOLIN_LOG_SOURCES Classes/DebugLog.cpp)
# The rules core: board, moves, computer opponents, the text form of a board, the match as a
# value and the random draw.
set(DRAVOLIN_RULES_SOURCES
  Classes/Board/GameGridController.cpp
  Classes/Board/OpponentSearch.cpp
  Classes/Board/StrongOpponent.cpp
  Classes/Board/TextBoard.cpp
  Classes/Board/MatchState.cpp
  Classes/Board/RandomDraw.cpp)
# The player's progress (GameManager) on the settings-store interface, and the in-memory store.
set(DRAVOLIN_PROGRESS_SOURCES Classes/GameManager.cpp Classes/SettingsStore.cpp)
# The step-by-step opponent used as the oracle by the tests and the benchmark.
set(DRAVOLIN_RULES_ORACLE_SOURCES tests/rules/oracle/LiteralOpponent.cpp)
set(DRAVOLIN_RULES_TEST_SOURCES
  tests/rules/BoardModelTest.cpp
  tests/rules/MovesTest.cpp
  tests/rules/OpponentTest.cpp
  tests/rules/StrongOpponentTest.cpp
  tests/rules/TurnsTest.cpp
  tests/rules/OracleAgreementTest.cpp
  tests/rules/GameManagerTest.cpp
  tests/rules/MatchStateTest.cpp
  tests/rules/RandomPositions.cpp)

# The host bridge. The system opener differs: the desktop spawns xdg-open, a page hands the
# target to the browser.
set(DRAVOLIN_HOST_SOURCES
  Classes/AdmobHelper.cpp
  Classes/GameCenterHelper.cpp
  Classes/host/LocalHost.cpp
  Classes/host/HeadlessHost.cpp
  Classes/host/HostRouter.cpp
  Classes/host/JniBridge.cpp
  Classes/host/Leaderboard.cpp
  Classes/host/Utf16.cpp
  Classes/ProgressMerge.cpp)
set(DRAVOLIN_HOST_DESKTOP_SOURCES Classes/host/SystemOpen.cpp Classes/host/DesktopHostFactory.cpp)
set(DRAVOLIN_HOST_WEB_SOURCES Classes/host/WebSystemOpen.cpp Classes/host/WebHostFactory.cpp)
set(DRAVOLIN_HOST_TEST_SOURCES
  tests/host/LocalHostTest.cpp
  tests/host/HeadlessHostTest.cpp
  tests/host/LeaderboardTest.cpp
  tests/host/ProgressMergeTest.cpp
  tests/host/Utf16Test.cpp
  tests/host/WebHostTest.cpp)
set(DRAVOLIN_HOST_DESKTOP_TEST_SOURCES tests/host/SystemOpenTest.cpp)

# The engine core, and each backend's sources: SDL2 for the desktop window and headless
# runs, the browser's WebGL / html5 / Web Audio for the page (its drawing is the GLES2
# renderer's).
#
# The core's readers of outside input that need nothing else of the engine (no files, no
# engine state): each builds alone, and its fuzz target (cmake/fuzz.cmake) links just it.
set(DRAVOLIN_ENGINE_PICTURE_DECODE_SOURCES engine/src/PictureDecode.cpp)
set(DRAVOLIN_ENGINE_SHEET_PARSER_SOURCES engine/src/SpriteSheetParser.cpp)
set(DRAVOLIN_ENGINE_BMFONT_PARSER_SOURCES engine/src/BMFontParser.cpp)
set(DRAVOLIN_ENGINE_SOUND_CHECK_SOURCES engine/src/SoundFile.cpp)
set(DRAVOLIN_ENGINE_PARSER_SOURCES ${DRAVOLIN_ENGINE_PICTURE_DECODE_SOURCES} ${DRAVOLIN_ENGINE_SHEET_PARSER_SOURCES}
  ${DRAVOLIN_ENGINE_BMFONT_PARSER_SOURCES} ${DRAVOLIN_ENGINE_SOUND_CHECK_SOURCES})
set(DRAVOLIN_ENGINE_SOURCES
  engine/src/Accessibility.cpp
  engine/src/Action.cpp
  engine/src/BMFontLoader.cpp
  engine/src/Core.cpp
  engine/src/DebugLog.cpp
  engine/src/Dialog.cpp
  engine/src/Director.cpp
  engine/src/Draw.cpp
  engine/src/Event.cpp
  engine/src/Focus.cpp
  engine/src/Label.cpp
  engine/src/Menu.cpp
  engine/src/Node.cpp
  engine/src/PictureEncode.cpp
  engine/src/Renderer.cpp
  engine/src/Runtime.cpp
  engine/src/Services.cpp
  engine/src/Sprite.cpp
  engine/src/SpriteSheet.cpp
  engine/src/Texture.cpp
  ${DRAVOLIN_ENGINE_PARSER_SOURCES})
# Picture decoding (libpng) and TrueType text (FreeType). The page leaves both to the
# browser (its decoders and its text), which keeps both libraries out of its wasm. Each
# builds alone, as the parsers above do.
set(DRAVOLIN_ENGINE_PNG_DECODE_SOURCES engine/src/PngDecode.cpp)
set(DRAVOLIN_ENGINE_TRUETYPE_SOURCES engine/src/TrueType.cpp)
set(DRAVOLIN_ENGINE_CODEC_SOURCES ${DRAVOLIN_ENGINE_PNG_DECODE_SOURCES} ${DRAVOLIN_ENGINE_TRUETYPE_SOURCES})
# The SDL backend's sound loader builds alone too (with the sound check above).
set(DRAVOLIN_ENGINE_SDL_SOUND_SOURCES engine/backend/sdl/SdlSoundLoader.cpp)
set(DRAVOLIN_ENGINE_SDL_SOURCES engine/backend/sdl/SdlBackend.cpp ${DRAVOLIN_ENGINE_SDL_SOUND_SOURCES}
  engine/backend/sdl/X11Desktop.cpp)
set(DRAVOLIN_ENGINE_WEB_SOURCES engine/backend/web/WebWindow.cpp engine/backend/web/WebAudio.cpp
  engine/backend/web/WebAccessibleMirror.cpp)
# The browser backend's JavaScript (emcc --js-library): the functions of engine/backend/web/WebPage.h.
set(DRAVOLIN_ENGINE_WEB_JS_LIBRARY engine/backend/web/dvweb_library.js)
# The triangles on OpenGL ES 2.0 (WebGL 1 in the page), free of any platform call.
set(DRAVOLIN_ENGINE_GLES2_SOURCES engine/backend/gles2/Gles2Renderer.cpp)
# The page's picture decoder and TrueType text, the browser's (in the page's engine core, in
# place of DRAVOLIN_ENGINE_CODEC_SOURCES).
set(DRAVOLIN_ENGINE_WEB_CODEC_SOURCES engine/backend/web/WebPictures.cpp engine/backend/web/WebTrueType.cpp)

# The game: scenes, layers and services.
set(DRAVOLIN_GAME_SOURCES
  Classes/AppDelegate.cpp
  Classes/SoundManager.cpp
  Classes/Layers/BaseLayer.cpp
  Classes/Layers/BoardAccess.cpp
  Classes/Layers/GameOverLayer.cpp
  Classes/Layers/HexaDrawNode.cpp
  Classes/Layers/MainGameLayer.cpp
  Classes/Layers/MiniMapLayer.cpp
  Classes/Layers/PanZoomLayer.cpp
  Classes/Scenes/BaseScene.cpp
  Classes/Scenes/LevelScene.cpp
  Classes/Scenes/MainScene.cpp
  Classes/Scenes/MainSceneShare.cpp
  Classes/game/GameDialogs.cpp
  Classes/game/GameOptions.cpp
  Classes/game/GameServices.cpp
  Classes/game/MatchFileStore.cpp)

# dravolin_sources(OUT ROOT LIST...): the named lists' files under ROOT, in OUT.
function(dravolin_sources out root)
  set(_files "")
  foreach(_list IN LISTS ARGN)
    if(NOT DEFINED ${_list})
      message(FATAL_ERROR "dravolin_sources: no source list ${_list} in cmake/sources.cmake")
    endif()
    foreach(_file IN LISTS ${_list})
      list(APPEND _files "${root}/${_file}")
    endforeach()
  endforeach()
  set(${out} "${_files}" PARENT_SCOPE)
endfunction()
