/*
 * Runs the program's tests, unless the source-file options settle the exit code first.
 */
#include "testsupport/SourceFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (const int stop = testsupport::select_source_file(argc, argv); stop >= 0)
        return stop;
    return RUN_ALL_TESTS();
}
