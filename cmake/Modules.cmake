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
