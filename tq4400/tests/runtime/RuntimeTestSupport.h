/*
 * Gives tests a private data folder and small helpers to read back the text written there. The
 * folder lives as long as its object, which also holds the environment variable, so the variable
 * must not be changed elsewhere meanwhile.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A data root of its own for one test: TQ4400_ROOT points at a fresh temp
// folder, removed with everything in it at the end.
class TempRoot
{
  public:
    TempRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq_runtime_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_Path = pattern;
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // flag tells an empty variable from an unset one.
        if (const char* old = std::getenv("TQ4400_ROOT"))
            m_Previous = old, m_HadPrevious = true;
        ::setenv("TQ4400_ROOT", m_Path.c_str(), 1);
    }
    ~TempRoot()
    {
        if (m_HadPrevious)
            ::setenv("TQ4400_ROOT", m_Previous.c_str(), 1);
        else
            ::unsetenv("TQ4400_ROOT");
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_Path, error);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

  private:
    std::filesystem::path m_Path;
    std::string m_Previous;
    bool m_HadPrevious = false;
};

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
