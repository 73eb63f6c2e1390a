/*
 * Keeps a test's settings in memory and rewrites the whole control file from them at each change,
 * so file and members agree after every call. The constructor writes it once, with no forced
 * answer and Hang=0, and hands its path to the ScopedEnv. The log's path goes out under [Log], and
 * journal() reads that file afresh each time.
 */
#pragma once

#include "ControlePartenaire.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <map>
#include <string>
#include <vector>

namespace partners_test
{

// The control file of the partner stand-ins for one test: forced answers, a hanging
// renderer, and the call log read back.
class Controle
{
  public:
    Controle()
        : m_Dossier("partners"), m_Fichier(m_Dossier.file("control.ini")),
          m_Journal(m_Dossier.file("calls.log")), m_Env(controle::VARIABLE, m_Fichier)
    {
        ecrit();
    }

    void force(const std::string& entryPoint, int answer)
    {
        m_Forces[entryPoint] = answer;
        ecrit();
    }
    void libere(const std::string& entryPoint)
    {
        // Erasing a name that was never forced changes nothing.
        m_Forces.erase(entryPoint);
        ecrit();
    }
    void bloqueRenderer(bool hang)
    {
        m_bBloque = hang;
        ecrit();
    }
    std::vector<std::string> journal() const
    {
        return testsupport::split_lines(testsupport::read_file(m_Journal));
    }
    // The logged lines that start with prefix.
    std::vector<std::string> lignes(const std::string& prefix) const
    {
        std::vector<std::string> trouvees;
        for (const auto& ligne : journal())
            if (ligne.rfind(prefix, 0) == 0)
                trouvees.push_back(ligne);
        return trouvees;
    }
    void videJournal() const { testsupport::write_file(m_Journal, ""); }
    const testsupport::TempFolder& dossier() const { return m_Dossier; }

  private:
    void ecrit() const
    {
        std::string texte =
            "[Log]\nFile=" + m_Journal + "\n[Renderer]\nHang=" + (m_bBloque ? "1" : "0") + "\n[Results]\n";
        // After force("A", 3) this adds the line A=3; the map keeps one answer per name, the last
        // forced.
        for (const auto& [nom, reponse] : m_Forces)
            texte += nom + "=" + std::to_string(reponse) + "\n";
        testsupport::write_file(m_Fichier, texte);
    }

    // Declaration order matters: both paths are built from the folder and m_Env from m_Fichier,
    // and destruction runs in reverse, the folder last.
    testsupport::TempFolder m_Dossier;
    std::string m_Fichier;
    std::string m_Journal;
    testsupport::ScopedEnv m_Env;
    std::map<std::string, int> m_Forces;
    bool m_bBloque = false;
};

} // namespace partners_test
