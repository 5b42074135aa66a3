# The tree as it is now keeps to cmake/Targets.cmake: configuring checked the includes as they
# were then; this checks them again (a file edited since) and reads the built archives for
# calls into libraries out of reach.
#   cmake -DZV_SOURCE_DIR=<repo> -DZV_BINARY_DIR=<build> -DZV_NM=<nm> -P Layers_test.cmake

find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(layers ${ZV_BINARY_DIR}/zv_layers.json)
foreach(check includes symbols)
  if(check STREQUAL "includes")
    set(arg ${ZV_SOURCE_DIR}/src)
  else()
    set(arg ${ZV_NM})
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${ZV_SOURCE_DIR}/cmake/check_layers.py ${check} ${layers} ${arg}
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${log}")
  endif()
  message(STATUS "${log}")
endforeach()
