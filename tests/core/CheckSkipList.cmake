# Runs tools/ctest_skips.py as tools/test.sh does, in a folder of its own with two tests:
# PROBE, whose last case skips after more output than CTest keeps of a passed test by
# default, and one that fails. The skip is listed with its reason and the run stays
# green; a failed run keeps CTest's status.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/CTestTestfile.cmake"
     "add_test(probe \"${PROBE}\")\nadd_test(failing \"${CMAKE_COMMAND}\" -E false)\n")

function(run_listing pattern)
    execute_process(COMMAND "${PYTHON}" "${TOOLS_DIR}/ctest_skips.py" -R ${pattern}
                    WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(status "${status}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

run_listing(probe)
string(FIND "${out}" "Skipped, not tried on this machine (1):\n  probe: MSkipProbe::rows(last) brak <mount> & konta\n" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a skip after a long output is not listed with its reason (status ${status}):\n${out}")
endif()

run_listing(failing)
string(FIND "${out}" "No test skipped." at)
if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a failed run without skips is not told as CTest tells it (status ${status}):\n${out}")
endif()
