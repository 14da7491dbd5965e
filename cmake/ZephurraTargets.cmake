# Shared compile settings for our own code.
add_library(zephurra_warnings INTERFACE)
target_compile_options(zephurra_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(ZEPHURRA_WERROR)
  target_compile_options(zephurra_warnings INTERFACE -Werror)
endif()

# -DZEPHURRA_SANITIZE=address,undefined instruments everything built in this tree, libraries from
# this project and programs alike; a finding stops the process rather than scrolling past.
set(ZEPHURRA_SANITIZE "" CACHE STRING "Sanitizers to build with (e.g. address,undefined)")
if(ZEPHURRA_SANITIZE)
  # GCC's flow analysis misreads the instrumented code and warns of uninitialised values that
  # are not (std::regex, std::function): that warning is left to the plain build.
  add_compile_options(-fsanitize=${ZEPHURRA_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=${ZEPHURRA_SANITIZE} -fno-sanitize-recover=all)
endif()

# zephurra_library(<name> DIR <path under src> [DEPS <targets>] [PRIVATE_DEPS <targets>])
#
# Headers are included by their path under src ("engine/core/Time.h"). Each
# target publishes only its own folder, through a link in the build tree
# (include/<name>/<path> -> src/<path>), so a file can include the headers of
# its own target and of the targets it links, and nothing else: a dependency
# arrow that the link lists do not allow fails the build.
function(zephurra_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(src_dir ${CMAKE_SOURCE_DIR}/src/${ARG_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${root}/${ARG_DIR} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${ARG_DIR})
    file(CREATE_LINK ${src_dir} ${root}/${ARG_DIR} SYMBOLIC)
  endif()
  # The layering checks (tests/layering) find each target's folder here.
  set_property(GLOBAL APPEND PROPERTY ZEPHURRA_LIBRARIES ${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${src_dir}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} zephurra_warnings)
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES ZEPHURRA_DIR ${ARG_DIR})
endfunction()

# zephurra_test(<name> SOURCES <files> DEPS <targets>): one GoogleTest binary on the shared
# test main (tests/support), each test case registered with CTest when the tests run. Its cases
# carry the label of the test folder they are in (engine, game, services, e2e, ...), so
# `ctest -L services` runs one group; the binaries of each group build with the target
# zephurra_<group>_tests.
function(zephurra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zephurra_test_main GTest::gtest GTest::gmock zephurra_warnings)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" group "${folder}")
  set_property(GLOBAL APPEND PROPERTY ZEPHURRA_TESTS_${group} ${name})
  set_property(GLOBAL APPEND PROPERTY ZEPHURRA_TEST_GROUPS ${group})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZEPHURRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ${group}
               ${ARG_PROPERTIES})
endfunction()
