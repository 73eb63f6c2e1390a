// The scene-balance engine's renderer process: it idles until it is ended. Started
// with "--with-parent", it also ends when the process that started it is gone.
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    bool suitParent = false;
    for (int i = 1; i < argc; ++i)
        suitParent = suitParent || std::strcmp(argv[i], "--with-parent") == 0;
    const pid_t parent = ::getppid();
    while (!suitParent || ::getppid() == parent)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
