# Third-party libraries of the engine modules.
find_package(CURL REQUIRED)
target_link_libraries(engine_web PRIVATE CURL::libcurl)
