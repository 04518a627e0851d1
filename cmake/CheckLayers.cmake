# Fails the build when a source file includes a header of a folder its own
# folder may not depend on. The table below is the one statement of the
# layering: each folder and the folders it may include from (itself always,
# and whatever those folders may include from in turn). A folder is a
# top-level folder (`net`) or one of its folders (`client/pages`); a folder
# split into listed folders holds no source file of its own.
#
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

set(VH_LAYERS
  "core:"
  "sim:core"
  "net:core,sim"
  "server:core,sim,net"
  "backend:core,sim"
  "platform:core"
  # The client by role, lowest first: each folder may use every one before it.
  "client/services:core"
  "client/audio:client/services"
  "client/kit:platform,client/audio"
  "client/cosmetics:client/kit"
  "client/match:sim,client/cosmetics"
  "client/hud:client/match"
  "client/pages:client/hud"
  "client/screens:client/pages"
  "client/flows:net,client/screens"
  "client/app:client/flows"
  "client/screenshot:client/app"
  "tools:core"
)

# The folders and what each names.
set(folders "")
foreach(entry IN LISTS VH_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" direct "${entry}")
  string(REPLACE "," ";" direct "${direct}")
  list(APPEND folders ${folder})
  set(direct_${folder} ${direct})
endforeach()

# What each folder may include from: its own folder and everything reached
# through the table.
foreach(folder IN LISTS folders)
  set(allowed ${folder})
  set(todo ${direct_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST allowed)
      if(NOT next IN_LIST folders)
        message(FATAL_ERROR "CheckLayers.cmake: ${folder} names ${next}, which is not in the table")
      endif()
      list(APPEND allowed ${next})
      list(APPEND todo ${direct_${next}})
    endif()
  endwhile()
  set(allowed_${folder} ${allowed})
endforeach()

# The listed folder a path inside the tree belongs to ("" for none): its two
# first parts when they are listed, else its first part when listed.
function(layer_of path out)
  string(REGEX MATCH "^([a-z_]+)/([a-z_]+)" two "${path}")
  string(REGEX MATCH "^[a-z_]+" one "${path}")
  if(two AND two IN_LIST folders)
    set(${out} ${two} PARENT_SCOPE)
  elseif(one IN_LIST folders)
    set(${out} ${one} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(tops ${folders})
list(TRANSFORM tops REPLACE "/.*" "")
list(REMOVE_DUPLICATES tops)

set(problems "")
foreach(top IN LISTS tops)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.cpp" "${SOURCE_DIR}/${top}/*.in")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
    layer_of("${rel}" folder)
    if(NOT folder)
      string(APPEND problems "\n  ${rel}: lies in none of the folders of ${top}/ (${top}/ is split into folders by role)")
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*" "\\1" header "${line}")
      layer_of("${header}" used)
      if(NOT used)
        string(REGEX MATCH "^[a-z_]+" used "${header}")
      endif()
      if(NOT used IN_LIST allowed_${folder})
        list(JOIN allowed_${folder} ", " may)
        string(APPEND problems "\n  ${rel}: ${line} (${folder}/ may include only from: ${may})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that cross the layers the wrong way:${problems}")
endif()
file(TOUCH "${STAMP}")
