/*
 * Drives a serial port through termios while keeping its settings in a Windows-style DCB, m_Dcb,
 * which can be loaded from and saved to an ini file. Opening comes first, then the device's own
 * settings are read into m_Dcb, overridden where wanted, and applied by Initialise. The descriptor
 * never blocks: waiting is done with poll against a time limit counted from a start tick. Framed
 * exchanges wrap the plain sending and receiving methods, and need DefinitionTrame beforehand.
 * Each operation leaves its outcome in m_Erreur.
 */
#include "toolbase/Com.h"

#include "toolbase/ComConfigDialog.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Default handed to the ini reading of PORT, so that a missing key can be told from a real port
// name.
constexpr const char* PORT_ABSENT = "ECHEC";

struct Vitesse
{
    DWORD baud;
    speed_t code;
};

// termios speeds are symbolic codes, not necessarily the rates themselves, hence a table searched
// in both directions. A rate absent from it is refused by AppliqueReglages.
constexpr std::array<Vitesse, 19> VITESSES{{{50, B50},
                                            {75, B75},
                                            {110, B110},
                                            {134, B134},
                                            {150, B150},
                                            {200, B200},
                                            {300, B300},
                                            {600, B600},
                                            {1200, B1200},
                                            {1800, B1800},
                                            {2400, B2400},
                                            {4800, B4800},
                                            {9600, B9600},
                                            {19200, B19200},
                                            {38400, B38400},
                                            {57600, B57600},
                                            {115200, B115200},
                                            {230400, B230400},
                                            {460800, B460800}}};

bool CodeVitesse(DWORD baud, speed_t& code)
{
    for (const auto& v : VITESSES)
        if (v.baud == baud)
        {
            code = v.code;
            return true;
        }
    return false;
}

DWORD BaudDepuisCode(speed_t code)
{
    for (const auto& v : VITESSES)
        if (v.code == code)
            return v.baud;
    // A device speed outside the table is reported as 9600.
    return 9600;
}

unsigned long Ecoule(unsigned long startTick)
{
    // Cutting the difference to 32 bits keeps it right when the tick counter wraps, even where
    // unsigned long has 64 bits.
    return static_cast<unsigned long>(static_cast<DWORD>(GetTickCount() - startTick));
}

bool FichierDonne(const std::string& file)
{
    return !file.empty();
}

} // namespace

