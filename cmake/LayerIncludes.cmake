# Checks that no file of a layer includes a header of a layer above it. The link check of
# src/CMakeLists.txt cannot see a type that is only used in a header; an include line can.
#   cmake -DSOURCE_DIR=<folder holding the layer folders> [-DSTAMP=<file>] -P LayerIncludes.cmake
# Ends with an error naming every upward include; writes STAMP when there is none.
set(layers jet platform records shared core protection forms app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "LayerIncludes.cmake: SOURCE_DIR is not set")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(found "")
set(rank 0)
foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z]+)/.*$" "\\1" target "${line}")
      list(FIND layers ${target} target_rank)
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
