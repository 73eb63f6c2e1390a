#pragma once

#include <string>
#include <vector>

// The process tool: a snapshot of processes, looked up by image name and ended by id.
// The snapshot holds only the calling user's processes that descend from the calling
// process, so nothing else can be found or ended through it. A Windows image name
// "X.exe" matches an executable named "X"; names compare without case.
class __attribute__((visibility("default"))) CGestionProcess
{
  public:
    CGestionProcess();
    ~CGestionProcess();
    CGestionProcess(const CGestionProcess&) = delete;
    CGestionProcess& operator=(const CGestionProcess&) = delete;

    bool ListerProcesses();
    // The id of a process of the snapshot with that image name; 0 when there is none.
    unsigned long Donne_IDProcess(const char* imageName) const;
    // Ends a process of the snapshot and waits until it is gone; false for any other id.
    bool TuerProcess(unsigned long id);

  private:
    struct SProcess
    {
        unsigned long id;
        std::string nom;
    };

    std::vector<SProcess> m_Processus;
};
