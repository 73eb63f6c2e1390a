#pragma once

// scanbench's answer to the platform's message pump on its GUI thread: the
// pending events of the thread's Qt loop, so that a library waiting on that
// thread keeps the windows alive. True when something was dispatched.
bool PompeUnMessageQt();

// scanbench's painter on its GUI thread: the pending events of the thread's Qt loop but the user's
// input, which waits until the work that holds the thread has ended.
void PeintFenetresQt();
