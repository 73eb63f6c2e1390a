#pragma once

#include <optional>
#include <sys/types.h>

// The engine's renderer: a child process started from the program file beside the
// engine library. A renderer started while the control file asks for it hangs, and
// keeps hanging (it carries the mark on its command line) until it is ended; a living
// renderer also hangs at the operations the engine hands it while the control file asks.
namespace renderer
{

struct Etat
{
    pid_t pid = 0;
    bool bloque = false;
};

// The living renderer of this process, after reaping those that have ended.
std::optional<Etat> trouve();
bool demarre(bool hang);
// Ends every renderer of this process and reaps it.
void termine();

} // namespace renderer
