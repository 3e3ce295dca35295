# Unity builds for the libraries of the program and the sandbox.
#
# A library's sources include many of the same project and Qt headers; compiled as a few large
# files they are parsed once instead of once per source, which makes a clean build of the
# libraries about twice as fast. A changed file recompiles its batch of eight, so the debug and
# CI presets, where clean builds are the cost, turn it on; the release preset builds file by
# file. Files of one target whose file-local names meet in a batch fail to compile here, in the
# build everyone uses, not only on CI: give the names their own meaning. A target that cannot be
# built this way sets the property TARVEXA_NO_UNITY_BUILD.
option(TARVEXA_UNITY_BUILD "Compile the libraries as unity builds" OFF)

function(tarvexa_use_unity_builds)
    if(NOT TARVEXA_UNITY_BUILD)
        return()
    endif()
    foreach(dir ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/sandbox)
        tarvexa_collect_targets(${dir} targets)
        foreach(target ${targets})
            get_target_property(type ${target} TYPE)
            get_target_property(opted_out ${target} TARVEXA_NO_UNITY_BUILD)
            if(type STREQUAL "EXECUTABLE" OR opted_out)
                continue()
            endif()
            # Batches of eight keep both cores busy on the larger libraries.
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endforeach()
    endforeach()
endfunction()
