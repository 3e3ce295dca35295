// The main() of every test executable: runs the test registered under the name given first on
// the command line (the test file's name without its extension); the rest of the arguments go
// to Qt Test as usual (`unit_inbox test_board_column -v2 moveCard`).

#include "test_registry.h"

#include <QtCore/QByteArray>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace tarvexa::testing {
namespace {

std::map<std::string, TestEntry> &entries()
{
    static std::map<std::string, TestEntry> all;
    return all;
}

std::string testName(const char *file)
{
    std::string name(file);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTestEntry(const char *file, TestEntry entry)
{
    const bool fresh = entries().emplace(testName(file), entry).second;
    if (!fresh)
        std::fprintf(stderr, "test runner: two tests are named %s\n", testName(file).c_str());
    return fresh;
}

} // namespace tarvexa::testing

int main(int argc, char **argv)
{
    const auto &entries = tarvexa::testing::entries();
    if (argc > 1) {
        if (const auto found = entries.find(argv[1]); found != entries.end()) {
            // The test sees its own name where the program's name was.
            argv[1] = argv[0];
            return found->second(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests in this executable:\n", argv[0]);
    for (const auto &[name, entry] : entries)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
