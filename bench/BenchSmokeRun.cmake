# One smoke run of a benchmark, as CTest runs it: in a folder of its own, which is
# also its home, with its arguments, and failed unless the program exits with 0
# and prints its figures (a number with decimals, or with a unit of time or
# size). No figure is judged.
#   -DBENCH=program -DFOLDER=folder -DARGS=arguments separated by "|"
# In ARGS, @DB@ stands for a copy of -DDATABASE in the folder and @OUT@ for an
# output folder in it.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/home" "${FOLDER}/tmp" "${FOLDER}/out")
set(ENV{HOME} "${FOLDER}/home")
set(ENV{XDG_DATA_HOME} "${FOLDER}/home/.local/share")
set(ENV{XDG_CONFIG_HOME} "${FOLDER}/home/.config")
set(ENV{XDG_CACHE_HOME} "${FOLDER}/home/.cache")
set(ENV{TMPDIR} "${FOLDER}/tmp")
set(ENV{QT_QPA_PLATFORM} "offscreen")

set(copy "${FOLDER}/Invoice.db3")
if(DATABASE)
    configure_file("${DATABASE}" "${copy}" COPYONLY)
endif()
string(REPLACE "@DB@" "${copy}" ARGS "${ARGS}")
string(REPLACE "@OUT@" "${FOLDER}/out" ARGS "${ARGS}")
string(REPLACE "|" ";" ARGS "${ARGS}")

execute_process(COMMAND "${BENCH}" ${ARGS}
                WORKING_DIRECTORY "${FOLDER}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${BENCH} ended with ${result}:\n${errors}")
endif()
if(NOT output MATCHES "[0-9]\\.[0-9]|[0-9] ?(ms|s|MB)([^A-Za-z]|$)")
    message(FATAL_ERROR "${BENCH} printed no figures:\n${errors}")
endif()
