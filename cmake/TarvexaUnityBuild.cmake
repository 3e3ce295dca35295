# Unity builds for the libraries of the program and the sandbox.
#
# A library's sources include many of the same project and Qt headers; compiled as a few large
# files they are parsed once instead of once per source, which makes a clean build of the
# libraries about twice as fast. Incremental builds get slower (one changed file recompiles its
# batch), so the CI presets turn this on and the everyday presets leave it off. A library whose
# files define the same file-local names cannot be built this way yet; it sets the target
# property TARVEXA_NO_UNITY_BUILD and is built file by file.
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
