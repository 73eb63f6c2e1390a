#pragma once

#include "toolbase/Dcb.h"
#include "toolbase/Purify.h"

#include <string>

enum e_ErrCom : int
{
    ERRCOM_AUCUNE = 0,
    ERRCOM_OUVERTURE = 1,
    ERRCOM_TIMEOUT = 4,
    ERRCOM_EMISSION = 5,
    ERRCOM_RECEPTION = 6,
    ERRCOM_TRAME = 7,
};

// One serial port: settings from an INI section or the caller, raw and framed
// transfers with time-outs. "COMn" names /dev/ttyS<n-1>; any other name is a
// device path taken as given. The port is opened exclusively.
class CCom : public CPurify
{
  public:
    CCom(const char* file, const char* section);
    CCom(const char* port, unsigned long baud, unsigned char byteSize, unsigned char parity,
         unsigned char stopBits);
    CCom(const char* port, const DCB* settings);
    ~CCom() override;
    CCom(const CCom&) = delete;
    CCom& operator=(const CCom&) = delete;

    e_ErrCom Lecture_Ini(const char* file);
    void Sauvegarde_Ini(const char* file);
    e_ErrCom Ouvre();
    void Initialise(const DCB* settings);
    void DoModal(HWND owner, bool bSave);
    e_ErrCom Donne_ErrCom() const { return m_Erreur; }
    const DCB& Donne_Dcb() const { return m_Dcb; }
    const std::string& Donne_Port() const { return m_Port; }

    e_ErrCom Emission(const void* data, unsigned n);
    e_ErrCom Reception(void* buffer, unsigned capacity, unsigned* read, bool bOneByte);
    e_ErrCom EmissionReception(void* out, unsigned outLength, void* in, unsigned inCapacity,
                               unsigned* expected, unsigned long timeout);

    void DefinitionTrame(char start, char end, int length);
    bool FabriqueTrame(void* buffer, unsigned* length, unsigned capacity) const;
    bool DetecteTrame(void* buffer, int* count) const;
    e_ErrCom EmissionTrameReperee(void* buffer, unsigned* length, unsigned capacity);
    e_ErrCom ReceptionTrameReperee(void* buffer, unsigned capacity, unsigned* count, unsigned long timeout);
    e_ErrCom EmissionReceptionTramesReperees(void* out, unsigned* outLength, unsigned outCapacity, void* in,
                                             unsigned inCapacity, unsigned* inCount, unsigned long timeout);

    // The device path a port name stands for.
    static std::string CheminPeripherique(const std::string& port);

  private:
    void Ferme();
    bool LitReglagesPeripherique(DCB& settings) const;
    bool AppliqueReglages(const DCB& settings);
    // Waits until a byte can be read or the deadline passes; false on time-out.
    bool AttendOctet(unsigned long startTick, unsigned long timeout) const;

    DCB m_Dcb;
    std::string m_Port = "COM1";
    std::string m_FichierIni;
    std::string m_Section = "COM";
    e_ErrCom m_Erreur = ERRCOM_AUCUNE;
    int m_Handle = -1;
    char m_DebutTrame = 0;
    char m_FinTrame = 0;
    int m_LongueurTrame = 0;
    bool m_TrameDefinie = false;
};
