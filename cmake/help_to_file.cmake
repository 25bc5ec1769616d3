# Writes the help text of xuanshu-cli to a file: cmake -DCLI=… -DOUT=… -P help_to_file.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help exited with ${status}")
endif()
