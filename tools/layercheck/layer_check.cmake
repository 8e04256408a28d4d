# The layer rule as a build step (src/CMakeLists.txt runs it before the engine
# compiles): an include that names a folder of a higher layer than the
# including file's folder is allowed only as often as tests/layers/allowlist.txt
# counts for that pair ("from -> to count"). One more fails the build, naming
# every include of the pair. The layer test checks the same rule, and also
# that no count stays above what the tree has.
#
#   cmake -DSOURCE_DIR=src -DLAYER_ORDER="a|b+c|d" -DALLOWLIST=allowlist.txt
#         -DSTAMP=file -P layer_check.cmake
#
# LAYER_ORDER lists the layers lowest first, "|" between them; folders joined
# by "+" share a layer. STAMP is written when the rule holds.
cmake_minimum_required(VERSION 3.20)

foreach(required SOURCE_DIR LAYER_ORDER ALLOWLIST STAMP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "layer_check.cmake needs -D${required}=")
  endif()
endforeach()

string(REPLACE "|" ";" layers "${LAYER_ORDER}")
set(folders "")
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "+" ";" members "${layer}")
  foreach(folder IN LISTS members)
    set(rank_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# The allowed counts, by pair.
file(STRINGS "${ALLOWLIST}" allowed_lines)
foreach(line IN LISTS allowed_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^[ \t]*([A-Za-z0-9_]+)[ \t]+->[ \t]+([A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]*$")
    set(allowed_${CMAKE_MATCH_1}.${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  elseif(NOT line MATCHES "^[ \t]*$")
    message(FATAL_ERROR "${ALLOWLIST}: expected \"from -> to count\", got \"${line}\"")
  endif()
endforeach()

# Every upward include, by pair.
set(pairs "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.c"
    "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inl")
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\".*" "\\1;\\2" target "${include}")
      list(GET target 0 to)
      if(DEFINED rank_${to} AND rank_${to} GREATER rank_${folder})
        list(GET target 1 header)
        set(pair ${folder}.${to})
        if(NOT DEFINED lines_${pair})
          list(APPEND pairs ${pair})
          set(from_${pair} ${folder})
          set(to_${pair} ${to})
        endif()
        list(APPEND lines_${pair} "${file}: ${to}/${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(failed FALSE)
foreach(pair IN LISTS pairs)
  list(LENGTH lines_${pair} count)
  set(limit 0)
  if(DEFINED allowed_${pair})
    set(limit ${allowed_${pair}})
  endif()
  if(count GREATER limit)
    list(JOIN lines_${pair} "\n  " listing)
    message(SEND_ERROR "${from_${pair}}/ sits below ${to_${pair}}/ and may include it ${limit} times "
      "(${ALLOWLIST}); it does ${count} times (reach it through a hook, or move the code):\n  ${listing}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  file(REMOVE "${STAMP}")
  message(FATAL_ERROR "An include reaches up the layers beyond the allow-list.")
endif()
file(TOUCH "${STAMP}")
