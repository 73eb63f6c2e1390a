#include "fuzz_input.h"

#include "RecordWalk.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// The record model's walk driven from bytes: a byte of setup (programs, scanners, a program on no scanner),
// then four bytes an act (its kind, its program, two variants), at most 32 acts. Every act is checked against
// what the technician was told; a walk that breaks it is printed act by act before the finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The data root is laid out from the sources' data folder.
    setenv("TQ_TEST_SOURCE_DIR", TQ_SOURCE_DIR, 0);
    const record_walk::Walk walk = record_walk::FromBytes(data, size, 32);
    const std::optional<record_walk::Failure> failure = record_walk::Play(walk);
    if (!failure)
        return 0;
    std::fprintf(stderr, "%s", record_walk::Report(0, walk).c_str());
    fuzz_finding(failure->violation.kind.c_str());
}
