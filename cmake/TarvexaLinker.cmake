# Links with LLVM's lld where it is installed. The tree links some hundred and twenty programs
# (the app, the sandbox, every suite) against the same large static libraries; GNU ld takes
# about four seconds for a suite that lld links in one, which on two cores is minutes of a
# clean build. Turn it off with -DTARVEXA_LLD=OFF; without lld the default linker is used.
option(TARVEXA_LLD "Link with lld when it is available" ON)

if(TARVEXA_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" TARVEXA_HAVE_LLD)
    if(TARVEXA_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()
