# Third-party libraries of the engine modules.
find_package(CURL REQUIRED)
target_link_libraries(engine_web PRIVATE CURL::libcurl)
# The window, GL and sound: SDL2 (engine/platform/SdlWindow.cpp, engine/audio/SdlAudioBackend.cpp),
# OpenGL ES 3 through pkg-config (CMake's FindOpenGL has no GLES3; engine/render/GLRenderer.cpp),
# stb_image_write and stb_image for PNG files (engine/render/Png.cpp), FreeType and fontconfig
# for text (engine/uidraw/FontLibrary.cpp).
find_package(SDL2 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(STB_ENGINE REQUIRED IMPORTED_TARGET stb)
find_package(Freetype REQUIRED)
# PUBLIC so that the platform tests can push SDL events at the window.
target_link_libraries(engine_platform PUBLIC SDL2::SDL2)
target_link_libraries(engine_audio PRIVATE SDL2::SDL2)
target_link_libraries(engine_render PRIVATE PkgConfig::GLES PkgConfig::STB_ENGINE)
target_link_libraries(engine_uidraw PRIVATE Freetype::Freetype PkgConfig::FONTCONFIG)
