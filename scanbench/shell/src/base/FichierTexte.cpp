#include "shell/FichierTexte.h"

#include "runtime/Tracer.h"
#include "runtime/TracerTextes.h"

#include <cerrno>
#include <istream>
#include <ostream>

namespace
{

constexpr int kCauseGenerique = 1;
constexpr int kCausePointeur = 9;

// Errors of the stream itself carry the system's error when there is one.
int CauseCourante()
{
    return errno != 0 ? CFichierTexte::CauseErreur(errno) : kCauseGenerique;
}

} // namespace

const char* CFichierTexte::TexteCause(int cause)
{
    return tracer_textes::TexteCause(cause);
}

int CFichierTexte::CauseErreur(int error)
{
    switch (error)
    {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EBADF:
        return 6;
    case EBUSY:
        return 7;
    case ESPIPE:
    case EINVAL:
        return 9;
    case EIO:
        return 10;
    case ENOLCK:
        return 11;
    case EDEADLK:
        return 12;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 13;
    default:
        return kCauseGenerique;
    }
}

void CFichierTexte::TraceEchec(int cause) const
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "CFileStatus Status failed on %s (%s)",
               m_Nom.c_str(), TexteCause(cause));
}

bool CFichierTexte::ParcourtDepuisLeDebut(const std::function<bool(const std::string&)>& visit)
{
    errno = 0;
    m_Flux.clear();
    m_Flux.seekg(0);
    if (m_Flux.fail())
    {
        TraceEchec(m_Flux.bad() ? CauseCourante() : kCausePointeur);
        m_Flux.clear();
        return false;
    }
    std::string line;
    while (std::getline(m_Flux, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (visit(line))
        {
            m_Flux.clear();
            return true;
        }
    }
    if (m_Flux.bad())
        TraceEchec(CauseCourante());
    m_Flux.clear();
    return false;
}

bool CFichierTexte::Ecrit(const std::string& text)
{
    errno = 0;
    m_Flux.clear();
    m_Flux.seekp(0, std::ios::end);
    m_Flux << text;
    m_Flux.flush();
    if (!m_Flux)
    {
        TraceEchec(CauseCourante());
        m_Flux.clear();
        return false;
    }
    return true;
}
