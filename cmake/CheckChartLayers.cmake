# Checks the include direction of the chart library's folders:
#   kit <- quote <- engine <- functions (with indicators/) <- signals <- host
# A file may include headers of its own folder and of folders to its left,
# never of a folder to its right. A function unit (functions/, signals/)
# includes no header of the chart kit and none of the engine's drawing side
# (series, tools, shapes, mark pictures, the output object, the chart and its
# panes): it writes through the output interface the engine declares.
#
#   cmake -DCHART_DIR=<chart folder> -P CheckChartLayers.cmake
#
# Prints one line per violation ("layer violation: <file> includes <header>")
# and fails when there is any.
if(NOT CHART_DIR)
  message(FATAL_ERROR "CHART_DIR is not set")
endif()

set(layers kit quote engine functions signals host)

# Header name -> layer index.
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE headers RELATIVE ${CHART_DIR}/${layer} ${CHART_DIR}/${layer}/*.h)
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    set(layer_of_${name} ${index})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# Engine headers of the drawing side, which function units never include.
set(drawing_side "(Series|Tool|Shape|Pictures)\\.h$|^UKivScript|^UKivChart(Item|Group|Draw|Factory|Bar)?\\.h$")

set(violations 0)
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${CHART_DIR}/${layer}/*.h ${CHART_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    file(RELATIVE_PATH shown ${CHART_DIR} ${source})
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
      get_filename_component(name ${header} NAME)
      if(NOT DEFINED layer_of_${name})
        continue()
      endif()
      set(target ${layer_of_${name}})
      set(bad FALSE)
      if(target GREATER index)
        set(bad TRUE)
      elseif(index GREATER_EQUAL 3 AND index LESS_EQUAL 4)
        if(target EQUAL 0)
          set(bad TRUE)
        elseif(target EQUAL 2 AND name MATCHES "${drawing_side}")
          set(bad TRUE)
        endif()
      endif()
      if(bad)
        message("layer violation: ${shown} includes ${header}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer direction")
endif()
message("chart layers: every include runs one way")
