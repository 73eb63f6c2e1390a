#pragma once

#include "toolbase/Purify.h"

#include "platform/event.h"
#include "platform/thread.h"

#include <atomic>
#include <memory>

// The older cycle thread: calls Cycle until KillThread, which waits for the
// thread's end and deletes the object. Always create it with new.
class CCycleThread : public CPurify
{
  public:
    CCycleThread();
    CCycleThread(const CCycleThread&) = delete;
    CCycleThread& operator=(const CCycleThread&) = delete;
    ~CCycleThread() override;

    // On failure the object is deleted and false returned.
    bool DemarreThread(int priority);
    // Asks the stop, waits for the end and deletes the object.
    void KillThread();

    // Signalled (auto reset) by every cycle thread as it ends.
    static platform::Event& AnotherDead();

  protected:
    virtual void Cycle() {}
    // Calls Cycle until the stop is asked; false ends the thread.
    virtual bool InitInstance();
    virtual int ExitInstance() { return 0; }
    // Runs as the thread ends: signals the end event and AnotherDead.
    virtual void Delete();

    void AffecteEtape(int etape) { m_Etape = etape; }

    std::shared_ptr<platform::Event> m_hEventKill;
    std::atomic<int> m_Etape{0};

  private:
    DWORD CorpsDuThread();

    std::shared_ptr<platform::Event> m_EventFin;
    std::shared_ptr<platform::Event> m_Depart;
    std::atomic<std::thread::id> m_IdThread{};
    platform::Thread m_Thread;
};
