/*
 * Gives a test program its main function: it links in the QML plugins, prepares the web engine,
 * creates the application and runs one test class with the command line's arguments.
 */
#pragma once

#include "htmlview/html_view_engine.h"

#include <QGuiApplication>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Statically linked QML plugins must be imported by name, or importing their modules from QML
// fails.
Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_HtmlViewPlugin)

// Qt WebEngine must be prepared before the application object, as the program's main() does.
#define TARVEXA_HTMLVIEW_TEST_MAIN(TestClass)                                                      \
    TARVEXA_TEST_ENTRY(([](int argc, char *argv[]) {                                               \
        tarvexa::initializeHtmlViews();                                                            \
        QGuiApplication app(argc, argv);                                                           \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }))
