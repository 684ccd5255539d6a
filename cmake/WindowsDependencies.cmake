# The libraries of the Windows build. Debian has no MinGW builds of them, so:
# - {fmt} header-only, nlohmann-json and CLI11 from Debian's headers, seen by
#   the cross compiler through a folder that holds only them (all of
#   /usr/include would bring in glibc's headers);
# - Dear ImGui 1.86 compiled from Debian's source package, the release of
#   libimgui-dev's headers (scripts/windows-deps.sh unpacks it);
# - GoogleTest compiled from Debian's /usr/src/googletest.
# No cairo, libwebp or Mesa: the Windows build has no pictures.
set(PADTRAIL_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/windows-deps CACHE PATH
    "where scripts/windows-deps.sh unpacked Dear ImGui's sources")

set(_headers ${CMAKE_BINARY_DIR}/windows-headers)
file(MAKE_DIRECTORY ${_headers})
foreach(_folder fmt nlohmann CLI)
  file(CREATE_LINK /usr/include/${_folder} ${_headers}/${_folder} SYMBOLIC)
endforeach()

add_library(fmt_headers INTERFACE)
target_include_directories(fmt_headers SYSTEM INTERFACE ${_headers})
target_compile_definitions(fmt_headers INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS fmt_headers)
add_library(fmt::fmt-header-only ALIAS fmt_headers)
add_library(nlohmann_json::nlohmann_json ALIAS fmt_headers)
add_library(CLI11::CLI11 ALIAS fmt_headers)

set(IMGUI_INCLUDE_DIR ${PADTRAIL_WINDOWS_DEPS}/imgui)
set(STB_LIBRARY "")
if(NOT EXISTS ${IMGUI_INCLUDE_DIR}/imgui.cpp)
  message(FATAL_ERROR "no Dear ImGui sources in ${IMGUI_INCLUDE_DIR}: run scripts/windows-deps.sh")
endif()
set(_imgui_sources imgui.cpp imgui_draw.cpp imgui_widgets.cpp imgui_tables.cpp)
list(TRANSFORM _imgui_sources PREPEND ${IMGUI_INCLUDE_DIR}/)
# The module's own copy and the host's, as on Linux.
add_library(imgui_core OBJECT ${_imgui_sources})
target_include_directories(imgui_core PUBLIC ${IMGUI_INCLUDE_DIR})
target_compile_options(imgui_core PRIVATE -w)
add_library(imgui_host STATIC ${_imgui_sources})
target_include_directories(imgui_host PUBLIC ${IMGUI_INCLUDE_DIR})
target_compile_options(imgui_host PRIVATE -w)

if(PADTRAIL_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
