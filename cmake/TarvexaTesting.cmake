# tarvexa_add_test(NAME <name> LABEL unit|integration|ui SOURCES ... LIBS ... [TIMEOUT s])
# One executable per test file group; every test runs headless.
function(tarvexa_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    # Several people add tests in one tree at once; outside CI a test whose file is still being
    # written is skipped with a warning instead of stopping everyone's configure.
    if(NOT DEFINED ENV{CI})
        foreach(src ${T_SOURCES})
            if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} AND NOT IS_ABSOLUTE ${src})
                message(WARNING "Skipping ${T_NAME}: ${src} does not exist yet")
                return()
            endif()
        endforeach()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    # Integration and view tests start the sandbox; build it with them.
    add_dependencies(${T_NAME} tarvexa-sandbox)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS ${T_LABEL}
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEXA_SANDBOX_BIN=$<TARGET_FILE:tarvexa-sandbox>;QT_LOGGING_RULES=*.debug=false")
endfunction()
