#pragma once

namespace testsupport
{

// A folder's test files built into one program keep a ctest entry each: the entry runs the program with
// --tq_source=<Name>Test.cpp and only that file's cases run. --tq_sources=<A>.cpp:<B>.cpp lists the files
// the program was built from and checks that every case comes from one of them (a case written in a
// header would otherwise run under no entry). Call after InitGoogleTest, which leaves these options in
// argv. Returns the exit code when the program should stop here (a check done, an option that cannot be
// met), -1 when the chosen cases are to run.
int select_source_file(int argc, char** argv);

} // namespace testsupport
