enable_testing()

# skora_test(NAME name SOURCES ... LIBS ... [LABEL unit|integration] [TIMEOUT s] [THREADS])
# One executable per test file group; every GoogleTest case becomes its own ctest entry. THREADS
# marks suites whose code runs on several threads: they also carry the label "threads", which the
# thread-sanitizer run (scripts/test --tsan) selects.
include(GoogleTest)
function(skora_test)
    cmake_parse_arguments(T "THREADS" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} skora_test_main GTest::gmock)
    gtest_discover_tests(${T_NAME}
        PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${T_NAME}_TESTS)
    if(T_THREADS)
        # A second label cannot pass through the discovery's properties (a list loses its
        # separators on the way), so it is added to the discovered tests by a script run after them.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_threads.cmake)
        file(WRITE ${script}
             "if(${T_NAME}_TESTS)\n"
             "    set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABEL};threads\")\n"
             "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()
