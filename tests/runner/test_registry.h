#pragma once

// Every test source is compiled with this header read first (as part of the tests' precompiled
// header, or with -include where headers are not precompiled). Test files keep Qt Test's usual QTEST_*_MAIN line, but several of them share one
// executable per folder, so instead of defining main() each line registers its test class under
// the file's name; the shared main (test_runner.cpp) runs the one named on the command line.
// CTest names each test after its file, so `ctest -R tst_board_page` still runs one class alone.

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

namespace tarvexa::testing {

using TestEntry = int (*)(int argc, char **argv);

// Called from static initialisers; `file` is the test source's __FILE__.
bool registerTestEntry(const char *file, TestEntry entry);

template<typename TestObject, typename App>
int runTestObject(int argc, char **argv, const char *file)
{
    QTest::Internal::callInitMain<TestObject>();
    App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    QTest::setMainSourcePath(file, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&test, argc, argv);
}

template<typename TestObject>
int runTestObjectWithoutApp(int argc, char **argv, const char *file)
{
    QTest::Internal::callInitMain<TestObject>();
    TestObject test;
    QTest::setMainSourcePath(file, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&test, argc, argv);
}

} // namespace tarvexa::testing

// A test with its own set-up before the application object (Qt WebEngine, environment) names
// a function `int (int argc, char **argv)` that does what its main() would.
#define TARVEXA_TEST_ENTRY(function) TARVEXA_TEST_ENTRY_AS(function, __COUNTER__)
#define TARVEXA_TEST_ENTRY_AS(function, id) TARVEXA_TEST_ENTRY_NAMED(function, id)
#define TARVEXA_TEST_ENTRY_NAMED(function, id)                                                     \
    namespace {                                                                                    \
    const bool tarvexaTestRegistered##id = ::tarvexa::testing::registerTestEntry(__FILE__, function); \
    }

#define TARVEXA_TEST_WITH_APP(TestObject, App)                                                     \
    TARVEXA_TEST_ENTRY(([](int argc, char **argv) {                                                \
        return ::tarvexa::testing::runTestObject<TestObject, App>(argc, argv, __FILE__);           \
    }))

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject) TARVEXA_TEST_WITH_APP(TestObject, QGuiApplication)
#define QTEST_GUILESS_MAIN(TestObject) TARVEXA_TEST_WITH_APP(TestObject, QCoreApplication)
#define QTEST_APPLESS_MAIN(TestObject)                                                             \
    TARVEXA_TEST_ENTRY(([](int argc, char **argv) {                                                \
        return ::tarvexa::testing::runTestObjectWithoutApp<TestObject>(argc, argv, __FILE__);      \
    }))
