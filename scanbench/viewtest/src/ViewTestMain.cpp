#include "testsupport/SourceFile.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Views need an application object before any widget exists; offscreen unless
// the caller chose a platform, so the tests run without a display.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    if (const int stop = testsupport::select_source_file(argc, argv); stop >= 0)
        return stop;
    return RUN_ALL_TESTS();
}
