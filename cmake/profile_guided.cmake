# Profile-guided optimisation of the engines (GCC): a training build of this source
# tree, in the folder `training`, makes the engine programs with counters in their
# engine libraries; their built-in benchmark fills the counts, and the engine libraries
# here are compiled with them. Code the benchmark never runs (the protocol, swap2, the
# database, Renju's forms for the engine playing white) is compiled as it would be
# without a profile, not as rarely run code: a game may run it often.
#
# GCC finds a function's counts by the object's path below -fprofile-prefix-path, and
# those of a file's local functions only where that path is the same. The training
# build has the same targets, so its objects lie at the same paths below its own root.

set(TARVEX_TRAINING_FOLDER ${CMAKE_BINARY_DIR}/training)
set(TARVEX_PROFILE_FOLDER ${CMAKE_BINARY_DIR}/profiles)

# The counts depend on every file of the engines and their build.
file(GLOB_RECURSE training_inputs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/common/* ${PROJECT_SOURCE_DIR}/core/* ${PROJECT_SOURCE_DIR}/frontend/*
  ${PROJECT_SOURCE_DIR}/tools/* ${PROJECT_SOURCE_DIR}/cmake/* ${PROJECT_SOURCE_DIR}/CMakeLists.txt)

# The training build runs as one step of this one, outside its job server (whose
# settings it must not inherit): it gets as many jobs as the machine has processors.
include(ProcessorCount)
ProcessorCount(training_jobs)
if(training_jobs EQUAL 0)
  set(training_jobs 1)
endif()

set(training_commands
  COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${TARVEX_TRAINING_FOLDER} -G ${CMAKE_GENERATOR}
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
          -DTARVEX_NATIVE=${TARVEX_NATIVE} -DTARVEX_LTO=${TARVEX_LTO} -DTARVEX_STATIC=OFF -DTARVEX_PGO=OFF
          -DTARVEX_BUILD_TESTS=OFF -DTARVEX_PROFILE_GENERATE=${TARVEX_PROFILE_FOLDER}
  # Fresh counts: a run adds to the files it finds.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TARVEX_PROFILE_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEX_PROFILE_FOLDER})
list(TRANSFORM TARVEX_RULES PREPEND tarvex_ OUTPUT_VARIABLE training_programs)
list(APPEND training_commands
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${TARVEX_TRAINING_FOLDER} -j ${training_jobs} --target ${training_programs})
foreach(letter IN LISTS TARVEX_RULES)
  # The run's log goes to the counts folder.
  list(APPEND training_commands
    COMMAND ${CMAKE_COMMAND} -E chdir ${TARVEX_PROFILE_FOLDER} ${TARVEX_TRAINING_FOLDER}/tarvex_${letter} BENCH)
endforeach()

add_custom_command(
  OUTPUT ${TARVEX_PROFILE_FOLDER}.stamp
  ${training_commands}
  COMMAND ${CMAKE_COMMAND} -E touch ${TARVEX_PROFILE_FOLDER}.stamp
  DEPENDS ${training_inputs}
  COMMENT "Training build: the engines' benchmark counts"
  VERBATIM)
add_custom_target(tarvex_profiles DEPENDS ${TARVEX_PROFILE_FOLDER}.stamp)

foreach(letter IN LISTS TARVEX_RULES)
  add_dependencies(tarvex_engine_${letter} tarvex_profiles)
endforeach()

# The Board's own files keep the ordinary optimisation. Compiled for the benchmark's
# counts, standard's placing and taking back lost a tenth on other positions, and
# set-up's playMove, rare in a search, became slow code.
get_target_property(profiled_sources tarvex_engine_f SOURCES)
list(FILTER profiled_sources EXCLUDE REGEX "/core/board/")
# A file the training programs did not link has no counts.
set_source_files_properties(${profiled_sources} PROPERTIES COMPILE_OPTIONS
  "-fprofile-use=${TARVEX_PROFILE_FOLDER};-fprofile-partial-training;-fprofile-prefix-path=${CMAKE_BINARY_DIR};-Wno-missing-profile")
