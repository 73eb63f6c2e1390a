/*
 * Checks the process lookup against real renderer processes. One test starts the engine, finds its
 * renderer under several spellings of the name and kills it; the other puts an unrelated renderer
 * beside it and checks that the lookup and the kill leave that one alone. Both start the engine
 * through a small holder that loads the library and shuts the engine down on destruction.
 */
#include "ControlePartenaires.h"

#include "merixorb/MerixOrb.h"
#include "pixelops/GestionProcess.h"

#include "platform/dynamic_library.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{

// A renderer started by the shell in the background: once the shell has gone, it
// no longer descends from this process.
class RendererOrphelin
{
  public:
    RendererOrphelin()
    {
        const auto programme = platform::program_folder() / "Renderer";
        // The quotes protect spaces in the path. The output is redirected so that the background
        // process does not keep the pipe open, and "echo $!" leaves its pid as the one thing to
        // read.
        std::string commande = "'";
        commande += programme.string();
        commande += "' >/dev/null 2>&1 & echo $!";
        FILE* shell = ::popen(commande.c_str(), "r");
        if (!shell)
            return;
        long pid = 0;
        if (std::fscanf(shell, "%ld", &pid) == 1)
            m_Pid = static_cast<pid_t>(pid);
        ::pclose(shell);
        // Its image is the renderer's only once exec has happened.
        std::error_code erreur;
        // Up to 2000 tries of about 1 ms, so some two seconds; without a pid the loop is not
        // entered.
        for (int essai = 0; m_Pid && essai < 2000; ++essai)
        {
            if (std::filesystem::read_symlink("/proc/" + std::to_string(m_Pid) + "/exe", erreur) == programme)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~RendererOrphelin()
    {
        if (m_Pid)
            ::kill(m_Pid, SIGKILL);
    }
    pid_t pid() const { return m_Pid; }

  private:
    pid_t m_Pid = 0;
};

struct Moteur
{
    platform::DynamicLibrary library;
    decltype(&MO_Init) init = nullptr;
    decltype(&MO_UnInit) uninit = nullptr;

    Moteur()
    {
        library.loadFrom(platform::library_folder(), "MerixOrb.dll");
        init = library.function<decltype(&MO_Init)>("MO_Init");
        uninit = library.function<decltype(&MO_UnInit)>("MO_UnInit");
    }
    // Runs before the library member is destroyed, so uninit is still called through a live
    // library object.
    ~Moteur()
    {
        if (uninit)
            uninit();
    }
};

TEST(GestionProcess, FindsAndEndsTheEnginesRendererByItsWindowsName)
{
    // Declared before the engine so that it outlives the engine's shutdown.
    partners_test::Controle controle;
    Moteur moteur;
    ASSERT_NE(moteur.init, nullptr);
    ASSERT_EQ(moteur.init(24, 1, 0, 24, 1, 0), MO_OK);

    CGestionProcess processus;
    ASSERT_TRUE(processus.ListerProcesses());
    const unsigned long id = processus.Donne_IDProcess("Renderer.exe");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(processus.Donne_IDProcess("RENDERER.EXE"), id);
    EXPECT_EQ(processus.Donne_IDProcess("Renderer"), id);
    // The whole name must match: "render" is a mere prefix of "renderer".
    EXPECT_EQ(processus.Donne_IDProcess("Render.exe"), 0u);
    EXPECT_EQ(processus.Donne_IDProcess(""), 0u);
    // The parent stands above this process, so the snapshot does not hold it.
    EXPECT_FALSE(processus.TuerProcess(static_cast<unsigned long>(::getppid()))) << "not a descendant";
    EXPECT_FALSE(processus.TuerProcess(0));

    EXPECT_TRUE(processus.TuerProcess(id));
    // A fresh snapshot is needed, as the old one has already dropped the entry. The killed child
    // may still be a zombie here, which the listing leaves out.
    CGestionProcess apres;
    ASSERT_TRUE(apres.ListerProcesses());
    EXPECT_EQ(apres.Donne_IDProcess("Renderer.exe"), 0u);
}

TEST(GestionProcess, IgnoresARendererThatDoesNotDescendFromTheCaller)
{
    partners_test::Controle controle;
    // Started first and from the same program file, so only descent can tell the two renderers
    // apart.
    RendererOrphelin orphelin;
    ASSERT_NE(orphelin.pid(), 0);
    Moteur moteur;
    ASSERT_NE(moteur.init, nullptr);
    ASSERT_EQ(moteur.init(24, 1, 0, 24, 1, 0), MO_OK);

    CGestionProcess processus;
    ASSERT_TRUE(processus.ListerProcesses());
    const unsigned long id = processus.Donne_IDProcess("Renderer.exe");
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, static_cast<unsigned long>(orphelin.pid())) << "only the engine's own renderer";
    EXPECT_FALSE(processus.TuerProcess(static_cast<unsigned long>(orphelin.pid())));
    // Signal 0 sends nothing and just checks that the process exists.
    EXPECT_EQ(::kill(orphelin.pid(), 0), 0) << "the other renderer still runs";
}

} // namespace
