# Third-party libraries of the engine library.
find_package(CURL REQUIRED)
target_link_libraries(engine PUBLIC CURL::libcurl)
