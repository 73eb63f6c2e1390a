#pragma once

#include <platform/global_memory.h>
#include <platform/win_types.h>

#include <atomic>

struct _GIAInterface;
class CMTR_RawFrame;
class CMTR_ProcessedFrame;

// Width and height of a bitmap in pixels.
struct STailleDib
{
    long cx = 0;
    long cy = 0;
};

// Abstract root of the scanner object: the client window that receives the driver's posted
// messages, and the operations the driver interface calls, in the order of the scanner
// object's virtual table.
class CScannerAbstrait
{
  public:
    explicit CScannerAbstrait(HWND fenetreClient) : m_hFenetreClient(fenetreClient) {}
    virtual ~CScannerAbstrait() = default;

    CScannerAbstrait(const CScannerAbstrait&) = delete;
    CScannerAbstrait& operator=(const CScannerAbstrait&) = delete;

    HWND Donne_FenetreClient() const { return m_hFenetreClient; }
    // The host may change its window while a cycle posts to it from the worker thread.
    void Affecte_FenetreClient(HWND fenetre) { m_hFenetreClient = fenetre; }

    virtual int Donne_Resolution() = 0;
    virtual int Donne_TypeDocument() = 0;
    virtual int Donne_Media() = 0;
    virtual int Donne_TailleDocument() = 0;
    virtual void Affecte_Resolution(int code) = 0;
    virtual void ForceTypeDocument(bool force, int type) = 0;
    virtual void Affecte_Media(int media) = 0;
    virtual void Affecte_TailleDocument(int taille) = 0;
    virtual void Affecte_EtatSpk(bool utilise, BYTE qualite) = 0;
    virtual bool ResetAndInit(const char* firmwareCpu, const char* firmwareLogique) = 0;
    virtual void Affecte_FormatNomImage(bool active, const char* format) = 0;
    virtual bool ForceCalibration(bool force) = 0;
    virtual bool Prescan(const _GIAInterface* analyse) = 0;
    virtual bool Scan() = 0;
    virtual bool AbortAndEject() = 0;
    virtual int Donne_NbDocuments() = 0;
    // A global memory block that the caller frees, or null.
    virtual HGLOBAL Donne_DibPrescanDocument(int index, bool analyse) = 0;
    virtual void Affecte_IndexPremierDocument(int premier) = 0;
    virtual const char* Donne_CheminImageScannee(int index) = 0;
    virtual bool EstResolutionDisponible() = 0;
    virtual bool Affecte_EtatSelection(int index, bool selectionne) = 0;
    virtual bool Donne_Imprimabilite(int index) = 0;
    virtual double Donne_ValeurPhotoPrescan(int index) = 0;
    virtual int Donne_PresenceFilm(bool* present) = 0;
    // evenementArret: an event that ends the wait early, may be null.
    virtual int Donne_PresenceFilmSurPeriode(bool* present, HANDLE evenementArret) = 0;
    virtual int Donne_PresenceCartouche(bool* present) = 0;
    virtual int Donne_TypePasseVueEtErreur(int* type) = 0;
    virtual int CheckConfigCode(bool global) = 0;
    virtual STailleDib Donne_TailleTheoriqueDib(int code) = 0;
    virtual int Donne_TailleDocumentDetectee() = 0;
    // Film barcode record, 44 bytes.
    virtual void GetBarCodeInfo(void* record44) = 0;
    // Document barcode record, 28 bytes.
    virtual void Donne_CodeBarreDocument(void* record28, int index) = 0;
    // Film DMin record, three 32-bit words.
    virtual void Donne_DMinFilm(void* record12) = 0;
    virtual CMTR_RawFrame* Donne_TrameMtrBrute(int index) = 0;
    virtual CMTR_ProcessedFrame* Donne_TrameMtrTraitee(int index) = 0;
    virtual bool Donne_DonneesMagnetiquesDocument(void* destination128, int index) = 0;
    virtual int Donne_ParOptiqueAps(int index) = 0;
    virtual void SetImageFramingOffset(int index, int offset) = 0;
    virtual int GetImageFramingOffset(int index) = 0;
    virtual bool RecalculateFraming(bool manuel) = 0;
    virtual bool ControlScanner() = 0;

  protected:
    std::atomic<HWND> m_hFenetreClient;
};
