# tarvexa_add_test(NAME <name> LABEL unit|integration|ui SOURCES ... LIBS ... [TIMEOUT s])
# One executable per test file group; every test runs headless.
function(tarvexa_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS ${T_LABEL}
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEXA_SANDBOX_BIN=$<TARGET_FILE:tarvexa-sandbox>;QT_LOGGING_RULES=*.debug=false")
endfunction()
