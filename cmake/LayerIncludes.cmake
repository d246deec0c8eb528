# Checks that no file of a layer includes a header of a layer above it. The link check of
# src/CMakeLists.txt cannot see a type that is only used in a header; an include line can.
#   cmake -DSOURCE_DIR=<folder holding the layer folders> [-DSTAMP=<file>] -P LayerIncludes.cmake
# Ends with an error naming every upward include; writes STAMP when there is none.
#
# An include is resolved as the compiler finds it: a quoted name first against the folder of
# the file that includes it ("../forms/x.h", "./x.h", "sub/../x.h"), then, like every <name>,
# against SOURCE_DIR (the one include folder of the layers). Its layer is the first folder of
# the resolved path below SOURCE_DIR; a header outside SOURCE_DIR belongs to no layer.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "LayerIncludes.cmake: SOURCE_DIR is not set")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(include_line "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
set(found "")
set(rank 0)
foreach(layer ${GVQ_LAYERS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    get_filename_component(folder ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "${include_line}")
    foreach(line ${lines})
      string(REGEX MATCH "${include_line}" matched "${line}")
      set(quote "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      # A name with "." or ".." among its parts means the path beside the includer even when
      # that file is missing: the compiler would fail on it, the check should still place it.
      set(beside "${folder}/${name}")
      cmake_path(NORMAL_PATH beside)
      if(quote STREQUAL "\"" AND (EXISTS ${beside} OR name MATCHES "(^|/)\\.\\.?(/|$)"))
        set(target_path "${beside}")
      else()
        set(target_path "${SOURCE_DIR}/${name}")
        cmake_path(NORMAL_PATH target_path)
      endif()
      cmake_path(IS_PREFIX SOURCE_DIR "${target_path}" NORMALIZE inside)
      if(NOT inside)
        continue()
      endif()
      file(RELATIVE_PATH below ${SOURCE_DIR} ${target_path})
      string(REGEX REPLACE "/.*$" "" target "${below}")
      list(FIND GVQ_LAYERS "${target}" target_rank)
      if(target_rank GREATER rank)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${shown}: ${line} (${target} is above ${layer})")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(found)
  message(FATAL_ERROR "Includes go downward only; these reach a layer above their own:${found}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
