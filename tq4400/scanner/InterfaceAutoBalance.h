#pragma once

#include "giainterface/GIAInterface.h"

// The scanner object's copy of the host's analysis callbacks. Each wrapper calls its callback
// only when both the callback and the context are set, and answers false otherwise, so a host
// may leave any callback empty.
class CInterfaceAutoBalance
{
  public:
    CInterfaceAutoBalance() { Raz(); }
    explicit CInterfaceAutoBalance(const _GIAInterface& interface) : m_Interface(interface) {}
    virtual ~CInterfaceAutoBalance() = default;

    CInterfaceAutoBalance(const CInterfaceAutoBalance&) = default;
    CInterfaceAutoBalance& operator=(const CInterfaceAutoBalance&) = default;

    void Copie(const CInterfaceAutoBalance& autre) { m_Interface = autre.m_Interface; }
    void Raz() { m_Interface = _GIAInterface{}; }
    const _GIAInterface& Donne_Interface() const { return m_Interface; }

    bool OpenOrder(GIAOpenOrderParam* ordre) const;
    bool CloseOrder(GIACloseOrderParam* param) const;
    bool IsOrderOpened(bool* ouvert) const;
    bool OpenFilm(GIAOpenFilmParam* param) const;
    // Skipped while *statut is non-zero.
    bool CloseFilm(GIACloseFilmParam* param, const int* statut) const;
    // Skipped while *statut is non-zero, and for an image that is not a set of packed words.
    bool AddImage(ALGImage* image, GIAAddImageParam* param, const int* statut) const;
    bool ProcessAnalysis(GIAProcessAnalysis* param) const;
    bool GetAnalysedPhotoInfo(int index, GIAPhotoInfo* info) const;
    // The image goes out only when it has pixels; the render information is copied on success.
    bool RenderScan(int index, ALGImage* scan, GIAScanRenderParam* param, ALGImage* sortie,
                    GIAScanRenderInfo* info) const;
    bool RenderPrescan(int index, GIAPrescanRenderParam* param, ALGImage* sortie) const;
    bool UnrenderedPrescan(int index, ALGImage* sortie) const;
    bool GetAnalysisInfo(GIAAnalysisInfo* info) const;
    // Only spot records of mode 0 or 2 are passed on.
    bool SetSpotParam(int valeur, GIASpotParam* param) const;

  private:
    _GIAInterface m_Interface;
};
