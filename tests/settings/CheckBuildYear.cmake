# Runs the build's year script as the build does and checks the header it writes:
# SOURCE_DATE_EPOCH, where it is set, gives the year, taken in UTC whatever the
# local time zone; and a second run in the same year leaves the header untouched,
# so that nothing is compiled again because of it.
#   cmake -DSCRIPT=<BuildYear.cmake> -DWORK=<folder> -P CheckBuildYear.cmake
cmake_minimum_required(VERSION 3.16)
set(header "${WORK}/build_year.h")

function(write_year epoch)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=Europe/Warsaw SOURCE_DATE_EPOCH=${epoch}
                            ${CMAKE_COMMAND} -DOUTPUT=${header} -P ${SCRIPT}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The script failed for SOURCE_DATE_EPOCH ${epoch}: ${error}")
    endif()
endfunction()

# The last second of 1999 in UTC is already 2000 in Warsaw.
foreach(case "1700000000 2023" "946684799 1999" "946684800 2000")
    separate_arguments(case)
    list(GET case 0 epoch)
    list(GET case 1 year)
    file(REMOVE "${header}")
    write_year(${epoch})
    file(READ "${header}" text)
    if(NOT text MATCHES "\n#define INVOICE_BUILD_YEAR ${year}\n$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH ${epoch} should give ${year}:\n${text}")
    endif()
endforeach()

file(TIMESTAMP "${header}" written "%s" UTC)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
write_year(946684800)
file(TIMESTAMP "${header}" again "%s" UTC)
if(NOT written STREQUAL again)
    message(FATAL_ERROR "The header was written again for the same year")
endif()
message(STATUS "The build's year follows SOURCE_DATE_EPOCH")
