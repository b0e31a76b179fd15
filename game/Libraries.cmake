# Third-party libraries of the game library.
find_package(nlohmann_json 3.11 REQUIRED)
target_link_libraries(game PUBLIC nlohmann_json::nlohmann_json)
