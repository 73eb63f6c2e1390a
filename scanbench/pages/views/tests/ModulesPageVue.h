#pragma once

#include "pages/ProgPeripheriquePageVue.h"

#include "ScanBenchRoot.h"

#include <hexwriter/HexWriter.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// The Modules page on a simulated scanner of the root, with the light source's default firmware file in the
// root's HEX folder, shown once (its reset question answered yes).
inline std::unique_ptr<CProgPeripheriquePageVue> ShowModulesPage(ScanBenchRoot& r, CScannerTq4400* scanner)
{
    std::filesystem::create_directories(r.File("HEX"));
    EXPECT_TRUE(hexwriter::write_file(r.File("HEX/ATMEG8_source_v40.hex"),
                                      {{0, hexwriter::module_image(400, 1, 42)}}));
    auto view = std::make_unique<CProgPeripheriquePageVue>(
        scanner, r.File("Tq4400/Constantes/tq4400data.cst"), r.File("Tq4400"), r.File(""));
    view->resize(900, 760);
    EXPECT_TRUE(view->Create());
    r.box.queueAnswer(IDYES);
    EXPECT_TRUE(view->OnSetActive());
    return view;
}
