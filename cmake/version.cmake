# The release, set once: the desktop build (CMakeLists.txt) and the browser build
# (web/CMakeLists.txt) give it to project(), and everything else reads PROJECT_VERSION
# (the programs' --version, the man pages, the metainfo, the Debian package).
set(DRAVOLIN_VERSION "0.1.0")
# The day of that release (metainfo, Debian changelog, man pages).
set(DRAVOLIN_RELEASE_DATE "2026-12-24")
# The project's public home page: the package's Homepage, the metainfo's <url type="homepage">
# and the page the desktop game's rate button opens. Empty (the default): the project has no
# public address yet, and none is claimed.
set(DRAVOLIN_HOMEPAGE "" CACHE STRING "The project's public home page (package, metainfo, rate button); empty: none")
