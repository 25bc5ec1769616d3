# Runs `xuanshu-cli race --json` on two small entries and checks the statistics reports of each
# side: key balance, and combined speed with a key-time table of its own and with the shipped one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/a.txt "我wo\n是a\n")
file(WRITE ${WORK}/b.txt "我w\n是de\n")
file(WRITE ${WORK}/article.txt "我是")
file(WRITE ${WORK}/keys/按键时间当量表.tdb "# test\now\t1.2\n_o\t0.9\na_\t1.0\n")
foreach(entry 甲 a 乙 b)
  if(entry MATCHES "^[ab]$")
    execute_process(COMMAND ${CLI} register ${name} ${WORK}/${entry}.txt --folder ${WORK}
                    RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "register ${name} exited with ${status}")
    endif()
  else()
    set(name ${entry})
  endif()
endforeach()

function(race out)
  execute_process(COMMAND ${CLI} race --champion 甲 --challenger 乙 --article ${WORK}/article.txt
                          --folder ${WORK} --json --rate fast ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "race ${ARGN} exited with ${status}: ${err}")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

function(expect_in haystack needle)
  string(FIND "${haystack}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected «${needle}» in «${haystack}»")
  endif()
endfunction()

# Champion: keys wo_a_, transitions ow 1.2, _o 0.9, a_ 1.0 and _a (missing): 3.1 / 4 = 0.78;
# 5 keys → 3.9 equivalent keys; 2 characters → 1.95; 10 × 60 × 2 ÷ 3.9 = 307.69.
race(json --equiv-rate 10 --keytime-folder ${WORK}/keys)
string(JSON speed GET "${json}" champion reports combinedSpeed)
expect_in("${speed}" "\r\n甲：赛文中击键时间平均当量为0.78，当量总按键为3.9当量键，字均当量码长为1.95当量键，若每秒按10个当量键，则当量打字速度为307.69字/分。\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n*误差测试：原始码长：5，原始按键：5")
string(JSON balance GET "${json}" champion reports keyBalance)
expect_in("${balance}" "异手连击字数与同指连击字数之比为2-0＝2，占总字数2中的100%。")
# Challenger: w_ alternates, de_ is one finger.
string(JSON balance GET "${json}" challenger reports keyBalance)
expect_in("${balance}" "\r\n\r\n同指连击字数为1个，同指率为50%\r\n是 de_│")
expect_in("${balance}" "之比为1-1＝0，占总字数2中的0%。")

# Without --equiv-rate the rate is the race's: fast is 14. The shipped table is found beside
# the program: w then o 1.1, o then space 1.3, space then a 1.4, a then space 1.3 → 1.28.
race(json)
string(JSON speed GET "${json}" champion reports combinedSpeed)
expect_in("${speed}" "平均当量为1.28，当量总按键为6.4当量键，字均当量码长为3.2当量键，若每秒按14个当量键")

race(json --equiv-rate fast --keytime-folder ${WORK}/nowhere)
string(JSON speed GET "${json}" challenger reports combinedSpeed)
expect_in("${speed}" "\r\n乙：找不到按键时间当量表“按键时间当量表.tdb”，无法计算综合速度。")

execute_process(COMMAND ${CLI} race --champion 甲 --challenger 乙 --article ${WORK}/article.txt
                        --folder ${WORK} --json --equiv-rate 21
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "--equiv-rate 21 gave ${status}")
endif()
file(REMOVE_RECURSE ${WORK})
