#include "sensito/SensitoFilmPage.h"

#include "platform/message_box.h"
#include "shell/Md5.h"
#include "toolbase/IniLecture.h"

#include <algorithm>

namespace
{

// The word the reference was once locked with. A digest never equals it, so an
// empty PASSWD keeps the reference locked; kept as a setting for files that name it.
constexpr const char* MOT_INTEGRE = "DorVa";

// 32 lower-case hexadecimal digits, as the digest is written.
bool EstEmpreinte(const std::string& texte)
{
    return texte.size() == 32 &&
           std::all_of(texte.begin(), texte.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

CSensitoFilmPage::CSensitoFilmPage(const std::string& dossier, CScannerTq4400* scanner,
                                   CAnalysisManager* analyse, ISensitoFilmEcran* ecran)
    : m_Machine(dossier, scanner, analyse, ecran)
{
}

// Read at each request, so that a digest the key operator provisions while the program runs is taken
// at once. A missing key or file leaves nothing stored; a key present but empty, the old word.
std::string CSensitoFilmPage::MotDePasseStocke() const
{
    CIniLecture ini(m_Machine.Donne_FichierConstantes().c_str(), "GENERAL");
    std::string lu;
    ini.Donne(lu, "PASSWD", CIni::TEXTE_ABSENT);
    if (lu == CIni::TEXTE_ABSENT)
        return {};
    if (lu.empty())
        ini.Donne(lu, "PASSWD_DEFAUT", MOT_INTEGRE);
    return lu;
}

void CSensitoFilmPage::OnSetActive()
{
    m_Machine.Lance();
}

void CSensitoFilmPage::OnKillActive()
{
    m_Machine.ExecuteFonction(SensitoFilm::FCT_ABORT);
}

void CSensitoFilmPage::Evenement(int evenement)
{
    if (!m_Machine.Event(evenement, nullptr))
    {
        m_Machine.ExecuteFonction(SensitoFilm::FCT_ABORT);
        m_Machine.Lance();
    }
}

void CSensitoFilmPage::OnMesureReference(std::string& motDePasse)
{
    const std::string empreinte = CMd5().DigestBuffer(motDePasse.data(), motDePasse.size());
    std::fill(motDePasse.begin(), motDePasse.end(), '\0');
    motDePasse.clear();
    const std::string stocke = MotDePasseStocke();
    if (!EstEmpreinte(stocke) || empreinte != stocke)
    {
        platform::message_box(std::string(MOT_INTEGRE) + " password is wrong", "", MB_OK);
        return;
    }
    Evenement(SensitoFilm::EVT_MESURE_REFERENCE);
}

void CSensitoFilmPage::OnMesureControle()
{
    Evenement(SensitoFilm::EVT_MESURE_CONTROLE);
}
