# GoogleTest: the system package natively, built from Debian's sources when cross compiling.
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Newer GoogleTest sources define these aliases themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# The corpus is not part of the repository; the tests that read it skip their corpus cases
# without it, naming GAEB_CORPUS_DIR.
if(NOT IS_DIRECTORY "${GAEB_CORPUS_DIR}")
  message(WARNING "GAEB_CORPUS_DIR is not a folder (${GAEB_CORPUS_DIR}): the corpus cases of "
    "platform_tests (XmlEvents), richtext_tests (Corpus) and e2e_tests (Gaeb2Json.Corpus*, "
    "FormPair, XMLPair) will be skipped")
endif()
add_test(NAME corpus_folder COMMAND ${CMAKE_COMMAND} -DGAEB_CORPUS_DIR=${GAEB_CORPUS_DIR}
  -P ${PROJECT_SOURCE_DIR}/cmake/corpus_check.cmake)
set_tests_properties(corpus_folder PROPERTIES SKIP_REGULAR_EXPRESSION "is not a folder")

# gaeb_test(name SOURCES... DEPS... [LABELS ...] [ENV VAR=VALUE...]) : one CTest test per binary, so Wine starts once.
function(gaeb_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE gaeb_options ${A_DEPS} gaeb_testing GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GAEB_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    GAEB_CORPUS="${GAEB_CORPUS_DIR}")
  gaeb_test_run(${name} BINARY ${name} LABELS ${A_LABELS} ENV ${A_ENV})
endfunction()

# gaeb_test_run(name BINARY target [ARGS ...] [LABELS ...] [ENV VAR=VALUE...]) : a test binary
# registered as one CTest test, its first time or once more with other arguments or another
# system. A German system unless ENV says otherwise: a variable named in ENV replaces the default.
function(gaeb_test_run name)
  cmake_parse_arguments(A "" "BINARY" "ARGS;LABELS;ENV" ${ARGN})
  add_test(NAME ${name} COMMAND ${A_BINARY} ${A_ARGS})
  set(env "WINEDEBUG=-all" "GAEB_IMPORTER_MESSAGES=stderr" "LC_ALL=de_DE.UTF-8")
  foreach(setting ${A_ENV})
    string(REGEX REPLACE "=.*" "" variable "${setting}")
    list(FILTER env EXCLUDE REGEX "^${variable}=")
    list(APPEND env "${setting}")
  endforeach()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()
