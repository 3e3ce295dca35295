# tarvexa_add_test(NAME <name> LABEL unit|integration|ui SOURCES ... LIBS ...
#                  [TIMEOUT s] [DEFINITIONS ...] [INCLUDES ...] [DEPENDS ...])
#
# Registers one test class (a QTEST_*_MAIN file) for CTest under <name>, the file's name. The
# tests of one folder and label share one executable (tests/<label>/<area>/ becomes
# <label>_<area>): each executable costs a moc pass, a link and a start of its own, which for a
# hundred-odd small suites was a good part of a clean build. The shared main runs the test named
# first on its command line, so every CTest entry still runs one class in a process of its own.
# The executables are made by tarvexa_add_test_executables() once every folder is read.
function(tarvexa_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;DEFINITIONS;INCLUDES;DEPENDS" ${ARGN})
    # Several people add tests in one tree at once; outside CI a test whose file is still being
    # written is skipped with a warning instead of stopping everyone's configure.
    set(sources)
    foreach(src ${T_SOURCES})
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT DEFINED ENV{CI} AND NOT EXISTS ${path})
            message(WARNING "Skipping ${T_NAME}: ${src} does not exist yet")
            return()
        endif()
        list(APPEND sources ${path})
    endforeach()
    get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(group ${T_LABEL}_${area})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_GROUPS ${group})
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TESTS_${group} ${T_NAME})
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_SOURCES_${group} ${sources})
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_LIBS_${group} ${T_LIBS})
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_DEFINITIONS_${group} ${T_DEFINITIONS})
    set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_DEPENDS_${group} ${T_DEPENDS})
    foreach(dir ${T_INCLUDES})
        get_filename_component(path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(GLOBAL APPEND PROPERTY TARVEXA_TEST_INCLUDES_${group} ${path})
    endforeach()
    set_property(GLOBAL PROPERTY TARVEXA_TEST_LABEL_${T_NAME} ${T_LABEL})
    set_property(GLOBAL PROPERTY TARVEXA_TEST_TIMEOUT_${T_NAME} ${T_TIMEOUT})
endfunction()

# The headers most test files include, compiled once for all of them. Every test executable is
# made in the same folder and links the same Qt modules, so the definitions Qt Test's headers
# depend on (QT_TESTCASE_BUILDDIR, QT_GUI_LIB, QT_NETWORK_LIB) are the same everywhere and one
# precompiled header fits all.
set(tarvexa_test_headers
    <QTest> <QSignalSpy> <QCoreApplication> <QGuiApplication> <QDir> <QElapsedTimer> <QFile>
    <QProcess> <QRegularExpression> <QSet> <QTemporaryDir> <QNetworkAccessManager> <QNetworkReply>
    <QQmlComponent> <QQmlEngine> <QQuickItem> <QQuickWindow>)
set(tarvexa_test_qt Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick Qt6::Test QCoro6::Core)

# Call once, after every test folder is read, from the tests' top folder.
function(tarvexa_add_test_executables)
    set(registry ${CMAKE_CURRENT_SOURCE_DIR}/runner/test_registry.h)
    add_library(tarvexa_test_runner OBJECT runner/test_runner.cpp ${registry})
    target_link_libraries(tarvexa_test_runner PUBLIC ${tarvexa_test_qt})
    if(TARVEXA_PRECOMPILED_HEADERS)
        # The registry must come before any test file's own includes; as part of the precompiled
        # header it does, since that header is read first.
        target_precompile_headers(tarvexa_test_runner PRIVATE
            ${tarvexa_common_headers} ${tarvexa_test_headers} ${registry})
    else()
        target_compile_options(tarvexa_test_runner INTERFACE -include ${registry})
    endif()

    get_property(groups GLOBAL PROPERTY TARVEXA_TEST_GROUPS)
    list(REMOVE_DUPLICATES groups)
    foreach(group ${groups})
        foreach(part SOURCES LIBS DEFINITIONS INCLUDES DEPENDS)
            get_property(${part} GLOBAL PROPERTY TARVEXA_TEST_${part}_${group})
            if(${part})
                list(REMOVE_DUPLICATES ${part})
            endif()
        endforeach()
        # Ninja reruns moc for a target when a file it read last time changes, not when a file
        # joins the target. moc reads this list of the group's files as one of its headers, and
        # it is rewritten only when the list changes, so a new test file gets its moc.
        string(REPLACE ";" "\n// " listed "${SOURCES}")
        set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${group}_sources.h)
        file(CONFIGURE OUTPUT ${list_file} CONTENT "// ${listed}\n")
        add_executable(${group} ${SOURCES} ${list_file})
        target_link_libraries(${group} PRIVATE tarvexa_test_runner ${tarvexa_test_qt} ${LIBS})
        if(TARVEXA_PRECOMPILED_HEADERS)
            set_target_properties(${group} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tarvexa_test_runner)
        endif()
        if(TARVEXA_UNITY_BUILD)
            set_target_properties(${group} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endif()
        target_compile_definitions(${group} PRIVATE ${DEFINITIONS})
        target_include_directories(${group} PRIVATE ${INCLUDES})
        # Integration and view tests start the sandbox; build it with them.
        add_dependencies(${group} tarvexa-sandbox ${DEPENDS})
        get_property(tests GLOBAL PROPERTY TARVEXA_TESTS_${group})
        foreach(test ${tests})
            get_property(label GLOBAL PROPERTY TARVEXA_TEST_LABEL_${test})
            get_property(timeout GLOBAL PROPERTY TARVEXA_TEST_TIMEOUT_${test})
            add_test(NAME ${test} COMMAND ${group} ${test})
            set_tests_properties(${test} PROPERTIES
                LABELS ${label}
                TIMEOUT ${timeout}
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEXA_SANDBOX_BIN=$<TARGET_FILE:tarvexa-sandbox>;QT_LOGGING_RULES=*.debug=false")
        endforeach()
    endforeach()
endfunction()
