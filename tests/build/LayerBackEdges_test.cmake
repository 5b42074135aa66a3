# A library that reaches one above it fails the build's checks: a small project of three
# libraries (low < mid < high) through the real cmake/Layers.cmake, once clean and once with
# each kind of back-edge.
#   cmake -DZV_SOURCE_DIR=<repo> -DZV_WORK_DIR=<scratch> -DZV_NM=<nm> -P LayerBackEdges_test.cmake
# test-labels: slow

set(work ${ZV_WORK_DIR}/layer_back_edges)
file(REMOVE_RECURSE ${work})
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# One fixture: `lines` declares the libraries; an optional path and text replace one file.
function(make_fixture name lines)
  set(dir ${work}/${name})
  file(WRITE ${dir}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.24)\nproject(layers_${name} CXX)\n"
       "include(${ZV_SOURCE_DIR}/cmake/Layers.cmake)\n${lines}\nzv_check_layers()\n")
  file(WRITE ${dir}/src/low/Low.h "#pragma once\nint low();\n")
  file(WRITE ${dir}/src/low/Low.cpp "#include \"low/Low.h\"\nint low() { return 1; }\n")
  file(WRITE ${dir}/src/mid/Mid.h "#pragma once\nint mid();\n")
  file(WRITE ${dir}/src/mid/Mid.cpp "#include \"mid/Mid.h\"\n#include \"low/Low.h\"\nint mid() { return low() + 1; }\n")
  file(WRITE ${dir}/src/high/High.h "#pragma once\nint high();\n")
  file(WRITE ${dir}/src/high/High.cpp "#include \"high/High.h\"\n#include \"mid/Mid.h\"\nint high() { return mid() + 1; }\n")
  if(ARGC EQUAL 4)
    file(WRITE ${dir}/${ARGV2} "${ARGV3}")  # ARGVn keep the text's semicolons
  endif()
endfunction()

function(configure name out_result out_log)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${work}/${name} -B ${work}/${name}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

# The configure step of `name` must fail and say `expected`.
function(expect_refused name expected)
  configure(${name} result log)
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: configured although it has a back-edge")
  endif()
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: refused, but without \"${expected}\":\n${log}")
  endif()
  message(STATUS "${name}: refused as it must be")
endfunction()

# Configures, builds and runs the symbol check; `expected` empty means it must pass.
function(expect_symbols name expected)
  configure(${name} result log)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: does not configure:\n${log}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/${name}/build RESULT_VARIABLE result
                  OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: does not build:\n${log}")
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${ZV_SOURCE_DIR}/cmake/check_layers.py symbols
                          ${work}/${name}/build/zv_layers.json ${ZV_NM}
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: the symbol check fails a clean graph:\n${log}")
    endif()
  else()
    string(FIND "${log}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "${name}: the symbol check must fail with \"${expected}\":\n${log}")
    endif()
  endif()
  message(STATUS "${name}: symbol check as expected")
endfunction()

set(graph "zv_library(low low)\nzv_library(mid mid USES low)\nzv_library(high high USES mid)")

# The clean graph passes both checks, so the refusals below come from their back-edges alone.
make_fixture(clean "${graph}")
expect_symbols(clean "")

# low includes a header of high.
make_fixture(include_up "${graph}"
  "src/low/Low.cpp" "#include \"low/Low.h\"\n#include \"high/High.h\"\nint low() { return 1; }\n")
expect_refused(include_up "src/low/Low.cpp:2 includes \"high/High.h\": low does not use high")

# A header counts as much as a source.
make_fixture(header_up "${graph}" "src/low/Low.h" "#pragma once\n#include \"mid/Mid.h\"\nint low();\n")
expect_refused(header_up "src/low/Low.h:2 includes \"mid/Mid.h\": low does not use mid")

# high reaches low only through mid: including low needs low on high's own line.
make_fixture(include_past "${graph}"
  "src/high/High.cpp" "#include \"high/High.h\"\n#include \"low/Low.h\"\nint high() { return low(); }\n")
expect_refused(include_past "src/high/High.cpp:2 includes \"low/Low.h\": high does not use low")

# A line that names a library declared after it.
make_fixture(uses_up "zv_library(low low USES high)\nzv_library(mid mid USES low)\nzv_library(high high USES mid)")
expect_refused(uses_up "library low uses high, which is not declared on a line above it")

# low calls high through a declaration of its own, with no include to see.
make_fixture(call_up "${graph}"
  "src/low/Low.cpp" "#include \"low/Low.h\"\nint high();\nint low() { return high() - 2; }\n")
expect_symbols(call_up "low calls _Z4highv, defined only in high")
