/*
 * Reads and appends lines in a text file through one stream kept open between calls. Both
 * operations first clear the stream's state and errno, then set their own position, so neither
 * depends on where the last one stopped. Failures are traced with their cause and reported as
 * false.
 */
#include "shell/FichierTexte.h"

#include "runtime/Tracer.h"
#include "toolbase/CauseFichier.h"

#include <cerrno>
#include <istream>
#include <ostream>

namespace
{

// Errors of the stream itself carry the system's error when there is one.
int CauseCourante()
{
    // Meaningful only if errno was set to 0 before the operation; otherwise an older error would
    // be named.
    return errno != 0 ? cause_fichier::DepuisErrno(errno) : cause_fichier::GENERIQUE;
}

} // namespace

void CFichierTexte::TraceEchec(int cause) const
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "CFileStatus Status failed on %s (%s)",
               m_Nom.c_str(), cause_fichier::Texte(cause));
}

bool CFichierTexte::ParcourtDepuisLeDebut(const std::function<bool(const std::string&)>& visit)
{
    errno = 0;
    m_Flux.clear();
    m_Flux.seekg(0);
    if (m_Flux.fail())
    {
        TraceEchec(m_Flux.bad() ? CauseCourante() : cause_fichier::POINTEUR);
        m_Flux.clear();
        return false;
    }
    std::string line;
    while (std::getline(m_Flux, line))
    {
        // Lines ended by CR LF reach the visitor without the CR, the same as lines ended by LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (visit(line))
        {
            m_Flux.clear();
            return true;
        }
    }
    // Reaching the end also stops getline, but without the bad bit, so a plain "not found" returns
    // false with no trace.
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
    // Forces the buffered text out now, so that a write error shows in the test below.
    m_Flux.flush();
    if (!m_Flux)
    {
        TraceEchec(CauseCourante());
        m_Flux.clear();
        return false;
    }
    return true;
}
