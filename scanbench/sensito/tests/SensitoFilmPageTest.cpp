/*
 * Checks which typed words start the reference measure of the page, given the digest stored in
 * SensitoFilm.cst. The fixture writes that file into a temporary folder and swaps the message box
 * service for one in memory. Each attempt is then judged from two sides: the machine's
 * ReferenceInit trace line, which marks an accepted word, and the recorded boxes, which hold the
 * refusal. The page gets null pointers besides its root folder, so no scanner or dialog takes
 * part.
 */
#include "sensito/SensitoFilmPage.h"

#include "shell/Md5.h"
#include "testsupport/TempFolder.h"

#include "TracerTestSupport.h"
#include "platform/memory_message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Digest(const std::string& text)
{
    return CMd5().DigestBuffer(text.data(), text.size());
}

class SensitoFilmPassword : public ::testing::Test
{
  protected:
    void Constants(const std::string& text) { root.write("Constantes/Sensito/SensitoFilm.cst", text); }

    SensitoFilmPassword() { previous = platform::install_message_box(&boxes); }
    // The destructor body runs before the members are destroyed, so the earlier service is back in
    // place while boxes still exists.
    ~SensitoFilmPassword() override { platform::install_message_box(previous); }

    // True when the typed word started the reference measure. Without a
    // screen its dialog cannot open and the machine falls back to idle, a
    // road a wrong password never takes.
    bool Opens(std::string typed, CurrentTestTracer& tracer)
    {
        CSensitoFilmPage page(root.path().string(), nullptr, nullptr, nullptr);
        page.OnSetActive();
        page.OnMesureReference(typed);
        // OnMesureReference takes the word by reference and empties it, accepted or not; Opens
        // works on its own copy.
        EXPECT_TRUE(typed.empty());
        return Opened(tracer);
    }
    static bool Opened(CurrentTestTracer& tracer)
    {
        bool opened = false;
        for (const std::string& line : tracer.Lines())
            opened = opened || line.find("CSensitoFilmMachine: ReferenceInit...") != std::string::npos;
        return opened;
    }

    testsupport::TempFolder root{"sensito"};
    platform::MemoryMessageBox boxes;
    platform::MessageBoxService* previous = nullptr;
};

TEST_F(SensitoFilmPassword, OnlyTheStoredDigestOpensTheReferenceMeasure)
{
    // The wrong word differs from the right one only in case. The last row stores the plain word,
    // which must not match since a digest is expected.
    const struct
    {
        const char* name;
        const char* constants;
        bool write;
        const char* typed;
        bool opens;
    } cases[] = {
        {"right word", "[GENERAL]\nPASSWD=%s\n", true, "kodiak", true},
        {"wrong word", "[GENERAL]\nPASSWD=%s\n", true, "Kodiak", false},
        {"empty key, the old built-in word", "[GENERAL]\nPASSWD=\n", true, "DorVa", false},
        {"empty key, empty word", "[GENERAL]\nPASSWD=\n", true, "", false},
        {"missing key", "[GENERAL]\nOTHER=1\n", true, "", false},
        {"missing file", "", false, "", false},
        {"the word itself stored", "[GENERAL]\nPASSWD=kodiak\n", true, "kodiak", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string constants = c.constants;
        const auto at = constants.find("%s");
        if (at != std::string::npos)
            constants.replace(at, 2, Digest("kodiak"));
        // Without this the missing file row would still read the file of the row before; removing
        // an absent file is no error.
        std::filesystem::remove(root.path() / "Constantes/Sensito/SensitoFilm.cst");
        if (c.write)
            Constants(constants);
        CurrentTestTracer tracer;
        boxes.clear();
        EXPECT_EQ(Opens(c.typed, tracer), c.opens);
        const auto shown = boxes.shown();
        if (c.opens)
            EXPECT_TRUE(shown.empty());
        else
        {
            // Stops the test before shown[0] is read from an empty list.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "DorVa password is wrong");
        }
        // The typed text is never traced.
        if (*c.typed)
        {
            // An empty word would be found at position 0 of every line, hence the guard.
            for (const std::string& line : tracer.Lines())
                EXPECT_EQ(line.find(c.typed), std::string::npos) << line;
        }
    }
}

// The key operator provisions the digest while the program runs: the page open since before takes it.
TEST_F(SensitoFilmPassword, ADigestProvisionedWhileThePageLivesOpensTheReferenceMeasure)
{
    Constants("[GENERAL]\nPASSWD=\n");
    CSensitoFilmPage page(root.path().string(), nullptr, nullptr, nullptr);
    page.OnSetActive();
    std::string typed = "kodiak";
    page.OnMesureReference(typed);
    ASSERT_EQ(boxes.shown().size(), 1u);

    // The same page is used without a second OnSetActive, so the digest has to be read at the
    // attempt itself.
    Constants("[GENERAL]\nPASSWD=" + Digest("kodiak") + "\n");
    CurrentTestTracer tracer;
    boxes.clear();
    // The refused attempt emptied the string, so it is filled again.
    typed = "kodiak";
    page.OnMesureReference(typed);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(Opened(tracer));
}

} // namespace
