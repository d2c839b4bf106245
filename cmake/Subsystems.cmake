# Every engine subsystem is its own static library, made from the sources in
# its folder, so a subsystem and its tests build without the others.
function(morvane_engine_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(engine_${name} STATIC ${sources})
  target_include_directories(engine_${name} PUBLIC ${CMAKE_SOURCE_DIR}/engine)
  target_compile_options(engine_${name} PRIVATE ${MORVANE_WARNINGS})
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
endfunction()

# One GoogleTest binary per engine subsystem: tests/engine/<name>/*.cpp.
function(morvane_engine_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/engine/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${MORVANE_WARNINGS})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/engine)
  target_link_libraries(test_${name} PRIVATE engine_${name} test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=Europe/Berlin;LC_ALL=C.UTF-8")
endfunction()
