# Shared compile settings for our own code.
add_library(zephurra_warnings INTERFACE)
target_compile_options(zephurra_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(ZEPHURRA_WERROR)
  target_compile_options(zephurra_warnings INTERFACE -Werror)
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
endfunction()

# zephurra_test(<name> SOURCES <files> DEPS <targets>): one GoogleTest binary on the shared
# test main (tests/support), each test case registered with CTest when the tests run.
function(zephurra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zephurra_test_main GTest::gtest GTest::gmock zephurra_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZEPHURRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ARG_PROPERTIES})
endfunction()
