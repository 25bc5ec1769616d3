# `cmake --install BUILD --prefix DIR` puts every file where Debian and the desktop look, and the
# installed xuanshu-cli keeps the user's files in $XDG_DATA_HOME/xuanshu (else
# ~/.local/share/xuanshu), reads the key-time table from the user's copy or share/xuanshu, and
# races as the program in the build folder does.
set(prefix ${WORK}/prefix)
set(xdg ${WORK}/xdg)
set(user ${xdg}/xuanshu)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install exited with ${status}")
endif()

set(expected
  bin/xuanshu-cli
  share/xuanshu/按键时间当量表.tdb
  share/xuanshu/击键时间索引.TNX
  share/applications/xuanshu.desktop
  share/icons/hicolor/scalable/apps/xuanshu.svg
  share/man/man1/xuanshu-cli.1.gz
  share/man/man1/xuanshu.1.gz
  share/bash-completion/completions/xuanshu-cli
  share/doc/xuanshu/copyright)
if(GUI)
  list(APPEND expected bin/xuanshu)
endif()
find_program(rsvg rsvg-convert)
if(rsvg)
  list(APPEND expected share/icons/hicolor/48x48/apps/xuanshu.png
                       share/icons/hicolor/256x256/apps/xuanshu.png)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# The portable archive's files stay out of a plain install.
foreach(f xuanshu-cli README.md 按键时间当量表.tdb)
  if(EXISTS ${prefix}/${f})
    message(FATAL_ERROR "a plain install holds the portable archive's ${f}")
  endif()
endforeach()

set(cli ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${xdg} ${prefix}/bin/xuanshu-cli)
macro(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()
macro(expect_line text)
  string(FIND "${out}" "${text}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected the line \"${text}\" in:\n${out}${err}")
  endif()
endmacro()

# Which layout, and where.
run(${cli} --version)
expect_line("layout: installed (data in ${prefix}/share/xuanshu)")
expect_line("contest folder: ${user}/参赛输入法")
expect_line("key-time table: ${prefix}/share/xuanshu/按键时间当量表.tdb")
run(${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME HOME=${WORK}/home ${prefix}/bin/xuanshu-cli --version)
expect_line("contest folder: ${WORK}/home/.local/share/xuanshu/参赛输入法")
run(${CLI} --version)
get_filename_component(buildBin ${CLI} DIRECTORY)
expect_line("layout: portable (files beside the program in ${buildBin})")

# Registering creates the user's folders; the race finds its entries and the key-time table.
foreach(pair "五笔;wubizixing.cin" "郑码;zhengma.cin")
  list(GET pair 0 name)
  list(GET pair 1 table)
  run(${cli} register ${name} ${TABLES}/${table})
  if(NOT status EQUAL 0 OR NOT EXISTS ${user}/参赛输入法/${name}.TXT)
    message(FATAL_ERROR "register ${name} gave ${status}: ${err}")
  endif()
endforeach()
set(race race --champion 五笔 --challenger 郑码 --article ${ARTICLE} --rate fast --json)
run(${cli} ${race})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed race exited with ${status}: ${err}")
endif()
set(installed "${out}")
# The same race by the program in the build folder, on the same entries: the same figures, so
# the installed one read the same key-time table.
run(${CLI} ${race} --folder ${user})
if(NOT status EQUAL 0 OR NOT out STREQUAL installed)
  message(FATAL_ERROR "the installed race differs from the portable one:\n${installed}\n---\n${out}")
endif()
if(NOT installed MATCHES "\"combinedSpeed\"")
  message(FATAL_ERROR "no combined speed in the race:\n${installed}")
endif()

# keytime-index works on the user's copy only; the installed index stays as it is.
run(${cli} keytime-index)
if(NOT status EQUAL 1 OR NOT err MATCHES "copy ${prefix}/share/xuanshu/按键时间当量表.tdb there")
  message(FATAL_ERROR "keytime-index without a user's copy gave ${status}: ${err}")
endif()
file(COPY ${prefix}/share/xuanshu/按键时间当量表.tdb DESTINATION ${user})
run(${cli} keytime-index)
if(NOT status EQUAL 0 OR NOT EXISTS ${user}/击键时间索引.TNX)
  message(FATAL_ERROR "keytime-index on the user's copy gave ${status}: ${err}")
endif()
file(SHA256 ${user}/击键时间索引.TNX written)
file(SHA256 ${prefix}/share/xuanshu/击键时间索引.TNX shipped)
if(NOT written STREQUAL shipped)
  message(FATAL_ERROR "the index of the user's copy differs from the installed one")
endif()
run(${cli} --version)
expect_line("key-time table: ${user}/按键时间当量表.tdb")

file(REMOVE_RECURSE ${WORK})
