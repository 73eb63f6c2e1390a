/*
 * Exercises the serial port class against a pseudo-terminal instead of hardware. CCom opens the
 * slave by its path, while the test reads, writes or hangs up on the master as the device would.
 * The settings tests compare the DCB, the saved ini file and the real termios values; the frame
 * tests cover building, finding and exchanging frames. Where an answer depends on a request, a
 * second thread plays the device and is joined before the test ends.
 */
#include "toolbase/Com.h"
#include "toolbase/ComConfigDialog.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A pseudo-terminal pair: the object under test opens the slave by path, the
// test plays the device on the master.
class PtyPair
{
  public:
    // If openpty fails, the path stays empty and the descriptors stay at -1, which the destructor
    // accepts.
    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_path = name;
    }
    ~PtyPair()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    const std::string& path() const { return m_path; }
    // The settings the port really has, as the device side sees them.
    termios settings() const
    {
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        return tio;
    }
    // Reads the current settings first, so the other termios fields keep their values.
    void setControlCharacters(cc_t start, cc_t stop) const
    {
        termios tio = settings();
        tio.c_cc[VSTART] = start;
        tio.c_cc[VSTOP] = stop;
        ASSERT_EQ(::tcsetattr(m_slave, TCSANOW, &tio), 0);
    }
    void write(const std::vector<unsigned char>& bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::vector<unsigned char> read(size_t n) const
    {
        std::vector<unsigned char> out(n);
        size_t got = 0;
        // A terminal may hand over fewer bytes than asked, so reading goes on until n have come.
        // It blocks meanwhile; an error or end of file ends it with a shorter result.
        while (got < n)
        {
            const ssize_t r = ::read(m_master, out.data() + got, n - got);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }
    void closeMaster()
    {
        ::close(m_master);
        // Marks the descriptor as closed so that the destructor does not close it again.
        m_master = -1;
    }

  private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

TEST(ComPortName, MapsComNumbersToSerialDevices)
{
    EXPECT_EQ(CCom::CheminPeripherique("COM1"), "/dev/ttyS0");
    // COM ports count from 1 and ttyS devices from 0, hence COM12 on ttyS11. Names without a
    // usable number, COMX and COM0, come back unchanged.
    EXPECT_EQ(CCom::CheminPeripherique("COM12"), "/dev/ttyS11");
    EXPECT_EQ(CCom::CheminPeripherique("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(CCom::CheminPeripherique("COMX"), "COMX");
    EXPECT_EQ(CCom::CheminPeripherique("COM0"), "COM0");
}

TEST(ComSettings, SectionWithPortOnlyTakesTheTableDefaults)
{
    PtyPair pty;
    testsupport::TempFolder dir("comtest");
    const auto ini = dir.file("com.ini");
    testsupport::write_file(ini, "[COM]\nPORT=" + pty.path() + "\n");

    CCom com(ini.c_str(), "COM");
    ASSERT_EQ(com.Donne_ErrCom(), ERRCOM_AUCUNE);
    const DCB& dcb = com.Donne_Dcb();
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, DCB::NOPARITY);
    EXPECT_EQ(dcb.StopBits, DCB::ONESTOPBIT);
    // CTS flow control is on by default, whereas both software flow directions are off.
    EXPECT_TRUE(dcb.Flags & DCB::F_OUTX_CTS_FLOW);
    EXPECT_FALSE(dcb.Flags & DCB::F_OUTX);
    EXPECT_FALSE(dcb.Flags & DCB::F_INX);
    EXPECT_EQ(dcb.DtrControl(), 0u);
    EXPECT_EQ(dcb.RtsControl(), 0u);
}

TEST(ComSettings, SectionWithoutPortFallsBackToCom1)
{
    testsupport::TempFolder dir("comtest");
    const auto ini = dir.file("com.ini");
    testsupport::write_file(ini, "[COM]\nBAUD_RATE=19200\n");
    CCom com(ini.c_str(), "COM");
    // Just the port name is checked, because whether such a device opens depends on the machine.
    EXPECT_EQ(com.Donne_Port(), "COM1");
}

TEST(ComSettings, SavedSettingsReadBackIntoTheSameFields)
{
    PtyPair pty;
    testsupport::TempFolder dir("comtest");
    const auto ini = dir.file("com.ini");
    testsupport::write_file(
        ini, "[LIAISON]\nPORT=" + pty.path() +
                 "\nBAUD_RATE=19200\nBYTE_SIZE=7\nPARITY=2\nSTOP_BITS=2\nOUTX=1\nINX=1\nOUT_CTS_FLOW=0\n"
                 "DTR_CONTROL=1\nRTS_CONTROL=2\n");
    // Held by pointer so that the port can be closed halfway through the test, before the copy is
    // opened.
    auto first = std::make_unique<CCom>(ini.c_str(), "LIAISON");
    ASSERT_EQ(first->Donne_ErrCom(), ERRCOM_AUCUNE);
    const auto copy = dir.file("copy.ini");
    // Saved under the same section name, so the copy can later be loaded just as the original was.
    first->Sauvegarde_Ini(copy.c_str());
    const DCB a = first->Donne_Dcb();
    EXPECT_EQ(a.BaudRate, 19200u);
    EXPECT_EQ(a.ByteSize, 7);
    // The ini numbers are DCB codes, not counts: PARITY=2 is even parity, and STOP_BITS=2 is two
    // stop bits.
    EXPECT_EQ(a.Parity, DCB::EVENPARITY);
    EXPECT_EQ(a.StopBits, DCB::TWOSTOPBITS);
    EXPECT_EQ(a.DtrControl(), 1u);
    EXPECT_EQ(a.RtsControl(), 2u);

    // The settings reach the device itself (a pseudo-terminal always keeps 8 bits without parity).
    const termios tio = pty.settings();
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    // OUTX maps to IXON and INX to IXOFF, the two directions of software flow control.
    EXPECT_TRUE((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF));
    EXPECT_TRUE(tio.c_cflag & CRTSCTS) << "RTS handshake";

    // The port is held exclusively: the copy opens once the first is gone.
    {
        // Opened while the first object still holds the port. The inner scope ends this failed
        // attempt before the real reopening.
        CCom busy(copy.c_str(), "LIAISON");
        EXPECT_EQ(busy.Donne_ErrCom(), ERRCOM_OUVERTURE);
    }
    first.reset();
    CCom second(copy.c_str(), "LIAISON");
    ASSERT_EQ(second.Donne_ErrCom(), ERRCOM_AUCUNE);
    const DCB& b = second.Donne_Dcb();
    EXPECT_EQ(b.BaudRate, a.BaudRate);
    EXPECT_EQ(b.ByteSize, a.ByteSize);
    EXPECT_EQ(b.Parity, a.Parity);
    EXPECT_EQ(b.StopBits, a.StopBits);
    // The mask includes the CTS flag, so this also proves that OUT_CTS_FLOW=0 was saved: its
    // default is on.
    EXPECT_EQ(b.Flags & (DCB::F_OUTX | DCB::F_INX | DCB::F_OUTX_CTS_FLOW), DCB::F_OUTX | DCB::F_INX);
    EXPECT_EQ(b.DtrControl(), 1u);
    EXPECT_EQ(b.RtsControl(), 2u);
}

TEST(ComSettings, ControlCharactersKeepTheDeviceValues)
{
    PtyPair pty;
    // Values other than the usual XON 0x11 and XOFF 0x13, so a default written over them would
    // show.
    pty.setControlCharacters(0x05, 0x06);
    testsupport::TempFolder dir("comtest");
    const auto ini = dir.file("com.ini");
    testsupport::write_file(ini, "[COM]\nPORT=" + pty.path() + "\n");
    CCom com(ini.c_str(), "COM");
    ASSERT_EQ(com.Donne_ErrCom(), ERRCOM_AUCUNE);
    EXPECT_EQ(com.Donne_Dcb().XonChar, 0x05);
    EXPECT_EQ(com.Donne_Dcb().XoffChar, 0x06);
    // Opening the port must also leave the device's own values as they were.
    EXPECT_EQ(pty.settings().c_cc[VSTART], 0x05);
    EXPECT_EQ(pty.settings().c_cc[VSTOP], 0x06);
}

TEST(ComSettings, RefusedSettingsBlockKeepsThePreviousOne)
{
    PtyPair pty;
    DCB settings;
    settings.BaudRate = 38400;
    CCom com(pty.path().c_str(), &settings);
    ASSERT_EQ(com.Donne_ErrCom(), ERRCOM_AUCUNE);
    EXPECT_EQ(com.Donne_Dcb().BaudRate, 38400u);

    // Each lambda spoils one field of a valid block. The unary plus turns the lambdas into plain
    // function pointers, since a braced list needs a single element type.
    for (auto refuse : {+[](DCB& d) { d.BaudRate = 12345; }, +[](DCB& d) { d.ByteSize = 9; },
                        +[](DCB& d) { d.Parity = 5; }, +[](DCB& d) { d.StopBits = 3; }})
    {
        DCB bad = com.Donne_Dcb();
        // A valid speed different from the current one: if the block were applied in part before
        // the bad field was noticed, 19200 would show up below. The first case overwrites it with
        // an unsupported speed.
        bad.BaudRate = 19200;
        refuse(bad);
        com.Initialise(&bad);
        EXPECT_EQ(com.Donne_Dcb().BaudRate, 38400u);
        const termios tio = pty.settings();
        // The device must keep the old speed too, not just the stored block.
        EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
    }
}

TEST(ComSettings, MissingDeviceFailsToOpenAndTransfersFail)
{
    CCom com("/dev/does-not-exist", 9600, 8, 0, 0);
    EXPECT_EQ(com.Donne_ErrCom(), ERRCOM_OUVERTURE);
    const char byte = 'x';
    // A port that never opened reports a failure for each transfer, with the code of the direction
    // tried.
    EXPECT_EQ(com.Emission(&byte, 1), ERRCOM_EMISSION);
    unsigned read = 0;
    char buffer[4];
    EXPECT_EQ(com.Reception(buffer, sizeof buffer, &read, false), ERRCOM_RECEPTION);
}

TEST(ComSettings, DialogFailureShowsTheMessage)
{
    platform::MemoryMessageBox box;
    auto* previous = platform::install_message_box(&box);
    PtyPair pty;
    CCom com(pty.path().c_str(), 9600, 8, 0, 0);
    com.DoModal(nullptr, false);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and the
    // local box would remain installed after its end.
    platform::install_message_box(previous);
    ASSERT_EQ(box.shown().size(), 1u);
    // rfind from position 0 tests a prefix, so whatever follows the error label is left open.
    EXPECT_EQ(box.shown()[0].text.rfind("Echec appel CommConfigDialog dans CCom::DoModal\nErreur ", 0), 0u);
}

TEST(ComSettings, AcceptedDialogAppliesAndSaves)
{
    struct Dialog : IComConfigDialog
    {
        Resultat Affiche(const std::string&, DCB& settings, HWND, long&) override
        {
            // Changes the block in place, as a user would in the dialog; returning Accepte is what
            // makes DoModal keep it.
            settings.BaudRate = 57600;
            return Resultat::Accepte;
        }
    } dialog;
    PtyPair pty;
    testsupport::TempFolder dir("comtest");
    const auto ini = dir.file("com.ini");
    testsupport::write_file(ini, "[COM]\nPORT=" + pty.path() + "\n");
    auto* previous = Affecte_ComConfigDialog(&dialog);
    {
        CCom com(ini.c_str(), "COM");
        // With true, the accepted settings are also written to the ini file the port was loaded
        // from.
        com.DoModal(nullptr, true);
        EXPECT_EQ(com.Donne_Dcb().BaudRate, 57600u);
    }
    Affecte_ComConfigDialog(previous);
    const std::string text = testsupport::read_file(ini);
    EXPECT_NE(text.find("BAUD_RATE=57600"), std::string::npos);
}

class ComFrames : public ::testing::Test
{
  protected:
    // The order matters: the port opens the path of the pair, so the pair must exist first and is
    // destroyed last.
    PtyPair pty;
    CCom com{pty.path().c_str(), 9600, 8, 0, 0};
};

TEST_F(ComFrames, FrameIsBuiltAroundTheMessageWhenItFits)
{
    // Start byte, end byte and frame length; a length of 0 means that the end byte closes the
    // frame.
    com.DefinitionTrame(0x02, 0x03, 0);
    std::array<unsigned char, 6> buffer{0x41, 0x42, 0x43};
    unsigned length = 3;
    // Three bytes plus the two markers make 5. The frame is built in place, so the message moves
    // up by one byte.
    ASSERT_TRUE(com.FabriqueTrame(buffer.data(), &length, 6));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ((std::vector<unsigned char>(buffer.begin(), buffer.begin() + 5)),
              (std::vector<unsigned char>{0x02, 0x41, 0x42, 0x43, 0x03}));
    length = 3;
    // The capacity must exceed the frame length: 5 bytes are refused in a buffer of 5 and accepted
    // in one of 6.
    EXPECT_FALSE(com.FabriqueTrame(buffer.data(), &length, 5));
}

TEST_F(ComFrames, FrameOfAnImpossibleLengthIsRefusedUntouched)
{
    com.DefinitionTrame(0x02, 0x03, 0);
    std::array<unsigned char, 6> buffer{0x41, 0x42, 0x43};
    // Adding the two markers to the largest unsigned wraps to 1, and to the one below it wraps to
    // 0, so a plain sum would seem to fit. The last value, 6, gives 8 without wrapping.
    for (unsigned length :
         {std::numeric_limits<unsigned>::max(), std::numeric_limits<unsigned>::max() - 1, 6u})
    {
        unsigned given = length;
        EXPECT_FALSE(com.FabriqueTrame(buffer.data(), &given, 6)) << length;
        EXPECT_EQ(given, length);
    }
    EXPECT_EQ(buffer[0], 0x41);
}

struct DetectCase
{
    const char* name;
    // 0 looks for the end byte, a positive value is the whole frame length with its start byte,
    // and a negative one matches nothing.
    int length;
    std::vector<unsigned char> bytes;
    bool found;
    std::vector<unsigned char> frame;
};

class ComDetect : public ComFrames, public ::testing::WithParamInterface<DetectCase>
{
};

TEST_P(ComDetect, FindsTheFrameAmongReceivedBytes)
{
    const auto& c = GetParam();
    com.DefinitionTrame(0x02, 0x03, c.length);
    // Works on a copy because detection moves the frame it finds to the start of the buffer.
    auto bytes = c.bytes;
    int count = static_cast<int>(bytes.size());
    ASSERT_EQ(com.DetecteTrame(bytes.data(), &count), c.found);
    if (c.found)
    {
        // The count now holds the frame length, so bytes received before and after the frame are
        // gone.
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + count), c.frame);
    }
}

// In FixedStartTooLate the start byte is sixth of seven, leaving 2 bytes where 4 are needed. In
// FixedComplete the frame runs over 4 bytes from the start byte without an end byte, and the
// trailing 5 is dropped. The zero byte shows that lengths, not terminators, bound the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComDetect,
    ::testing::Values(
        DetectCase{"VariableLength", 0, {0x11, 0x02, 0x41, 0x03, 0x12}, true, {0x02, 0x41, 0x03}},
        DetectCase{"VariableWithoutEnd", 0, {0x11, 0x02, 0x41}, false, {}},
        DetectCase{"FixedStartTooLate", 4, {1, 1, 1, 1, 1, 0x02, 1}, false, {}},
        DetectCase{"FixedComplete", 4, {9, 0x02, 7, 8, 9, 5}, true, {0x02, 7, 8, 9}},
        DetectCase{"ZeroByteIsData", 0, {0x02, 0x00, 0x41, 0x03}, true, {0x02, 0x00, 0x41, 0x03}},
        DetectCase{"NegativeLengthNeverFinds", -1, {0x02, 0x41, 0x03}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComFrames, ReceptionWithoutFrameDefinitionFailsAtOnce)
{
    unsigned char buffer[16];
    unsigned count = 0;
    // No DefinitionTrame call has been made here, so there is nothing to look for; the answer is a
    // frame error, not a time-out.
    EXPECT_EQ(com.ReceptionTrameReperee(buffer, sizeof buffer, &count, 1000), ERRCOM_TRAME);
}

TEST_F(ComFrames, FramedExchangeWithADevice)
{
    com.DefinitionTrame(0x02, 0x03, 0);
    std::thread device(
        [this]
        {
            // Waits for the complete request, so the answer cannot be sent before the port has
            // written its frame.
            const auto request = pty.read(5);
            EXPECT_EQ(request, (std::vector<unsigned char>{0x02, 'P', 0x00, 'G', 0x03}));
            // The leading 0x7F is noise ahead of the start byte, and reception must drop it. The
            // zero inside the frame must survive.
            pty.write({0x7F, 0x02, 'O', 0x00, 'K', 0x03});
        });
    unsigned char out[8] = {'P', 0x00, 'G'};
    unsigned outLength = 3;
    unsigned char in[16] = {};
    unsigned inCount = 0;
    // The request is framed inside out, which is why its full capacity of 8 is passed besides the
    // message length of 3.
    EXPECT_EQ(com.EmissionReceptionTramesReperees(out, &outLength, sizeof out, in, sizeof in, &inCount, 5000),
              ERRCOM_AUCUNE);
    device.join();
    ASSERT_EQ(inCount, 5u);
    EXPECT_EQ(std::vector<unsigned char>(in, in + 5),
              (std::vector<unsigned char>{0x02, 'O', 0x00, 'K', 0x03}));
}

TEST_F(ComFrames, AFrameCompletedAfterTheTimeOutIsATimeOutWithItsBytes)
{
    // Every look at the clock moves it on 10 ms: the four waiting bytes are read by 40 ms and the
    // frame's end is seen at 50.
    struct Cas
    {
        unsigned long timeout;
        e_ErrCom attendu;
    };
    // Variable length, so the frame is complete once the 0x03 is recognised.
    com.DefinitionTrame(0x02, 0x03, 0);
    for (const Cas& c : {Cas{50, ERRCOM_AUCUNE}, Cas{45, ERRCOM_TIMEOUT}})
    {
        SCOPED_TRACE(c.timeout);
        pty.write({0x02, 'O', 'K', 0x03});
        // A new clock per pass gives both cases the same count of readings: 50 ms is still within
        // a limit of 50 but past a limit of 45.
        platform::VirtualClock horloge;
        platform::ScopedClock installe(horloge);
        horloge.setTickOnRead(std::chrono::milliseconds(10));
        unsigned char in[16] = {};
        unsigned count = 0;
        EXPECT_EQ(com.ReceptionTrameReperee(in, sizeof in, &count, c.timeout), c.attendu);
        EXPECT_EQ(com.Donne_ErrCom(), c.attendu);
        // The received bytes are delivered even when the result is a time-out.
        ASSERT_EQ(count, 4u);
        EXPECT_EQ(std::vector<unsigned char>(in, in + 4), (std::vector<unsigned char>{0x02, 'O', 'K', 0x03}));
    }
}

TEST_F(ComFrames, ExchangeGetsAllExpectedBytesOrTimesOut)
{
    std::thread device(
        [this]
        {
            pty.read(2);
            pty.write({1, 2, 3, 4});
        });
    unsigned char out[2] = {9, 9};
    unsigned char in[8] = {};
    // Goes in as the number of bytes wanted and comes back as the number received.
    unsigned expected = 4;
    EXPECT_EQ(com.EmissionReception(out, 2, in, sizeof in, &expected, 5000), ERRCOM_AUCUNE);
    device.join();
    EXPECT_EQ(expected, 4u);

    expected = 3;
    // The device thread has ended, so nobody answers and the short limit runs out with 0 bytes.
    EXPECT_EQ(com.EmissionReception(out, 2, in, sizeof in, &expected, 50), ERRCOM_TIMEOUT);
    EXPECT_EQ(expected, 0u);
}

TEST_F(ComFrames, VanishedDeviceIsAReadOrWriteFailure)
{
    com.DefinitionTrame(0x02, 0x03, 0);
    pty.write({0x02, 'O'});
    // The hang-up comes after two bytes of an unfinished frame, so reception can neither complete
    // nor wait for more.
    pty.closeMaster();
    unsigned char in[8] = {};
    // A value reception could not return, so the bound below fails if the count is left unwritten.
    unsigned count = 99;
    // The limit of a minute makes sure that the result comes from the lost device and not from the
    // clock.
    EXPECT_EQ(com.ReceptionTrameReperee(in, sizeof in, &count, 60000), ERRCOM_RECEPTION);
    // Whether the bytes already queued survive the hang-up is left open: 0, 1 or 2 are accepted.
    EXPECT_LE(count, 2u);
    unsigned expected = 4;
    unsigned char out[1] = {0x05};
    const e_ErrCom exchange = com.EmissionReception(out, 1, in, sizeof in, &expected, 60000);
    // The loss may be noticed while writing or while reading, so both codes are accepted.
    EXPECT_TRUE(exchange == ERRCOM_EMISSION || exchange == ERRCOM_RECEPTION) << exchange;
    EXPECT_EQ(expected, 0u);
}

TEST_F(ComFrames, LongestTimeOutStillWaitsForTheAnswer)
{
    std::thread device(
        [this]
        {
            pty.read(2);
            // The delay lets the port begin waiting before the answer arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pty.write({5, 6, 7});
        });
    unsigned char out[2] = {9, 9};
    unsigned char in[8] = {};
    unsigned expected = 3;
    // Adding the largest time-out to the current time would wrap into the past and expire at once;
    // the call must still wait for the three bytes.
    EXPECT_EQ(
        com.EmissionReception(out, 2, in, sizeof in, &expected, std::numeric_limits<unsigned long>::max()),
        ERRCOM_AUCUNE);
    device.join();
    EXPECT_EQ(expected, 3u);
    EXPECT_EQ(std::vector<unsigned char>(in, in + 3), (std::vector<unsigned char>{5, 6, 7}));
}

} // namespace
