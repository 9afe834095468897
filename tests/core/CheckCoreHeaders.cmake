# The layers point one way: app/core holds the main window and builds on every other
# folder, so outside app/core and app/main.cpp no file of the application includes a
# core/ header (the window's own, core/MAppWnd.h, stays behind MAppServices).
#   cmake -DSOURCE_DIR=<project folder> -P CheckCoreHeaders.cmake

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(offenders "")
foreach(source ${sources})
    if(source MATCHES "^app/core/" OR source STREQUAL "app/main.cpp")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+[\"<]core/")
    if(includes)
        list(APPEND offenders ${source})
    endif()
endforeach()
if(offenders)
    string(REPLACE ";" "\n  " list "${offenders}")
    message(FATAL_ERROR "A core/ header is included outside app/core:\n  ${list}")
endif()
