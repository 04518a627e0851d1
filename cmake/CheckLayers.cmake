# Fails the build when a source file includes a header of a folder its own
# folder may not depend on. The table below is the one statement of the
# layering: each folder and the folders it may include from (itself always).
#
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

set(VH_LAYERS
  "core:"
  "sim:core"
  "net:core,sim"
  "server:core,sim,net"
  "backend:core,sim,net,server"
  "platform:core"
  "client:core,sim,net,platform"
  "tools:core"
)

set(problems "")
foreach(entry IN LISTS VH_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" allowed "${entry}")
  string(REPLACE "," ";" allowed "${allowed}")
  list(APPEND allowed ${folder})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
        string(APPEND problems "\n  ${rel}: ${line} (${folder}/ may include only from: ${allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that cross the layers the wrong way:${problems}")
endif()
file(TOUCH "${STAMP}")
