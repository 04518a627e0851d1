# Runs the layer check on small trees written here and expects it to pass on
# includes that follow the layers and to fail, naming the file, on each way
# of breaking them.
#
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P LayerCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")

# One case: the files ("path|include" pairs, the include empty for none),
# whether the check must pass, and the text its message must then hold.
function(check_case name should_pass expected)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  foreach(file IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${file}")
    list(GET parts 0 path)
    list(GET parts 1 include)
    if(include)
      file(WRITE "${tree}/${path}" "#include \"${include}\"\n")
    else()
      file(WRITE "${tree}/${path}" "// no include\n")
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DSTAMP=${tree}/stamp -P ${CHECK}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(should_pass AND NOT code EQUAL 0)
    set(failures "${failures}\n  ${name}: refused a tree that follows the layers:\n${err}" PARENT_SCOPE)
  elseif(NOT should_pass AND code EQUAL 0)
    set(failures "${failures}\n  ${name}: accepted a tree that breaks the layers" PARENT_SCOPE)
  elseif(NOT should_pass AND NOT err MATCHES "${expected}")
    set(failures "${failures}\n  ${name}: the message does not name ${expected}:\n${err}" PARENT_SCOPE)
  endif()
endfunction()

check_case(follows TRUE ""
  "core/Value.h|"
  "platform/Node.h|core/Value.h"
  "client/services/Api.cpp|core/Value.h"
  "client/kit/Theme.cpp|client/services/Api.h"
  "client/pages/Home.cpp|client/kit/Theme.h"
  "client/pages/Home.h|platform/Node.h"
  "client/app/Main.cpp|client/pages/Home.h"
  "client/app/Net.cpp|net/Client.h"
  "client/screenshot/Tool.cpp|sim/Simulation.h"
  "backend/Service.cpp|core/LogGate.h"
  "backend/backend_server.cpp|core/CliArgs.h"
  "backend/Maps.cpp|sim/SimMap.h")
check_case(page_includes_app FALSE "client/pages/Home.cpp: #include \"client/app/Main.h\""
  "client/app/Main.h|"
  "client/pages/Home.cpp|client/app/Main.h")
check_case(services_include_kit FALSE "client/services/Api.cpp"
  "client/services/Api.cpp|client/kit/Theme.h")
check_case(kit_includes_net FALSE "client/kit/Theme.cpp"
  "client/kit/Theme.cpp|net/Client.h")
check_case(old_flat_path FALSE "client/pages/Home.cpp"
  "client/pages/Home.cpp|client/Theme.h")
check_case(file_outside_the_folders FALSE "client/Loose.cpp: lies in none"
  "client/Loose.cpp|core/Value.h")
check_case(backend_includes_net FALSE "backend/Service.h: #include \"net/LogGate.h\""
  "backend/Service.h|net/LogGate.h")
check_case(backend_includes_server FALSE "backend/backend_server.cpp"
  "backend/backend_server.cpp|server/CliArgs.h")
check_case(platform_includes_client FALSE "platform/Node.cpp"
  "platform/Node.cpp|client/kit/Theme.h")

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "the layer check went wrong:${failures}")
endif()
