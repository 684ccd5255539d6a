# The libraries of the Windows build. Debian has no MinGW builds of them, so:
# - {fmt} header-only, nlohmann-json and CLI11 from Debian's headers, seen by
#   the cross compiler through a folder that holds only them (all of
#   /usr/include would bring in glibc's headers);
# - Dear ImGui 1.86's sources, and SDL2, cairo (with pixman, libpng, zlib)
#   and libwebp built static from Debian's source packages of the installed
#   releases by scripts/windows-deps.sh;
# - GoogleTest compiled from Debian's /usr/src/googletest.
set(PADTRAIL_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/windows-deps CACHE PATH
    "where scripts/windows-deps.sh put the Windows libraries")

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

set(_deps ${PADTRAIL_WINDOWS_DEPS})
if(NOT EXISTS ${_deps}/.complete)
  message(FATAL_ERROR "no Windows libraries in ${_deps}: run scripts/windows-deps.sh")
endif()

add_library(PkgConfig::CAIRO INTERFACE IMPORTED)
target_include_directories(PkgConfig::CAIRO SYSTEM INTERFACE ${_deps}/include/cairo
                                                             ${_deps}/include)
target_compile_definitions(PkgConfig::CAIRO INTERFACE CAIRO_WIN32_STATIC_BUILD)
target_link_libraries(PkgConfig::CAIRO INTERFACE ${_deps}/lib/libcairo.a
  ${_deps}/lib/libpixman-1.a ${_deps}/lib/libpng16.a ${_deps}/lib/libz.a gdi32 msimg32
  ssp)  # cairo fortifies its copies (__memcpy_chk)

add_library(PkgConfig::WEBP INTERFACE IMPORTED)
target_include_directories(PkgConfig::WEBP SYSTEM INTERFACE ${_deps}/include)
target_link_libraries(PkgConfig::WEBP INTERFACE ${_deps}/lib/libwebpmux.a
  ${_deps}/lib/libwebpdemux.a ${_deps}/lib/libwebp.a)

# main() stays the program's own: SDL's header leaves it alone (SDL_MAIN_HANDLED),
# and SDL on the Windows desktop needs no start-up of its own.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${_deps}/include/SDL2)
target_compile_definitions(SDL2::SDL2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(SDL2::SDL2 INTERFACE ${_deps}/lib/libSDL2.a
  setupapi imm32 version winmm ole32 oleaut32 gdi32 user32 uuid cfgmgr32 advapi32 shell32)
set(SDL2_FOUND ON)
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_libraries(OpenGL::GL INTERFACE opengl32)
set(OPENGL_FOUND ON)

# The browser source's HTTP: upstream's single header, with Windows' sockets.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${_deps}/include)
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32)

set(IMGUI_INCLUDE_DIR ${_deps}/imgui)
set(IMGUI_BACKENDS_DIR ${_deps}/imgui/backends)
set(STB_LIBRARY "")
set(_imgui_sources imgui.cpp imgui_draw.cpp imgui_widgets.cpp imgui_tables.cpp)
list(TRANSFORM _imgui_sources PREPEND ${IMGUI_INCLUDE_DIR}/)
# The module's own copy and the host's, as on Linux.
add_library(imgui_core OBJECT ${_imgui_sources})
target_include_directories(imgui_core PUBLIC ${IMGUI_INCLUDE_DIR})
target_compile_options(imgui_core PRIVATE -w)
add_library(imgui_host STATIC ${_imgui_sources} ${IMGUI_BACKENDS_DIR}/imgui_impl_opengl2.cpp)
target_include_directories(imgui_host PUBLIC ${IMGUI_INCLUDE_DIR} ${IMGUI_BACKENDS_DIR})
target_compile_options(imgui_host PRIVATE -w)
target_link_libraries(imgui_host PUBLIC OpenGL::GL)

if(PADTRAIL_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
