# Third-party libraries of the game library.
find_package(nlohmann_json 3.11 REQUIRED)
target_link_libraries(game PUBLIC nlohmann_json::nlohmann_json)
# stb_image_write: billiards-sim's top-view pictures (game/table/TopViewImage.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(game PRIVATE PkgConfig::STB)

# --- the client's service layer (game/online/service), added by the service branch ---
include(${CMAKE_CURRENT_SOURCE_DIR}/online/service/Libraries.cmake)
