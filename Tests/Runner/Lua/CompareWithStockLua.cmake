# Runs SCRIPT under the stock interpreter and under `umbrix script`, and fails when their
# standard output or exit status differ (both outputs are kept in WORK, with their diff).
#   cmake -DUMBRIX=<umbrix> -DSTOCK_LUA=<lua5.4> -DSCRIPT=<file.lua> -DWORK=<folder> -P CompareWithStockLua.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
get_filename_component(folder ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME)
execute_process(COMMAND ${STOCK_LUA} ${name} WORKING_DIRECTORY ${folder}
                RESULT_VARIABLE stock_status OUTPUT_FILE ${WORK}/stock.txt ERROR_VARIABLE stock_error)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${WORK}/config ${UMBRIX} script ${name}
                WORKING_DIRECTORY ${folder}
                RESULT_VARIABLE umbrix_status OUTPUT_FILE ${WORK}/umbrix.txt ERROR_VARIABLE umbrix_error)
if(NOT stock_status STREQUAL umbrix_status)
    message(FATAL_ERROR "exit status: lua5.4 ${stock_status}, umbrix script ${umbrix_status}\n"
                        "lua5.4: ${stock_error}\numbrix: ${umbrix_error}")
endif()
execute_process(COMMAND diff -u ${WORK}/stock.txt ${WORK}/umbrix.txt RESULT_VARIABLE differs OUTPUT_VARIABLE diff)
if(differs)
    message(FATAL_ERROR "umbrix script prints what lua5.4 does not (--- lua5.4, +++ umbrix script):\n${diff}")
endif()
