# Checks the include direction of the chart library's folders, a second
# guard beside the build (each layer's library sees only the headers of the
# layers below it, cmake/KivChartLayers.cmake):
#   kit <- quote <- catalogue <- engine <- functions (with indicators/) <- signals <- host
# A file may include headers of its own folder and of folders to its left,
# never of a folder to its right. Only the engine and the host include
# headers of the chart kit (the quote store and the catalogue are the model
# and know nothing of drawing), and a function unit (functions/, signals/)
# includes no header of the engine either: it writes through the output
# interface the catalogue declares.
#
# Includes are followed through headers: a file that reaches a forbidden
# header through one it may include breaks the direction as well.
#
#   cmake -DCHART_DIR=<chart folder> -P CheckChartLayers.cmake
#
# Prints one line per violation ("layer violation: <file> includes <header>",
# followed by "through <header>" when the file reaches it through one of its
# own includes) and fails when there is any.
cmake_minimum_required(VERSION 3.25)
if(NOT CHART_DIR)
  message(FATAL_ERROR "CHART_DIR is not set")
endif()

set(layers kit quote catalogue engine functions signals host)
set(kit 0)
set(engine 3)

# Header name -> layer index and path.
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE headers ${CHART_DIR}/${layer}/*.h)
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    set(layer_of_${name} ${index})
    set(path_of_${name} ${h})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# The chart headers a file includes directly, by name, in order.
function(direct_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  set(names)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
    get_filename_component(name ${header} NAME)
    if(DEFINED layer_of_${name})
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Every chart header that header Name reaches through its includes (not
# Name itself), kept once computed.
function(reached name out)
  get_property(known GLOBAL PROPERTY reached_${name} SET)
  if(known)
    get_property(result GLOBAL PROPERTY reached_${name})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # An include cycle ends here.
  set_property(GLOBAL PROPERTY reached_${name} "")
  direct_includes(${path_of_${name}} direct)
  set(result)
  foreach(d ${direct})
    list(APPEND result ${d})
    reached(${d} further)
    list(APPEND result ${further})
  endforeach()
  list(REMOVE_DUPLICATES result)
  list(REMOVE_ITEM result ${name})
  set_property(GLOBAL PROPERTY reached_${name} "${result}")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether a file of layer From may include a header of layer To.
function(allowed from to out)
  set(ok TRUE)
  if(to GREATER from)
    set(ok FALSE)
  elseif(to EQUAL kit AND NOT from EQUAL kit AND NOT from EQUAL engine AND from LESS 6)
    set(ok FALSE)
  elseif(to EQUAL engine AND from GREATER_EQUAL 4 AND from LESS_EQUAL 5)
    set(ok FALSE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(violations 0)
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${CHART_DIR}/${layer}/*.h ${CHART_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${CHART_DIR} ${source})
    direct_includes(${source} direct)
    set(reported)
    foreach(d ${direct})
      reached(${d} further)
      foreach(header ${d} ${further})
        if(header IN_LIST reported)
          continue()
        endif()
        allowed(${index} ${layer_of_${header}} ok)
        if(NOT ok)
          list(APPEND reported ${header})
          if(header STREQUAL d)
            message("layer violation: ${shown} includes ${header}")
          else()
            message("layer violation: ${shown} includes ${header} through ${d}")
          endif()
          math(EXPR violations "${violations} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer direction")
endif()
message("chart layers: every include runs one way")
