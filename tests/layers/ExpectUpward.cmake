# Runs the include check on a small tree that holds upward includes among downward ones and
# expects it to fail, naming exactly the upward ones: those that begin with a layer's folder
# and those written as a path from the including file's folder ("../", "./", "sub/../").
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
string(APPEND output "${output_out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the include check passed a tree with upward includes:\n${output}")
endif()
foreach(expected "shared/Reaches.h: #include \"forms/main/Window.h\" (forms is above shared)"
                 "jet/Engine.cpp: #  include <platform/db/Connection.h> (platform is above jet)"
                 "shared/Climbs.h: #include \"../forms/dialogs/Box.h\" (forms is above shared)"
                 "jet/Reader.cpp: #include \"./../platform/db/Connection.h\" (platform is above jet)"
                 "core/Rule.h: #include \"../forms/dialogs/../main/Window.h\" (forms is above core)")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the include check did not name ${expected}:\n${output}")
  endif()
endforeach()
foreach(unexpected "records/Values.h" "forms/main/Window.h:" "jet/Engine.h" "forms/dialogs/Box.h:"
                   "../../core/Rule.h")
  string(FIND "${output}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the include check named a downward include (${unexpected}):\n${output}")
  endif()
endforeach()
