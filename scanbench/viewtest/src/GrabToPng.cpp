/*
 * Saves a picture of a widget under a name built from the running test, creating the folder if
 * needed; failures come back as an empty path.
 */
#include "viewtest/GrabToPng.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace viewtest
{
namespace
{

// Parameterised tests have slashes in their names, which would otherwise act as folders:
// Sizes/Grab and Draws/0 give Sizes_Grab_Draws_0.
std::string test_file_stem()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "outside_test";
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

} // namespace

std::filesystem::path grab_folder()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TQ_VIEW_GRAB_DIR"); dir && *dir)
        return dir;
    return std::filesystem::current_path() / "view-grabs";
}

std::filesystem::path grab_to_png(QWidget& widget, std::string_view label)
{
    const std::filesystem::path folder = grab_folder();
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, error);
    if (error)
        return {};
    std::string stem = test_file_stem();
    if (!label.empty())
    {
        stem += '_';
        stem += label;
    }
    const std::filesystem::path file = folder / (stem + ".png");
    if (!widget.grab().save(QString::fromStdString(file.string()), "PNG"))
        return {};
    return file;
}

} // namespace viewtest
