# Third-party libraries of the game's libraries.
# nlohmann-json: the records' JSON (protocol; only game/online/records/RecordJson.cpp holds the
# parser and writer, the record headers see a forward declaration), the table data and the
# practice driver's output (game).
find_package(nlohmann_json 3.11 REQUIRED)
target_link_libraries(protocol PUBLIC nlohmann_json::nlohmann_json)
target_link_libraries(game PRIVATE nlohmann_json::nlohmann_json)
# stb_image_write: billiards-sim's top-view pictures (game/table/TopViewImage.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(game PRIVATE PkgConfig::STB)

# --- the client's service layer (game/online/service), part of the protocol library ---
include(${CMAKE_CURRENT_SOURCE_DIR}/online/service/Libraries.cmake)

# The simulation core's loop: -O3 (inlining and unrolling; the float semantics are the
# project's, -ffp-contract=off and no fast-math, so the bits do not change) and
# -fno-math-errno (a square root is the one instruction, without the check of its argument
# that would set errno for a negative one: no value changes, and nothing reads errno).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/table/SimCore.cpp PROPERTIES COMPILE_OPTIONS "-O3;-fno-math-errno")
