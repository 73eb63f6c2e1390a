/*
 * Tests two small dialogs by themselves, with no scanner. The model dialog gets its models and
 * option names from named lists and its option values through a reader function, which the fixture
 * backs with a map that tests can change before building the dialog. The offset dialog writes into
 * an integer owned by the caller when its edit loses the focus, so those tests show the dialog,
 * make it active and then move the focus.
 */
#include "pages/SetModel.h"
#include "pages/VoffsetExpectedPosition.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "shell/ListesNommees.h"

#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Two models, the second without options, and the option texts of the first.
class SetModelTest : public ::testing::Test
{
  protected:
    // A model's options sit in a list named "MODEL_" plus the model's name, and the same name is
    // the section under which the reader looks up their values.
    SetModelTest()
    {
        lists.AjouteListe("MODELS");
        lists.AjouteItem("MODELS", "TQ4400", 0);
        lists.AjouteItem("MODELS", "TQ4400_Pro", 1);
        lists.AjouteListe("MODEL_TQ4400");
        lists.AjouteItem("MODEL_TQ4400", "MAXMEMSIZE", -1);
        lists.AjouteItem("MODEL_TQ4400", "GEARTYPE", -1);
        lists.AjouteListe("MODEL_TQ4400_Pro");
        constants[{"MODEL_TQ4400", "MAXMEMSIZE"}] = "128MB";
        constants[{"MODEL_TQ4400", "GEARTYPE"}] = "FWD";
    }

    LecteurConstante Reader()
    {
        // Captures the fixture and searches the map at each call, so the fixture must outlive the
        // dialog and a later change to the map is seen. A missing key clears the text and returns
        // false.
        return [this](const std::string& section, const std::string& key, std::string& text)
        {
            const auto found = constants.find({section, key});
            text = found == constants.end() ? "" : found->second;
            return found != constants.end();
        };
    }

    static std::vector<std::string> Lines(const QWidget& dialog)
    {
        std::vector<std::string> lines;
        // The cast is unchecked: the control with this id must exist and be a list.
        const auto* list = static_cast<QListWidget*>(FindControl(dialog, CSetModel::IDC_PROPRIETES));
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }

    CListesNommees lists;
    std::map<std::pair<std::string, std::string>, std::string> constants;
};

TEST_F(SetModelTest, SelectsTheModelIgnoringCaseAndListsItsOptions)
{
    CSetModel dialog("tq4400", &lists, Reader());
    EXPECT_EQ(dialog.Donne_Modele(), "TQ4400") << "the model text becomes the list's";
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"MAXMEMSIZE=128MB", "GEARTYPE=FWD"}));
    dialog.show();
    EXPECT_FALSE(viewtest::grab_to_png(dialog).empty());
}

TEST_F(SetModelTest, AnUnknownModelSelectsTheFirst)
{
    // A space for the underscore, an empty text and a mere prefix: names match whole or not at
    // all, and the first model is the fallback.
    for (const char* text : {"TQ4400 Pro", "", "TQ"})
    {
        CSetModel dialog(text, &lists, Reader());
        EXPECT_EQ(dialog.Donne_Modele(), "TQ4400") << '"' << text << '"';
    }
}

TEST_F(SetModelTest, AModelWithoutOptionsShowsNoneAndTheChoiceIsKept)
{
    CSetModel dialog("TQ4400", &lists, Reader());
    auto* combo = static_cast<QComboBox*>(FindControl(dialog, CSetModel::IDC_MODELE));
    combo->setCurrentIndex(1);
    EXPECT_EQ(dialog.Donne_Modele(), "TQ4400_Pro");
    EXPECT_TRUE(Lines(dialog).empty());
    combo->setCurrentIndex(0);
    // Going to the model without options and back must give two lines; appending on each change
    // would leave more.
    EXPECT_EQ(Lines(dialog).size(), 2u) << "the old lines are replaced, not added to";
}

TEST_F(SetModelTest, AnOptionMissingFromTheConstantsShowsAnEmptyValue)
{
    // The option stays in the model's list and only its value goes, so its line is still shown.
    constants.erase({"MODEL_TQ4400", "GEARTYPE"});
    CSetModel dialog("TQ4400", &lists, Reader());
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"MAXMEMSIZE=128MB", "GEARTYPE="}));
}

// The dialog with a second control to take the focus, as the OK button would.
class VoffsetTest : public ::testing::Test
{
  protected:
    void Show(CVoffsetExpectedPosition& dialog)
    {
        dialog.show();
        // Qt gives keyboard focus inside the active window alone; without this the edit would get
        // no focus, and so could not lose it.
        QApplication::setActiveWindow(&dialog);
        Edit(dialog)->setFocus();
    }
    static CFilterEdit* Edit(const QWidget& dialog)
    {
        return static_cast<CFilterEdit*>(FindControl(dialog, CVoffsetExpectedPosition::IDC_VALEUR));
    }
};

TEST_F(VoffsetTest, ShowsTheTextsAndTheCallersValue)
{
    int value = 57;
    // Empty prompt and legend texts select the dialog's defaults.
    CVoffsetExpectedPosition dialog("V offset expected position", "", "", &value);
    EXPECT_EQ(dialog.windowTitle(), "V offset expected position");
    EXPECT_EQ(static_cast<QLabel*>(FindControl(dialog, CVoffsetExpectedPosition::IDC_INVITE))->text(),
              CVoffsetExpectedPosition::INVITE_DEFAUT);
    EXPECT_EQ(static_cast<QGroupBox*>(FindControl(dialog, CVoffsetExpectedPosition::IDC_GROUPE))->title(),
              CVoffsetExpectedPosition::LEGENDE_DEFAUT);
    EXPECT_EQ(Edit(dialog)->GetText(), "57");
    Show(dialog);
    EXPECT_FALSE(viewtest::grab_to_png(dialog).empty());
}

TEST_F(VoffsetTest, WritesTheValueWhenTheEditLosesTheFocus)
{
    int value = 0;
    CVoffsetExpectedPosition dialog("Cross", "Where is the cross?", "Cross", &value);
    // Somewhere for the focus to go. It is created before the dialog is shown, so it becomes
    // visible with it, and being declared later it is destroyed before its parent.
    QLineEdit other(&dialog);
    Show(dialog);
    CFilterEdit* edit = Edit(dialog);
    // Selects the text already there, so that typing replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, "123");
    EXPECT_EQ(value, 0) << "nothing is written while the edit has the focus";
    other.setFocus();
    EXPECT_EQ(value, 123);
    dialog.reject();
    EXPECT_EQ(value, 123) << "Cancel keeps what the focus loss wrote";
}

TEST_F(VoffsetTest, TakesAtMostFourDigits)
{
    int value = 0;
    CVoffsetExpectedPosition dialog("Cross", "", "", &value);
    Show(dialog);
    CFilterEdit* edit = Edit(dialog);
    edit->selectAll();
    // The minus sign is refused, 9876 fills the four places, and the 5 finds no room.
    QTest::keyClicks(edit, "-98765");
    EXPECT_EQ(edit->text().size(), 4);
    EXPECT_EQ(value, 9876) << "a full edit moves the focus on, which writes the value";
}

} // namespace
