#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace testing {

// Ends a test program once its tests have run and reported. Qt's Wayland
// platform (6.4) can hang for good while it tears itself down: its event
// thread waits for a read that never comes. So under Wayland the process
// ends right here, without that teardown.
inline int FinishRun(int status)
{
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace testing

// The entry of a test of widgets, as QTEST_MAIN writes it, with `Before` run
// before the application exists, `SetUp` once it exists, and the ending above.
#define ZORVIK_TEST_MAIN_AROUND(TestObject, Before, SetUp)                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        Before;                                                                                                        \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        SetUp;                                                                                                         \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return testing::FinishRun(QTest::qExec(&test, argc, argv));                                                    \
    }

#define ZORVIK_WIDGETS_TEST_MAIN(TestObject) ZORVIK_TEST_MAIN_AROUND(TestObject, (void)0, (void)0)
