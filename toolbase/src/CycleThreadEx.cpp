#include "toolbase/CycleThreadEx.h"

#include "platform/clock.h"

CCycleThreadEx::CCycleThreadEx() : m_StopEvent(std::make_shared<platform::Event>(true, false))
{
    Init();
}

CCycleThreadEx::CCycleThreadEx(const char* name) : m_Nom(name ? name : "")
{
    if (m_Nom.size() > TAILLE_MAX_NOM)
        m_Nom.resize(TAILLE_MAX_NOM);
    // Null when the name belongs to another kind of object: Run then ends at once.
    m_StopEvent = platform::Event::open(m_Nom, true, false);
    Init();
}

CCycleThreadEx::~CCycleThreadEx() = default;

void CCycleThreadEx::Init()
{
    if (m_StopEvent)
        m_StopEvent->reset();
    m_Status = STATUS_ARRETE;
    m_ExitCode = 0;
}

bool CCycleThreadEx::ArretDemande() const
{
    return !m_StopEvent || m_StopEvent->wait(std::chrono::milliseconds(0));
}

int CCycleThreadEx::Run()
{
    while (!ArretDemande())
        Cycle();
    return ExitInstance();
}

DWORD CCycleThreadEx::CorpsDuThread()
{
    m_IdThread = std::this_thread::get_id();
    // Held until DemarreThread has finished with the object, as a suspended start would.
    const auto depart = m_Depart;
    depart->wait(platform::Clock::kForever);
    const int code = InitInstance() ? Run() : ExitInstance();
    LacheCle();
    return static_cast<DWORD>(code);
}

void CCycleThreadEx::LacheCle()
{
    if (--m_Cles == 0)
        delete this;
}

bool CCycleThreadEx::DemarreThread(int priority)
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
    m_Status = STATUS_EN_COURS;
    m_Depart->set();
    return true;
}

void CCycleThreadEx::ExitThread()
{
    m_Status = STATUS_ARRETE;
    if (m_StopEvent)
        m_StopEvent->set();
    if (!m_Thread.joinable())
    {
        // Never started: nothing else will delete it.
        delete this;
        return;
    }
    // From Cycle itself the thread cannot wait for its own end; it lets go
    // of the object when its loop ends.
    if (std::this_thread::get_id() != m_IdThread.load())
        m_Thread.join();
    LacheCle();
}
