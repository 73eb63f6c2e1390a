/*
 * Lets a dialog drive a disc burn through IGraveurCD without seeing the disc writer's own types.
 * Settings go straight to the burner. The calls that steer or follow a burn go to a thread that
 * exists only between DemarreThread and ExitThread; outside that span commands are ignored and
 * queries give neutral values, so DemarreThread must come before the folder list and DebutGravure.
 * The factory at the end picks a burner and wraps it only when it is valid.
 */
#include "shell/GraveurCD.h"

#include "discwriter/Discwriter.h"
#include "discwriter/Graveur.h"
#include "discwriter/GraveurThread.h"

#include <algorithm>

namespace
{

// The dialog's writer over the disc writer's burner and the burn thread it
// starts on it. It owns both: the thread ends before the burner goes.
class CGraveurCDDiscwriter : public IGraveurCD
{
  public:
    explicit CGraveurCDDiscwriter(CGraveur* graveur) : m_pGraveur(graveur) {}
    ~CGraveurCDDiscwriter() override
    {
        // Within a destructor this virtual call stays in this class; it does nothing harmful when
        // no thread was started.
        ExitThread();
        Discwriter_UnInit(m_pGraveur);
    }
    // A copy would release the same burner twice.
    CGraveurCDDiscwriter(const CGraveurCDDiscwriter&) = delete;
    CGraveurCDDiscwriter& operator=(const CGraveurCDDiscwriter&) = delete;

    // The burner reports to its thread; a function given here hears the progress the dialog reads.
    void EnregistrerFonctionAvancement(std::function<void(int)> progress) override
    {
        m_Avancement = std::move(progress);
        // An empty function clears the burner's own callback only while no thread exists;
        // afterwards that callback serves the thread.
        if (!m_Avancement && !m_pThread)
            m_pGraveur->EnregistrerFonctionAvancement(nullptr);
    }
    bool EstBurnProof() override { return m_pGraveur->EstBurnProof(); }
    void ForceBurnProof(bool on) override { m_pGraveur->ForceBurnProof(on); }
    void Affecte_Speed(int speed) override
    {
        // A negative speed would turn into a huge unsigned number, so it becomes 0.
        m_pGraveur->Affecte_Speed(static_cast<unsigned>(std::max(speed, 0)));
    }
    int Donne_SpeedMaximale() override { return m_pGraveur->Donne_SpeedMaximale(); }
    bool Est_SpeedSupportee(int speed) override { return m_pGraveur->Est_SpeedSupportee(speed); }
    void Affecte_bMultiSession(bool on) override { m_pGraveur->Affecte_bMultiSession(on); }
    void Affecte_IdentifiantCD(const std::string& volume) override
    {
        m_pGraveur->Affecte_IdentifiantCD(volume);
    }
    bool Donne_bSuccesGravure() override { return m_pGraveur->Donne_bSuccesGravure(); }
    // The end is read from the thread, so this is false before DemarreThread and again after
    // ExitThread, whereas the success above is asked of the burner.
    bool EstGravureTerminee() override { return m_pThread && m_pThread->EstGravureTerminee(); }
    int Donne_AvancementPourcent() override
    {
        const int pourcent = m_pGraveur->Donne_AvancementPourcent();
        // The function is called here, on the thread of whoever asks for the percentage, so it
        // hears progress only when polled.
        if (m_Avancement)
            m_Avancement(pourcent);
        return pourcent;
    }

    bool DemarreThread(int priority) override
    {
        // A second start keeps the running thread and ignores the new priority.
        if (m_pThread)
            return true;
        auto* thread = new CGraveurThread(m_pGraveur);
        // A thread that cannot start has deleted itself.
        if (!thread->DemarreThread(priority))
            return false;
        // Stored only after a successful start, so the member never points to an object that has
        // deleted itself.
        m_pThread = thread;
        return true;
    }
    void Affecte_AnalyseCD(bool on) override
    {
        if (m_pThread)
            m_pThread->Affecte_AnalyseCD(on);
    }
    void Affecte_ListeRepertoires(CListeObjetsGravure* list, CRepertoire* folder) override
    {
        if (m_pThread)
            m_pThread->Affecte_ListeRepertoires(list, folder);
    }
    void Affecte_PreparationFichiers(bool on) override
    {
        if (m_pThread)
            m_pThread->Affecte_PreparationFichiers(on);
    }
    void DebutGravure() override
    {
        if (m_pThread)
            m_pThread->DebutGravure();
    }
    void FinGravure() override
    {
        if (m_pThread)
            m_pThread->FinGravure();
    }
    int Donne_EtatThreadGravure() override
    {
        // Without a thread the state is that of rest, not an error.
        return m_pThread ? static_cast<int>(m_pThread->Donne_EtatThreadGravure())
                         : static_cast<int>(ETAT_REPOS);
    }
    unsigned Donne_CodeStatus() override
    {
        return m_pThread ? static_cast<unsigned>(m_pThread->Donne_CopieInfosGravure().Donne_CodeStatus()) : 0;
    }
    void Affecte_ComportementGraveur(int choice) override
    {
        if (m_pThread)
            m_pThread->Affecte_ComportementGraveur(static_cast<eComportementSouhaite>(choice));
    }
    std::string Donne_MessageErreur() override
    {
        return m_pThread ? m_pThread->Donne_CopieInfosGravure().Donne_MessageErreur() : std::string();
    }
    void ErreursTraitees() override
    {
        if (m_pThread)
            m_pThread->ErreursTraitees();
    }
    // The thread deletes itself once ended.
    void ExitThread() override
    {
        if (m_pThread)
            m_pThread->ExitThread();
        // The object may vanish at any moment now; null sends later calls to their no-thread
        // branch and lets DemarreThread start a new one.
        m_pThread = nullptr;
    }

  private:
    // Owned, but given back through Discwriter_UnInit rather than deleted.
    CGraveur* m_pGraveur;
    CGraveurThread* m_pThread = nullptr;
    std::function<void(int)> m_Avancement;
};

} // namespace

std::unique_ptr<IGraveurCD> SelectionGraveurDuProgramme(int aspi, int cdType, bool test,
                                                        const std::string& label)
{
    CGraveur* graveur =
        Discwriter_SelectCDWriter(static_cast<unsigned>(std::max(aspi, 0)), cdType, test, label.c_str());
    if (!graveur)
        return nullptr;
    // Without a recorder that can write, the dialog has no writer.
    if (!graveur->EstValide())
    {
        // No wrapper will own this burner, so it must be released here.
        Discwriter_UnInit(graveur);
        return nullptr;
    }
    return std::make_unique<CGraveurCDDiscwriter>(graveur);
}
