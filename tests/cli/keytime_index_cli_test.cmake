# Runs `xuanshu-cli keytime-index --folder DIR`: on a copy of the shipped table it writes the
# shipped index byte for byte; a table with a broken value or no table at all is refused.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/按键时间当量表.tdb DESTINATION ${WORK})
execute_process(COMMAND ${CLI} keytime-index --folder ${WORK} RESULT_VARIABLE status
                OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "keytime-index exited with ${status}")
endif()
if(NOT out MATCHES "2116 keys")
  message(FATAL_ERROR "keytime-index printed ${out}")
endif()
file(SHA256 ${WORK}/击键时间索引.TNX written)
file(SHA256 ${DATA}/击键时间索引.TNX shipped)
if(NOT written STREQUAL shipped)
  message(FATAL_ERROR "the index written differs from the shipped one")
endif()

file(APPEND ${WORK}/按键时间当量表.tdb "xy\tfast\n")
execute_process(COMMAND ${CLI} keytime-index --folder ${WORK} RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "not a number: fast")
  message(FATAL_ERROR "a broken value gave ${status}: ${err}")
endif()

file(REMOVE ${WORK}/按键时间当量表.tdb)
execute_process(COMMAND ${CLI} keytime-index --folder ${WORK} RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "no key-time table")
  message(FATAL_ERROR "a missing table gave ${status}: ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
