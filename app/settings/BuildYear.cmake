# Run at every build with -DOUTPUT=<header>: writes a header that defines
# INVOICE_BUILD_YEAR as the year of the build in UTC, or of SOURCE_DATE_EPOCH
# where that is set (string(TIMESTAMP) takes it), so that a rebuild of the same
# sources gives the same program. The header is written only when its year
# changes, so that nothing is compiled again because of it.
cmake_minimum_required(VERSION 3.16)
if(NOT OUTPUT)
    message(FATAL_ERROR "BuildYear.cmake: OUTPUT is not set")
endif()
string(TIMESTAMP year "%Y" UTC)
set(content "#pragma once\n\n#define INVOICE_BUILD_YEAR ${year}\n")
set(written "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" written)
endif()
if(NOT written STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
