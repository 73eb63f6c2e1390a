#pragma once

#include "toolbase/Purify.h"

#include "platform/event.h"
#include "platform/thread.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A worker thread that calls Cycle over and over until its stop event is set,
// then deletes itself. Objects built with the same name share one stop event
// and stop together; an object built without a name has an event of its own.
// Always create it with new. Once started, the object goes when both its
// thread has ended and its owner has called ExitThread, so an owner whose
// thread was stopped by a same-named object can still call ExitThread safely.
class CCycleThreadEx : public CPurify
{
  public:
    static constexpr int STATUS_EN_COURS = 1;
    static constexpr int STATUS_ARRETE = 3;
    static constexpr std::size_t TAILLE_MAX_NOM = 259;

    CCycleThreadEx();
    explicit CCycleThreadEx(const char* name);
    CCycleThreadEx(const CCycleThreadEx&) = delete;
    CCycleThreadEx& operator=(const CCycleThreadEx&) = delete;
    ~CCycleThreadEx() override;

    // Starts the thread with a platform priority. On failure the object is
    // deleted and false returned: the caller drops its pointer at once.
    bool DemarreThread(int priority);
    // Sets the stop event and waits for the thread's end; the object no longer
    // exists when it returns. Called from Cycle itself, it only asks the stop.
    void ExitThread();

    int GetThreadStatus() const { return m_Status; }
    int GetExitCode() const { return m_ExitCode; }

  protected:
    // One step of the derived class's work; empty here.
    virtual void Cycle() {}
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }
    // Calls Cycle while the stop event is not set, then ExitInstance.
    virtual int Run();

    void Init();
    // True once the thread is asked to stop: long waits inside Cycle end on it.
    bool ArretDemande() const;

    std::atomic<int> m_ExitCode{0};

  private:
    DWORD CorpsDuThread();
    void LacheCle();

    std::shared_ptr<platform::Event> m_StopEvent;
    std::string m_Nom;
    std::atomic<int> m_Status{STATUS_ARRETE};
    std::shared_ptr<platform::Event> m_Depart;
    std::atomic<std::thread::id> m_IdThread{};
    std::atomic<int> m_Cles{2}; // the thread's and the owner's
    platform::Thread m_Thread;
};
