# Precompiled headers shared by every C++ target of the tree.
#
# Most translation units include the same Qt Core, JSON and coroutine headers, and parsing them
# is more than half of an unoptimised compile; on two cores that is most of a clean build. One
# header is compiled once per build and reused by the program, the sandbox, the suites and the
# benchmarks (Qt Test stays out: it defines the test's folder differently in every suite). A
# target whose flags do not match the header's (GCC checks the macros and code-generation
# options) simply compiles without it (-Winvalid-pch says so), so the header only ever changes
# how fast the tree builds, never what it builds.
option(TARVEXA_PRECOMPILED_HEADERS "Precompile the headers most files include" ON)

set(tarvexa_common_headers
    <algorithm> <functional> <memory> <optional>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
    <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariantMap>
    <QCoro/QCoroTask>)

# Every target below DIR that compiles C++ and links Qt.
function(tarvexa_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    set(found)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        # A target that sets its own optimisation (a benchmark) could not use the header anyway.
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(options AND options MATCHES "(^|;)-O")
            continue()
        endif()
        # The tests bring a header of their own (TarvexaTesting.cmake).
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(own OR reused)
            continue()
        endif()
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(libs AND libs MATCHES "Qt6::|QCoro|tarvexa_")
            list(APPEND found ${target})
        endif()
    endforeach()
    foreach(subdir ${subdirs})
        tarvexa_collect_targets(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Call once, after every target is defined.
function(tarvexa_use_precompiled_headers)
    if(NOT TARVEXA_PRECOMPILED_HEADERS)
        return()
    endif()
    add_library(tarvexa_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
    target_link_libraries(tarvexa_pch PRIVATE Qt6::Core QCoro6::Core)
    target_precompile_headers(tarvexa_pch PRIVATE ${tarvexa_common_headers})
    tarvexa_collect_targets(${PROJECT_SOURCE_DIR} targets)
    list(REMOVE_ITEM targets tarvexa_pch)
    foreach(target ${targets})
        # Where the header cannot be used the compiler reads it as text, which needs the paths.
        target_include_directories(${target} SYSTEM PRIVATE
            $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>
            $<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tarvexa_pch)
        add_dependencies(${target} tarvexa_pch)
    endforeach()
endfunction()
