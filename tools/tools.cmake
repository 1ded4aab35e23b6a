# The pattern table generator: its rules as a library (the tests link it too) and the
# program the build runs to write each rule build's tables. It is optimised in every
# build type so that a debug build does not wait on it.
find_package(Threads REQUIRED)

add_library(tarvex_pattern_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/side_pattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score_byte.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refresh_mask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern_generator.cpp)
target_include_directories(tarvex_pattern_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tarvex_pattern_rules PUBLIC Threads::Threads)

add_executable(tarvex_pattern_tables ${CMAKE_CURRENT_LIST_DIR}/generate_pattern_tables.cpp)
target_link_libraries(tarvex_pattern_tables PRIVATE tarvex_pattern_rules)

foreach(target tarvex_pattern_rules tarvex_pattern_tables)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Release,RelWithDebInfo>>:-O2>)
endforeach()
