# The host's SDK as a folder the user names (PADTRAIL_SDK_DIR): its headers
# in include/, its plugin library (the plugin base's members, which every
# module links) in lib/. It stands in for sdk/'s targets, under their names.
set(_sdk ${PADTRAIL_SDK_DIR})
if(NOT EXISTS ${_sdk}/include/bakkesmod/plugin/bakkesmodplugin.h)
  message(FATAL_ERROR "PADTRAIL_SDK_DIR: no SDK in ${_sdk} "
                      "(include/bakkesmod/plugin/bakkesmodplugin.h is missing)")
endif()
find_library(PADTRAIL_SDK_LIBRARY NAMES pluginsdk PATHS ${_sdk}/lib NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH)
if(NOT PADTRAIL_SDK_LIBRARY)
  message(FATAL_ERROR "PADTRAIL_SDK_DIR: no pluginsdk library in ${_sdk}/lib")
endif()
add_library(pluginsdk INTERFACE)
target_include_directories(pluginsdk INTERFACE ${_sdk}/include)
target_link_libraries(pluginsdk INTERFACE ${PADTRAIL_SDK_LIBRARY})
message(STATUS "The module alone, against the SDK in ${_sdk}")
