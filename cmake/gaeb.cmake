# Small build vocabulary shared by every folder.

add_library(gaeb_options INTERFACE)
target_compile_options(gaeb_options INTERFACE -Wall -Wextra -Wpedantic)
if(GAEB_WERROR)
  target_compile_options(gaeb_options INTERFACE -Werror)
endif()
# GCC 12 at -O3 sees impossible overlaps inside std::string's own copies (its bug 105651);
# the warning stays on where the compiler reads strings right.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(gaeb_options INTERFACE -Wno-restrict)
endif()
if(WIN32)
  target_compile_definitions(gaeb_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  target_link_options(gaeb_options INTERFACE -static)
endif()
target_include_directories(gaeb_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# gaeb_library(name SOURCES... DEPS...)
function(gaeb_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC gaeb_options ${A_DEPS})
endfunction()

# The version for the programs' --version; scripts read it from CMakeCache.txt.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/gaeb_version.h @ONLY CONTENT
  "// Generated from project(VERSION) in CMakeLists.txt.\n#pragma once\n#define GAEB_VERSION \"@PROJECT_VERSION@\"\n")
add_library(gaeb_version INTERFACE)
target_include_directories(gaeb_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# gaeb_executable(name SOURCES... DEPS...)
function(gaeb_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE gaeb_options ${A_DEPS})
endfunction()

# gaeb_program(name DESCRIPTION text): one of the programs that are handed over. It knows the
# version and is installed; on Windows it carries the version resource and the manifest, from
# the one template every program shares.
function(gaeb_program name)
  cmake_parse_arguments(A "" "DESCRIPTION" "" ${ARGN})
  target_link_libraries(${name} PRIVATE gaeb_version)
  if(WIN32)
    set(GAEB_PROGRAM ${name})
    set(GAEB_DESCRIPTION "${A_DESCRIPTION}")
    set(GAEB_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/program.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    # windres sees the manifest only by name: a change to it must still rebuild the resource.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES
      OBJECT_DEPENDS ${GAEB_MANIFEST})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# The programs the host or a user starts: on Linux linked statically, still position-independent,
# where the tool chain can: a start then binds no symbols at all, and a start is a good part of a
# small import's time. Otherwise at least the C++ runtime is linked in.
include(CheckLinkerFlag)
if(NOT WIN32)
  check_linker_flag(CXX -static-pie GAEB_HAVE_STATIC_PIE)
endif()
function(gaeb_quick_start name)
  if(WIN32 OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  if(GAEB_HAVE_STATIC_PIE)
    target_link_options(${name} PRIVATE -static-pie)
  else()
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
