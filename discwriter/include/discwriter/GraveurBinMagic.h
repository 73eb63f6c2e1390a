#pragma once

#include "discwriter/Graveur.h"
#include "discwriter/GraveurFichiers.h"

#include <string>

// The burner over the burning engine: checks the disc, turns a disc set into
// the engine's image, burns it and reports the engine's progress.
class CGraveurBinMagic : public CGraveur, public CGraveurFichiers
{
  public:
    // The 4,590,000 KiB a recordable single-layer DVD holds; some report less while blank.
    static constexpr unsigned long CAPACITE_DVD_KO = 4590000;
    static constexpr const char* MESSAGE_MEDIA = " Erreur : Media Absent ou Non Reconnu !";
    static constexpr const char* MESSAGE_ECHEC = "Binary Magic error";

    // The device number is not used: the burner takes the first device that can write.
    CGraveurBinMagic(unsigned device, bool test, unsigned speed, int type);
    ~CGraveurBinMagic() override = default;

    void AjouteListeRepertoires(CListeObjetsGravure* liste, CRepertoire* repertoire) override;
    bool LanceGravure() override;
    bool StoppeGravure() override;
    void OuvrirChariot() override;
    void LockMedium() override;
    void UnlockMedium() override;
    bool VerifierCD() override;
    bool VerifierPresenceCD() override;
    void OpererRepertoiresApresGravure(bool) override {}
    int Donne_SpeedMaximale() override;
    bool Est_SpeedSupportee(int speed) override;
    bool EstBurnProof() override;

    // Disc kinds of the engine and the disc sets that accept them.
    static bool EstCD(int kind);
    static bool EstDVD(int kind);
    static bool EstDVDCorrige(int kind);
    static bool TypeAccepte(int type, int kind);

  protected:
    bool CreateDir(const std::string& path);
    int GestionCallback(int etatMoteur);
    static void WriteDone(int erreur, void* graveur);

  private:
    // The status of the disc in the recorder (with its room when asked).
    int AnalyseDisque(bool avecPlace);
    bool VerifieDisque(bool avecPlace);
    // Selects the recorder found at construction again: another query may have selected another.
    bool SelectionneGraveur();
    void RapporteEtape(int etape);
    // Fills the image from the entry list (types 3 and 7) or the folder given; false at the first refusal.
    bool RemplitImage(CRepertoire* repertoire);
    // A report with the error flag, the status and the engine's reason for it.
    void RapporteEchec(int status, const std::string& raison);
    // The engine's reason for its last failure, else the text given.
    static std::string RaisonMoteur(const std::string& defaut);

    enum class eImage
    {
        AUCUNE,
        CONSTRUITE,
        REFUSEE,
    };
    eImage m_Image = eImage::AUCUNE;
    std::string m_RaisonImage;
    short m_VitesseMaximale = -1;
    int m_Peripherique = -1;
};
