/*
 * Turns the command line into options and runs the host with them, exiting with 2 on a bad option,
 * 0 after the help text, otherwise RunHost's result.
 */
#include "Options.h"
#include "ScanSession.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    zscan::Options options;
    std::string error;
    if (!zscan::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
        std::cerr << "zscan: " << error << "\n" << zscan::Usage();
        return 2;
    }
    if (options.help)
    {
        std::cout << zscan::Usage();
        return 0;
    }
    return zscan::RunHost(options, {std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1});
}
