# Dear ImGui from Debian's libimgui-dev (1.86).
#
# imgui_core: only the core objects of libimgui.a. The archive also holds every
# backend and imgui_freetype; linked whole into a module they leave hundreds of
# undefined symbols. The plugin module links these objects into itself, so it
# keeps its own copy of Dear ImGui as it would inside the real host.
#
# imgui_host: the host's own copy, with the OpenGL2 backend for pictures.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_ARCHIVE NAMES libimgui.a REQUIRED)
find_library(STB_LIBRARY NAMES stb REQUIRED)
set(IMGUI_BACKENDS_DIR /usr/share/doc/libimgui-dev/examples/backends)

set(_imgui_objects_dir ${CMAKE_BINARY_DIR}/imgui-core-objects)
set(_imgui_core imgui.o imgui_draw.o imgui_widgets.o imgui_tables.o)
# Taken out again only when the archive changed: fresh objects at every
# configure would relink everything that links them.
set(_imgui_stamp ${_imgui_objects_dir}/taken-out.stamp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${IMGUI_ARCHIVE})
if(NOT EXISTS ${_imgui_stamp} OR ${IMGUI_ARCHIVE} IS_NEWER_THAN ${_imgui_stamp})
  file(MAKE_DIRECTORY ${_imgui_objects_dir})
  execute_process(COMMAND ${CMAKE_AR} x ${IMGUI_ARCHIVE} ${_imgui_core}
                  WORKING_DIRECTORY ${_imgui_objects_dir} RESULT_VARIABLE _ar_result)
  if(NOT _ar_result EQUAL 0)
    message(FATAL_ERROR "could not take the core objects out of ${IMGUI_ARCHIVE}")
  endif()
  file(TOUCH ${_imgui_stamp})
endif()
list(TRANSFORM _imgui_core PREPEND ${_imgui_objects_dir}/)

add_library(imgui_core OBJECT IMPORTED GLOBAL)
set_target_properties(imgui_core PROPERTIES IMPORTED_OBJECTS "${_imgui_core}")
target_include_directories(imgui_core INTERFACE ${IMGUI_INCLUDE_DIR})
target_link_libraries(imgui_core INTERFACE ${STB_LIBRARY})

# The OpenGL2 backend goes with the settings picture (pictures/), which
# opens Mesa only when it is asked for.
add_library(imgui_host STATIC ${_imgui_core})
set_target_properties(imgui_host PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(imgui_host PUBLIC ${IMGUI_INCLUDE_DIR} ${IMGUI_INCLUDE_DIR}/backends)
target_link_libraries(imgui_host PUBLIC ${STB_LIBRARY})
