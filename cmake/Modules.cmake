# billiards_glob_sources(<out-var> <dir>...): every .cpp below the given folders, re-globbed
# when files are added (CONFIGURE_DEPENDS).
function(billiards_glob_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# billiards_target_defaults(<target>): our warnings and include root.
function(billiards_target_defaults target)
  target_compile_options(${target} PRIVATE ${BILLIARDS_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# billiards_library(<target> <dir>...): a static library of every .cpp below the given folders,
# with our warnings and include root. A folder with no .cpp yet builds from cmake/empty.cpp, so
# the library can be linked before its first source lands.
function(billiards_library target)
  billiards_glob_sources(sources ${ARGN})
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  billiards_target_defaults(${target})
endfunction()
