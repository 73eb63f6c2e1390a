/*
 * Runs Cycle over and over on a thread of its own until the kill event is set. The object must
 * live on the heap, because DemarreThread deletes it when the start fails and KillThread deletes
 * it once the thread has ended. The thread body signals its end and leaves the deletion to
 * KillThread.
 */
#include "toolbase/CycleThread.h"

#include "toolbase/LogFichier.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/paths.h"

#include <cstdio>
#include <thread>

namespace
{

constexpr int TAILLE_MAX_LOG_MO = 10;

// Created with the library, like every other class-wide object of the suite.
const std::shared_ptr<platform::Event> g_AnotherDead = std::make_shared<platform::Event>(false, false);

} // namespace

platform::Event& CCycleThread::AnotherDead()
{
    return *g_AnotherDead;
}

CCycleThread::CCycleThread()
    : m_hEventKill(std::make_shared<platform::Event>(true, false)),
      m_EventFin(std::make_shared<platform::Event>(true, false))
{
}

CCycleThread::~CCycleThread() = default;

bool CCycleThread::InitInstance()
{
    while (m_hEventKill && !m_hEventKill->wait(std::chrono::milliseconds(0)))
        Cycle();
    // False makes CorpsDuThread call ExitInstance, whose result becomes the thread's exit code.
    return false;
}

void CCycleThread::Delete()
{
    m_EventFin->set();
    g_AnotherDead->set();
}

DWORD CCycleThread::CorpsDuThread()
{
    m_IdThread = std::this_thread::get_id();
    // The thread is held here until DemarreThread has stored m_Thread; the local copy of the
    // pointer keeps the event alive through the wait.
    const auto depart = m_Depart;
    depart->wait(platform::Clock::kForever);
    int code = 0;
    if (!InitInstance())
        code = ExitInstance();
    Delete();
    return static_cast<DWORD>(code);
}

bool CCycleThread::DemarreThread(int priority)
{
    try
    {
        m_Depart = std::make_shared<platform::Event>(true, false);
        m_Thread = platform::Thread([this] { return CorpsDuThread(); }, priority);
    }
    catch (...)
    {
        delete this;
        return false;
    }
    m_Depart->set();
    return true;
}

void CCycleThread::KillThread()
{
    if (m_hEventKill)
    {
        m_hEventKill->set();
    }
    else
    {
        char ligne[128];
        std::snprintf(ligne, sizeof ligne, "Kill Thread Mal termine : Err=%d m_hEventKill=%d",
                      static_cast<int>(GetLastError()), 0);
        const std::string fichier = platform::join_path(platform::data_root().string(), "Logs/Process.Log");
        LogFichier(fichier.c_str(), ligne, false, TAILLE_MAX_LOG_MO);
    }
    if (!m_Thread.joinable())
    {
        delete this;
        return;
    }
    // A thread cannot wait for its own end: the stop is asked, the object stays.
    if (std::this_thread::get_id() == m_IdThread.load())
        return;
    m_Thread.setPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    m_EventFin->wait(platform::Clock::kForever);
    // The end event is set while the thread still has its last lines to run, so the join must come
    // before the delete.
    m_Thread.join();
    delete this;
}
