#pragma once
// The films shipped in data/sim, read as the tests read them.

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace simtest
{

// A shipped film by name; a film that does not load fails the calling test with the loader's message.
inline scannersim::FilmProfile LoadShippedFilm(const std::string& name)
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    scannersim::FilmProfile film;
    std::string error;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        std::filesystem::path(source ? source : ".") / "data" / "sim" / (name + ".film"), film, error))
        << error;
    return film;
}

} // namespace simtest