std::string CCom::CheminPeripherique(const std::string& port)
{
    // Numbering shifts by one: "COM3" gives "/dev/ttyS2". Names that do not fit, such as "COM0" or
    // "/dev/ttyUSB0", are used as paths unchanged.
    if (port.size() > 3 && (port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0))
    {
        const std::string digits = port.substr(3);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        {
            const int n = std::atoi(digits.c_str());
            if (n >= 1)
                return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return port;
}

CCom::CCom(const char* file, const char* section)
    : m_FichierIni(file ? file : ""), m_Section(section ? section : "COM")
{
    Lecture_Ini(file);
}

CCom::CCom(const char* port, unsigned long baud, unsigned char byteSize, unsigned char parity,
           unsigned char stopBits)
    : m_Port(port ? port : "COM1")
{
    if (Ouvre() != ERRCOM_AUCUNE)
        return;
    // Read before the four parameters are set, so that flow control, its characters and the modem
    // lines keep the device's values.
    LitReglagesPeripherique(m_Dcb);
    m_Dcb.BaudRate = static_cast<DWORD>(baud);
    m_Dcb.ByteSize = byteSize;
    m_Dcb.Parity = parity;
    m_Dcb.StopBits = stopBits;
    Initialise(nullptr);
}

CCom::CCom(const char* port, const DCB* settings) : m_Port(port ? port : "COM1")
{
    if (Ouvre() != ERRCOM_AUCUNE)
        return;
    // These values remain in m_Dcb when settings is null or refused.
    LitReglagesPeripherique(m_Dcb);
    Initialise(settings);
}

CCom::~CCom()
{
    Ferme();
}

void CCom::Ferme()
{
    // -1 marks a closed port, which makes a second call harmless.
    if (m_Handle >= 0)
    {
        ::close(m_Handle);
        m_Handle = -1;
    }
}

e_ErrCom CCom::Ouvre()
{
    m_Erreur = ERRCOM_AUCUNE;
    // The old descriptor holds an exclusive lock, so reopening the same port without closing it
    // first would be refused.
    Ferme();
    const std::string path = CheminPeripherique(m_Port);
    // O_NONBLOCK avoids waiting for a carrier on opening and makes later reads and writes return
    // at once. O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The path must be a terminal that nobody else has locked; LOCK_NB makes a held lock fail at
    // once instead of waiting. Closing the descriptor gives up a lock just taken.
    if (fd < 0 || !::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        m_Erreur = ERRCOM_OUVERTURE;
        return m_Erreur;
    }
    ::ioctl(fd, TIOCEXCL);
    m_Handle = fd;
    return m_Erreur;
}

e_ErrCom CCom::Lecture_Ini(const char* file)
{
    m_FichierIni = file ? file : "";
    std::string port;
    CIni::StaticDonne(port, "PORT", PORT_ABSENT, m_Section.c_str(), m_FichierIni.c_str());
    // Without a PORT key or a file name, the other keys are ignored: COM1 is opened and keeps the
    // device's settings.
    const bool reglagesPresents = port != PORT_ABSENT && FichierDonne(m_FichierIni);
    m_Port = reglagesPresents ? port : "COM1";

    if (Ouvre() != ERRCOM_AUCUNE)
        return m_Erreur;
    LitReglagesPeripherique(m_Dcb);

    if (reglagesPresents)
    {
        CIni ini(m_FichierIni.c_str(), m_Section.c_str(), eIniLecture);
        int value = 0;
        // A key missing from the file takes the default given here, not the device's value. The
        // XON and XOFF characters have no key and stay as read from the device.
        ini.Donne(&value, "BAUD_RATE", 9600);
        m_Dcb.BaudRate = static_cast<DWORD>(value);
        ini.Donne(&value, "BYTE_SIZE", 8);
        m_Dcb.ByteSize = static_cast<BYTE>(value);
        ini.Donne(&value, "PARITY", 0);
        m_Dcb.Parity = static_cast<BYTE>(value);
        // Set even without parity; AppliqueReglages turns input checking on only when Parity also
        // differs from NOPARITY.
        m_Dcb.Flags |= DCB::F_PARITY;
        ini.Donne(&value, "STOP_BITS", 0);
        m_Dcb.StopBits = static_cast<BYTE>(value);
        ini.Donne(&value, "OUTX", 0);
        // Bits 8, 9 and 2 are the positions LitReglagesPeripherique fills from IXON, IXOFF and
        // CRTSCTS.
        m_Dcb.SetFlagBits(8, 1, static_cast<DWORD>(value));
        ini.Donne(&value, "INX", 0);
        m_Dcb.SetFlagBits(9, 1, static_cast<DWORD>(value));
        ini.Donne(&value, "OUT_CTS_FLOW", 1);
        m_Dcb.SetFlagBits(2, 1, static_cast<DWORD>(value));
        ini.Donne(&value, "DTR_CONTROL", 0);
        m_Dcb.SetFlagBits(DCB::DTR_CONTROL_SHIFT, 2, static_cast<DWORD>(value));
        ini.Donne(&value, "RTS_CONTROL", 0);
        m_Dcb.SetFlagBits(DCB::RTS_CONTROL_SHIFT, 2, static_cast<DWORD>(value));
    }
    Initialise(nullptr);
    return m_Erreur;
}

void CCom::Sauvegarde_Ini(const char* file)
{
    // Keys and section are those Lecture_Ini reads, so the two must change together. The values
    // come from m_Dcb, not from the device.
    CIni ini(file, m_Section.c_str(), eIniEcriture);
    ini.Affecte(m_Port.c_str(), "PORT");
    ini.Affecte(static_cast<int>(m_Dcb.BaudRate), "BAUD_RATE");
    ini.Affecte(static_cast<int>(m_Dcb.ByteSize), "BYTE_SIZE");
    ini.Affecte(static_cast<int>(m_Dcb.Parity), "PARITY");
    ini.Affecte(static_cast<int>(m_Dcb.StopBits), "STOP_BITS");
    ini.Affecte(static_cast<int>((m_Dcb.Flags & DCB::F_OUTX) ? 1 : 0), "OUTX");
    ini.Affecte(static_cast<int>((m_Dcb.Flags & DCB::F_INX) ? 1 : 0), "INX");
    ini.Affecte(static_cast<int>((m_Dcb.Flags & DCB::F_OUTX_CTS_FLOW) ? 1 : 0), "OUT_CTS_FLOW");
    ini.Affecte(static_cast<int>(m_Dcb.DtrControl()), "DTR_CONTROL");
    ini.Affecte(static_cast<int>(m_Dcb.RtsControl()), "RTS_CONTROL");
}

bool CCom::LitReglagesPeripherique(DCB& settings) const
{
    termios tio{};
    // On failure, settings is left untouched.
    if (m_Handle < 0 || ::tcgetattr(m_Handle, &tio) != 0)
        return false;
    settings.BaudRate = BaudDepuisCode(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE)
    {
    case CS5:
        settings.ByteSize = 5;
        break;
    case CS6:
        settings.ByteSize = 6;
        break;
    case CS7:
        settings.ByteSize = 7;
        break;
    default:
        settings.ByteSize = 8;
        break;
    }
    // CMSPAR makes the parity bit constant, and PARODD then chooses mark (set) or space (clear)
    // instead of odd or even.
    if (!(tio.c_cflag & PARENB))
        settings.Parity = DCB::NOPARITY;
    else if (tio.c_cflag & CMSPAR)
        settings.Parity = (tio.c_cflag & PARODD) ? DCB::MARKPARITY : DCB::SPACEPARITY;
    else
        settings.Parity = (tio.c_cflag & PARODD) ? DCB::ODDPARITY : DCB::EVENPARITY;
    settings.StopBits = (tio.c_cflag & CSTOPB) ? DCB::TWOSTOPBITS : DCB::ONESTOPBIT;
    settings.SetFlagBits(1, 1, (tio.c_iflag & INPCK) ? 1 : 0);
    settings.SetFlagBits(2, 1, (tio.c_cflag & CRTSCTS) ? 1 : 0);
    settings.SetFlagBits(8, 1, (tio.c_iflag & IXON) ? 1 : 0);
    settings.SetFlagBits(9, 1, (tio.c_iflag & IXOFF) ? 1 : 0);
    settings.XonChar = static_cast<char>(tio.c_cc[VSTART]);
    settings.XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    // The modem lines as they stand, so that applying these settings leaves DTR and RTS as the device had
    // them.
    int lignes = 0;
    if (::ioctl(m_Handle, TIOCMGET, &lignes) == 0)
    {
        settings.SetFlagBits(DCB::DTR_CONTROL_SHIFT, 2,
                             (lignes & TIOCM_DTR) ? DCB::CONTROL_ENABLE : DCB::CONTROL_DISABLE);
        settings.SetFlagBits(DCB::RTS_CONTROL_SHIFT, 2,
                             (lignes & TIOCM_RTS) ? DCB::CONTROL_ENABLE : DCB::CONTROL_DISABLE);
    }
    return true;
}

bool CCom::AppliqueReglages(const DCB& settings)
{
    termios tio{};
    if (m_Handle < 0 || ::tcgetattr(m_Handle, &tio) != 0)
        return false;
    speed_t vitesse = 0;
    // Everything is checked before the device is changed. The ByteSize range also protects the
    // index into TAILLES, where 5 maps to 0 and 8 to 3.
    if (!CodeVitesse(settings.BaudRate, vitesse) || settings.ByteSize < 5 || settings.ByteSize > 8 ||
        settings.Parity > DCB::SPACEPARITY || settings.StopBits > DCB::TWOSTOPBITS)
        return false;

    ::cfmakeraw(&tio);
    // CLOCAL ignores the carrier line and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    // Size, parity, stop and flow bits are cleared so that the ones set below do not mix with old
    // ones; cfmakeraw has just selected 8 bits itself.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t TAILLES[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= TAILLES[settings.ByteSize - 5];
    switch (settings.Parity)
    {
    case DCB::ODDPARITY:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case DCB::EVENPARITY:
        tio.c_cflag |= PARENB;
        break;
    case DCB::MARKPARITY:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case DCB::SPACEPARITY:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // termios knows only one or two stop bits, so any value but ONESTOPBIT selects two.
    if (settings.StopBits != DCB::ONESTOPBIT)
        tio.c_cflag |= CSTOPB;
    // CRTSCTS governs both directions, so asking for either CTS or RTS control turns on both.
    if ((settings.Flags & DCB::F_OUTX_CTS_FLOW) || settings.RtsControl() == DCB::CONTROL_HANDSHAKE)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF);
    if ((settings.Flags & DCB::F_PARITY) && settings.Parity != DCB::NOPARITY)
        tio.c_iflag |= INPCK;
    if (settings.Flags & DCB::F_OUTX)
        tio.c_iflag |= IXON;
    if (settings.Flags & DCB::F_INX)
        tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(settings.XonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(settings.XoffChar);
    // With both at 0 a read returns at once with whatever is there; AttendOctet does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, vitesse);
    ::cfsetospeed(&tio, vitesse);
    if (::tcsetattr(m_Handle, TCSANOW, &tio) != 0)
        return false;

    // Modem lines: a port without them (a pseudo-terminal) keeps its settings.
    int lignes = 0;
    if (::ioctl(m_Handle, TIOCMGET, &lignes) == 0)
    {
        // Handshake raises the line like enable does; a mode that is none of the three leaves it
        // as it stands.
        const auto regle = [&](DWORD mode, int bit)
        {
            if (mode == DCB::CONTROL_ENABLE || mode == DCB::CONTROL_HANDSHAKE)
                lignes |= bit;
            else if (mode == DCB::CONTROL_DISABLE)
                lignes &= ~bit;
        };
        regle(settings.DtrControl(), TIOCM_DTR);
        regle(settings.RtsControl(), TIOCM_RTS);
        ::ioctl(m_Handle, TIOCMSET, &lignes);
    }
    return true;
}

void CCom::Initialise(const DCB* settings)
{
    // Null means apply m_Dcb itself. Other settings replace m_Dcb only once the device has taken
    // them, so a refused set does not overwrite it.
    if (settings == nullptr)
        AppliqueReglages(m_Dcb);
    else if (AppliqueReglages(*settings))
        m_Dcb = *settings;
    // Drops unsent and unread bytes, so that nothing exchanged under the former settings is taken
    // for new data.
    if (m_Handle >= 0)
        ::tcflush(m_Handle, TCIOFLUSH);
}

void CCom::DoModal(HWND owner, bool bSave)
{
    IComConfigDialog* dialog = Donne_ComConfigDialog();
    // The dialog gets a copy, so cancelling or failing leaves m_Dcb unchanged.
    DCB edited = m_Dcb;
    // This is the error shown when there is no dialog to call.
    long error = ENOSYS;
    const auto resultat =
        dialog ? dialog->Affiche(m_Port, edited, owner, error) : IComConfigDialog::Resultat::Echec;
    switch (resultat)
    {
    case IComConfigDialog::Resultat::Accepte:
        m_Dcb = edited;
        Initialise(nullptr);
        if (bSave && !m_FichierIni.empty())
            Sauvegarde_Ini(m_FichierIni.c_str());
        break;
    case IComConfigDialog::Resultat::Annule:
        break;
    case IComConfigDialog::Resultat::Echec:
    {
        char text[160];
        std::snprintf(text, sizeof text, "Echec appel CommConfigDialog dans CCom::DoModal\nErreur %ld",
                      error);
        platform::message_box(text, "CCom", MB_OK | MB_ICONERROR);
        break;
    }
    }
}

e_ErrCom CCom::Emission(const void* data, unsigned n)
{
    m_Erreur = ERRCOM_AUCUNE;
    // A null data pointer is accepted for zero bytes, which succeeds without writing.
    if (m_Handle < 0 || (n > 0 && data == nullptr))
    {
        m_Erreur = ERRCOM_EMISSION;
        return m_Erreur;
    }
    // The write time-out: 100 ms per byte plus one second.
    const unsigned long limite = 100ul * n + 1000ul;
    // Ten bytes, for example, are allowed 2000 ms.
    const unsigned long debut = GetTickCount();
    const auto* octets = static_cast<const unsigned char*>(data);
    unsigned envoyes = 0;
    while (envoyes < n)
    {
        // A write may take only part of the data; the next turn resumes after the bytes already
        // accepted.
        const ssize_t w = ::write(m_Handle, octets + envoyes, n - envoyes);
        if (w > 0)
        {
            envoyes += static_cast<unsigned>(w);
            continue;
        }
        // EAGAIN means the output queue is full and EINTR that a signal came in; both lead to
        // another try, while other errors end the sending.
        if (w < 0 && errno != EAGAIN && errno != EINTR)
        {
            m_Erreur = ERRCOM_EMISSION;
            return m_Erreur;
        }
        // The limit is looked at only when a write made no progress, so a transfer that keeps
        // moving is not cut off.
        const unsigned long ecoule = Ecoule(debut);
        if (ecoule >= limite)
        {
            m_Erreur = ERRCOM_EMISSION;
            return m_Erreur;
        }
        // The result of poll is not needed: the loop writes again and checks the time itself. The
        // remaining time is above zero here, so the wait cannot become endless.
        pollfd p{m_Handle, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(limite - ecoule));
    }
    return m_Erreur;
}

e_ErrCom CCom::Reception(void* buffer, unsigned capacity, unsigned* read, bool bOneByte)
{
    m_Erreur = ERRCOM_AUCUNE;
    int attente = 0;
    // FIONREAD gives the number of bytes already received, so this method takes what is there and
    // does not wait.
    if (m_Handle < 0 || buffer == nullptr || read == nullptr || ::ioctl(m_Handle, FIONREAD, &attente) != 0)
    {
        m_Erreur = ERRCOM_RECEPTION;
        return m_Erreur;
    }
    const unsigned n = std::min(capacity, static_cast<unsigned>(std::max(attente, 0)));
    // Nothing waiting is a success that leaves *read untouched, so callers set it to 0 beforehand.
    if (n == 0)
        return m_Erreur;
    const ssize_t r = ::read(m_Handle, buffer, bOneByte ? 1 : n);
    if (r < 0)
    {
        m_Erreur = ERRCOM_RECEPTION;
        return m_Erreur;
    }
    *read = static_cast<unsigned>(r);
    return m_Erreur;
}

bool CCom::AttendOctet(unsigned long startTick, unsigned long timeout) const
{
    const unsigned long ecoule = Ecoule(startTick);
    // A timeout of 0 still gives the port about a millisecond, through the extra one added below.
    if (ecoule > timeout)
        return false;
    // Capped before adding the extra millisecond, so that the longest time-outs do not wrap to no wait at
    // all.
    const unsigned long reste = std::min<unsigned long>(timeout - ecoule, 0x7FFFFFFE);
    pollfd p{m_Handle, POLLIN, 0};
    // The added millisecond makes an expired wait end past the timeout, which the callers'
    // "greater than" tests rely on. poll also wakes up on a hang-up, hence their check for an
    // empty read.
    return ::poll(&p, 1, static_cast<int>(reste + 1)) > 0;
}

e_ErrCom CCom::EmissionReception(void* out, unsigned outLength, void* in, unsigned inCapacity,
                                 unsigned* expected, unsigned long timeout)
{
    // expected is both input (bytes wanted, 0 if unknown) and output (bytes received).
    if (expected == nullptr || in == nullptr)
    {
        m_Erreur = ERRCOM_RECEPTION;
        return m_Erreur;
    }
    if (Emission(out, outLength) != ERRCOM_AUCUNE)
    {
        *expected = 0;
        return ERRCOM_EMISSION;
    }
    // The time starts once the request is sent and covers the whole answer, not each byte.
    const unsigned long debut = GetTickCount();
    auto* octets = static_cast<unsigned char*>(in);
    unsigned count = 0;
    e_ErrCom derniere = ERRCOM_AUCUNE;
    // With *expected at 0, reading goes on until the buffer is full, the time is up or an error
    // occurs.
    while (count < inCapacity && (*expected == 0 || count < *expected))
    {
        if (!AttendOctet(debut, timeout))
            break;
        unsigned lus = 0;
        // Taking one byte at a time leaves whatever follows the expected answer in the driver's
        // queue.
        derniere = Reception(octets + count, 1, &lus, true);
        if (derniere == ERRCOM_AUCUNE && lus == 0)
            derniere = ERRCOM_RECEPTION; // readable yet empty: the other end hung up
        if (derniere != ERRCOM_AUCUNE)
            break;
        count += lus;
    }
    *expected = count;
    // Lateness takes precedence over the last read's result; the bytes received are still counted
    // in *expected.
    m_Erreur = Ecoule(debut) > timeout ? ERRCOM_TIMEOUT : derniere;
    return m_Erreur;
}

void CCom::DefinitionTrame(char start, char end, int length)
{
    m_DebutTrame = start;
    m_FinTrame = end;
    // A positive length is the size of the whole frame, start byte included; 0 means the frame
    // runs to the end byte. DetecteTrame rejects a negative one.
    m_LongueurTrame = length;
    m_TrameDefinie = true;
}

// Frames the content in place, so the buffer needs room beyond it: 3 bytes become 5 and pass with
// a capacity of 6, while 5 is refused.
bool CCom::FabriqueTrame(void* buffer, unsigned* length, unsigned capacity) const
{
    // Written so that a huge length cannot wrap round and pass the test.
    if (!m_TrameDefinie || buffer == nullptr || length == nullptr || *length >= capacity ||
        capacity - *length <= 2)
        return false;
    auto* octets = static_cast<unsigned char*>(buffer);
    // Source and destination overlap, hence memmove; the content must move before the start byte
    // overwrites its first byte.
    std::memmove(octets + 1, octets, *length);
    octets[0] = static_cast<unsigned char>(m_DebutTrame);
    octets[*length + 1] = static_cast<unsigned char>(m_FinTrame);
    *length += 2;
    return true;
}

bool CCom::DetecteTrame(void* buffer, int* count) const
{
    if (buffer == nullptr || count == nullptr || *count <= 0 || m_LongueurTrame < 0)
        return false;
    auto* octets = static_cast<unsigned char*>(buffer);
    const auto fin = octets + *count;
    // Bytes ahead of the start byte are noise and vanish when the frame is moved to the front of
    // the buffer.
    const auto debut = std::find(octets, fin, static_cast<unsigned char>(m_DebutTrame));
    if (debut == fin)
        return false;
    size_t longueur = 0;
    if (m_LongueurTrame > 0)
    {
        // In fixed-length mode the end byte is not compared; only the number of bytes from the
        // start byte counts.
        if (*count < m_LongueurTrame || fin - debut < m_LongueurTrame)
            return false;
        longueur = static_cast<size_t>(m_LongueurTrame);
    }
    else
    {
        // The search begins after the start byte, so both markers may be the same character.
        const auto finTrame = std::find(debut + 1, fin, static_cast<unsigned char>(m_FinTrame));
        if (finTrame == fin)
            return false;
        // The extra one counts the end byte. With '<' and '>' as markers, "xx<AB>y" gives "<AB>"
        // and a count of 4.
        longueur = static_cast<size_t>(finTrame - debut) + 1;
    }
    // Frames are binary: a zero byte inside one is data, not an end.
    std::memmove(octets, debut, longueur);
    *count = static_cast<int>(longueur);
    return true;
}

e_ErrCom CCom::EmissionTrameReperee(void* buffer, unsigned* length, unsigned capacity)
{
    m_Erreur = ERRCOM_AUCUNE;
    if (!FabriqueTrame(buffer, length, capacity))
    {
        m_Erreur = ERRCOM_TRAME;
        return m_Erreur;
    }
    // From here *length includes the two markers, and the caller sees the framed buffer.
    return Emission(buffer, *length);
}

e_ErrCom CCom::ReceptionTrameReperee(void* buffer, unsigned capacity, unsigned* count, unsigned long timeout)
{
    if (!m_TrameDefinie || buffer == nullptr || count == nullptr)
    {
        m_Erreur = ERRCOM_TRAME;
        return m_Erreur;
    }
    m_Erreur = ERRCOM_AUCUNE;
    const unsigned long debut = GetTickCount();
    auto* octets = static_cast<unsigned char*>(buffer);
    int recus = 0;
    bool trouvee = false;
    // Testing after each byte stops on the last byte of the frame, so the start of a following one
    // stays queued. Noise ahead of the frame uses up capacity too.
    while (!trouvee && static_cast<unsigned>(recus) < capacity)
    {
        if (!AttendOctet(debut, timeout))
            break;
        unsigned lus = 0;
        if (Reception(octets + recus, 1, &lus, true) != ERRCOM_AUCUNE)
            break;
        if (lus == 0)
        {
            m_Erreur = ERRCOM_RECEPTION; // readable yet empty: the other end hung up
            break;
        }
        recus += static_cast<int>(lus);
        // recus changes only when a frame is found; until then the partial bytes stay in place for
        // the next turn.
        trouvee = DetecteTrame(buffer, &recus);
    }
    *count = static_cast<unsigned>(recus);
    // A frame completed after the allowed time is late all the same, as an exchange's answer is: the
    // caller gets its bytes with the time-out.
    if (Ecoule(debut) > timeout)
        m_Erreur = ERRCOM_TIMEOUT;
    return m_Erreur;
}

e_ErrCom CCom::EmissionReceptionTramesReperees(void* out, unsigned* outLength, unsigned outCapacity, void* in,
                                               unsigned inCapacity, unsigned* inCount, unsigned long timeout)
{
    // A failed sending skips the reception, leaving *inCount untouched and the sending's error in
    // m_Erreur.
    if (EmissionTrameReperee(out, outLength, outCapacity) == ERRCOM_AUCUNE)
        ReceptionTrameReperee(in, inCapacity, inCount, timeout);
    return m_Erreur;
}
