/*
 * Drives the interface settings dialog through its real controls and checks that three views of
 * the settings agree: what the controls show, the semicolon-separated parameter string, and the
 * values in the application's store. The fixture points the port variables at pseudo-terminals,
 * fills the store and builds the dialog; the tests then edit, click and compare. The variables and
 * stored values must be in place before the dialog is built or refreshed, because it takes them up
 * then. A dialog must be destroyed and gone from the list of top-level windows before another is
 * built. Further tests hold the dialog against the command line's reading of the same settings
 * file, and ask GTK itself about focus and mnemonics.
 */
#include "cli/LinkSettings.h"
#include "config/TimeoutRule.h"
#include "dialogs/InterfaceDlg.h"
#include "link/ctb/SerialPort.h"
#include "tests/gui/support/GuiTest.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/clipbrd.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>

namespace
{
// COM1 and COM3 are pseudo-terminals; every other port points at nothing.
class TwoPorts
{
public:
    // Sets all sixteen variables, so the list of ports does not depend on the environment the test
    // was started in. The pseudo-terminals are members and so already exist when this body asks
    // for their paths.
    TwoPorts()
    {
        for (int n = 1; n <= 16; ++n)
        {
            const std::string name = ComVariable(n);
            const std::string path = n == 1   ? com1.SlavePath()
                                     : n == 3 ? com3.SlavePath()
                                              : "/nonexistent/mirolan-com" + std::to_string(n);
            setenv(name.c_str(), path.c_str(), 1);
        }
    }
    // Unsets the variables rather than restoring earlier values. This also clears those a test has
    // set itself for other ports in the range, such as COM2 or COM5.
    ~TwoPorts()
    {
        for (int n = 1; n <= 16; ++n)
            unsetenv(ComVariable(n).c_str());
    }
    const std::string& Com1() const { return com1.SlavePath(); }
    const std::string& Com3() const { return com3.SlavePath(); }

private:
    PtyPair com1, com3;
};

// The keys that Stored() takes its snapshot of. A setting left out here would go unnoticed in the
// comparisons that expect Cancel or a refused Apply to store nothing.
const char* const kKeys[] = {"/Settings/Port",     "/Settings/Baudrate",     "/Settings/Databits",
                             "/Settings/Parity",   "/Settings/Stopbit",      "/Settings/RTS_CTS",
                             "/Settings/Xon_Xoff", "/Settings/OrderTimeout", "/Settings/WriteTimeout",
                             "/Settings/ReadTimeout"};

class InterfaceDlgTest : public GuiFixture
{
protected:
    // Destroy() on a top-level window only schedules its deletion, so the events must run until
    // the window list is empty before the base fixture is torn down. A test that has already
    // destroyed its dialog sets the pointer to null, and this step is then skipped.
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        GuiFixture::TearDown();
    }
    // Built as start-up builds it, after the store holds the given values.
    void Build(const std::map<std::string, std::string>& stored = {})
    {
        // Keys that are not passed keep what the store already holds, so a test that builds
        // several dialogs must reset the store itself where that matters.
        for (const auto& [key, value] : stored)
            wxGetApp().SetParam(key, wxString::FromUTF8(value));
        // Overwrites the pointer without destroying an earlier dialog; the caller does that first.
        // The title passed here does not show: the dialog is expected to call itself "Interface
        // settings".
        dialog = new InterfaceDlg(nullptr, 1, "not this title", wxPoint(3, 3), wxSize(10, 10),
                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX |
                                      wxSTAY_ON_TOP);
    }
    template <class T>
    T* Control(int id)
    {
        // The cast gives null both for an id that is not there and for a control of another type.
        // Either is recorded as a failure with the id, but does not stop the test.
        T* control = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(nullptr, control) << id;
        return control;
    }
    wxChoice* Choice(int id) { return Control<wxChoice>(id); }
    wxCheckBox* Box(int id) { return Control<wxCheckBox>(id); }
    wxTextCtrl* Field(int id) { return Control<wxTextCtrl>(id); }
    // Shown and settled: the toolkit may finish a showing only once its events are handled.
    void Show()
    {
        dialog->Show();
        ProcessEvents();
    }
    // Handles the button's event synchronously, so a message box that Apply opens runs inside this
    // call. That is why tests wrap Click itself in wxTEST_DIALOG. Whatever the click has queued is
    // handled before returning.
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(click);
        ProcessEvents();
    }
    // Reads from the application's store, not from the controls, so edits that were not applied do
    // not appear.
    std::map<std::string, std::string> Stored()
    {
        std::map<std::string, std::string> values;
        for (const char* key : kKeys)
            values[key] = wxGetApp().GetParam(key).utf8_string();
        return values;
    }
    std::vector<wxString> PortEntries()
    {
        wxChoice* choice = Choice(InterfaceDlg::ID_WXPORTCHOICE);
        std::vector<wxString> texts;
        for (unsigned n = 0; n < choice->GetCount(); ++n)
            texts.push_back(choice->GetString(n));
        return texts;
    }
    // Field n (1 to 11) of the interface parameter string.
    wxString ParamField(int n)
    {
        // Cuts off n - 1 leading fields and keeps what stands before the next semicolon. For n =
        // 3, "COM;com1;9600;8;..." loses "COM" and "com1" and gives "9600". Field 11 has no
        // semicolon after it, and BeforeFirst then returns all that is left.
        wxString text = dialog->PobierzParametryInterfejsu("COM");
        for (int i = 1; i < n; ++i)
            text = text.AfterFirst(';');
        return text.BeforeFirst(';');
    }
    // Selections, boxes and fields as the user would edit them.
    void Edit()
    {
        Choice(InterfaceDlg::ID_WXPORTCHOICE)->SetStringSelection("COM3");
        // The blanks belong to the entry's text, and a selection by string needs the whole of it.
        // Without them nothing would be selected.
        Choice(InterfaceDlg::ID_WXCHOICE2)->SetStringSelection("      150");
        Choice(InterfaceDlg::ID_WXCHOICE3)->SetStringSelection("6");
        Choice(InterfaceDlg::ID_WXCHOICE4)->SetStringSelection("Odd");
        Choice(InterfaceDlg::ID_WXCHOICE5)->SetStringSelection("2");
        Box(InterfaceDlg::ID_WXCHECKBOX1)->SetValue(true);
        Box(InterfaceDlg::ID_WXCHECKBOX2)->SetValue(true);
        // ChangeValue replaces the text without sending a text event, unlike typing.
        Field(InterfaceDlg::ID_WXEDITORDERTOUT)->ChangeValue("11");
        Field(InterfaceDlg::ID_WXEDITWRITETOUT)->ChangeValue("22");
        Field(InterfaceDlg::ID_WXEDITREADTOUT)->ChangeValue("33");
    }

    // Constructed with the fixture, so the variables are set before any Build and stay set until
    // after TearDown.
    TwoPorts ports;
    // Owned by wxWidgets once built and freed through Destroy(). Set it to null after destroying
    // it in a test, or TearDown will use it again.
    InterfaceDlg* dialog = nullptr;
};

const char kEdited[] = "COM;com3;150;6;1;2;1;1;11;22;33";
} // namespace

TEST_F(InterfaceDlgTest, HasItsControlsInTheirPlacesAndOrder)
{
    Build();
    EXPECT_EQ("Interface settings", dialog->GetTitle());
    EXPECT_EQ("dialog", dialog->GetName());
    EXPECT_EQ(1, dialog->GetId());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    const struct
    {
        int id;
        const char* name;
        const char* text; // label, or field text
        wxPoint pos;
    } controls[] = {
        {1047, "WxStaticText11", "ms", {185, 289}},
        {1046, "WxEditReadTout", "2000", {105, 286}},
        {1045, "WxStaticText10", "Read delay:", {20, 286}},
        {1041, "WxStaticText9", "ms", {185, 264}},
        {1040, "WxEditWriteTout", "15000", {105, 263}},
        {1039, "WxStaticText8", "Write delay:", {19, 266}},
        {1038, "WxStaticText7", "ms", {185, 243}},
        {1037, "WxEditOrderTout", "1000", {105, 240}},
        {1036, "WxStaticText6", "Order delay:", {17, 244}},
        {1020, "WxButton2", "Cancel", {121, 319}},
        {1019, "WxCheckBox2", "Xon/Xoff", {18, 217}},
        {1018, "WxCheckBox1", "RTS/CTS", {17, 190}},
        {1015, "WxStaticText5", "Stop bit:", {15, 165}},
        {1014, "WxChoice5", "", {74, 160}},
        {1011, "WxStaticText4", "Parity:", {15, 131}},
        {1010, "WxChoice4", "", {74, 130}},
        {1008, "WxStaticText3", "Bits:", {15, 99}},
        {1007, "WxChoice3", "", {74, 97}},
        {1005, "WxStaticText2", "Baud rate:", {15, 66}},
        {1004, "WxChoice2", "", {74, 64}},
        {1003, "WxStaticText1", "Port:", {15, 34}},
        {1001, "WxButton1", "Apply", {22, 319}},
        {1002, "choice", "", {74, 32}},
    };
    // Together with finding every id below, the equal count shows that the dialog has no control
    // beyond those in the table.
    ASSERT_EQ(std::size(controls), dialog->GetChildren().size());
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.name);
        wxWindow* child = dialog->FindWindow(c.id);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(c.name, child->GetName());
        // At its drawn place, or further right and down where the font needs more room.
        EXPECT_GE(child->GetPosition().x, c.pos.x);
        // Vertically a control may sit up to six pixels above its drawn place: one drawn at 289
        // passes from 283 on.
        EXPECT_GE(child->GetPosition().y, c.pos.y - 6);
        // Fields are compared by their value and other controls by their label without the
        // mnemonic mark. Choices have no label to compare; their entries are checked further down.
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
        {
            EXPECT_EQ(c.text, field->GetValue());
        }
        else if (!dynamic_cast<wxChoice*>(child))
        {
            EXPECT_EQ(c.text, wxControl::RemoveMnemonics(child->GetLabel()));
        }
    }
    const auto entries = [](wxChoice* choice) {
        std::vector<wxString> texts;
        for (unsigned n = 0; n < choice->GetCount(); ++n)
            texts.push_back(choice->GetString(n));
        return texts;
    };
    // Each digit fewer than six is made up with two leading blanks: "  57600" has two, "    9600"
    // four, "      600" six. The blanks are part of the entry and of the stored value.
    EXPECT_EQ((std::vector<wxString>{"921600", "460800", "345600", "230400", "115200", "  57600",
                                     "  38400", "  19200", "    9600", "    4800", "    2400",
                                     "    1200", "      600", "      300", "      150"}),
              entries(Choice(1004)));
    EXPECT_EQ((std::vector<wxString>{"8", "7", "6", "5"}), entries(Choice(1007)));
    EXPECT_EQ((std::vector<wxString>{"None", "Even", "Odd"}), entries(Choice(1010)));
    EXPECT_EQ((std::vector<wxString>{"1", "2"}), entries(Choice(1014)));
    // Of the sixteen ports only the two with a pseudo-terminal behind them are listed.
    EXPECT_EQ((std::vector<wxString>{"COM1", "COM3"}), entries(Choice(1002)));
    const std::pair<int, const char*> tips[] = {{1046, "Max delay of reading data"},
                                                {1040, "Max delay of write confirmation"},
                                                {1037, "Max delay of order confirmation"}};
    for (const auto& [id, tip] : tips)
    {
        // Checked first, because a control without a tip returns null and the next line reads
        // through the pointer.
        ASSERT_NE(nullptr, dialog->FindWindow(id)->GetToolTip()) << id;
        EXPECT_EQ(tip, dialog->FindWindow(id)->GetToolTip()->GetTip()) << id;
    }
}

TEST_F(InterfaceDlgTest, AFreshStoreGivesTheDefaultString)
{
    Build();
    // The fields in order: interface, port, baud rate, data bits, parity, stop bits, RTS/CTS,
    // Xon/Xoff, then the order, write and read time-outs in milliseconds.
    EXPECT_EQ("COM;com1;9600;8;0;1;0;0;1000;15000;2000", dialog->PobierzParametryInterfejsu("COM"));
    EXPECT_EQ("COM1", dialog->GetSelectedPortName());
    // The interface name must match "COM" exactly; another case, an empty name or a trailing
    // semicolon yields an empty string.
    EXPECT_EQ("", dialog->PobierzParametryInterfejsu("com"));
    EXPECT_EQ("", dialog->PobierzParametryInterfejsu(""));
    EXPECT_EQ("", dialog->PobierzParametryInterfejsu("COM;"));
}

TEST_F(InterfaceDlgTest, StoredValuesMatchEntriesIgnoringCaseButNotBlanks)
{
    // Values that match no entry leave the initial selections: COM1, "    4800", "8", "None", "1".
    const struct
    {
        const char* key;
        const char* stored;
        const char* selected;
        // The position in the parameter string, counted from 1. It also picks the control to look
        // at from the ids below.
        int field;
        // The string's form differs from the entry's: the port is in lower case, the baud rate
        // loses its blanks, and parity is a number, None 0, Odd 1 and Even 2. That is not the
        // order of the list, so the number is not the selected index.
        const char* inString;
    } cases[] = {
        {"/Settings/Port", "com3", "COM3", 2, "com3"},
        {"/Settings/Port", "COM2", "COM1", 2, "com1"},
        {"/Settings/Port", " COM3", "COM1", 2, "com1"},
        {"/Settings/Baudrate", "  57600", "  57600", 3, "57600"},
        {"/Settings/Baudrate", "57600", "    4800", 3, "4800"},
        {"/Settings/Baudrate", "   57600", "    4800", 3, "4800"},
        {"/Settings/Baudrate", "", "    4800", 3, "4800"},
        {"/Settings/Databits", "5", "5", 4, "5"},
        {"/Settings/Databits", "9", "8", 4, "8"},
        {"/Settings/Parity", "none", "None", 5, "0"},
        {"/Settings/Parity", "EVEN", "Even", 5, "2"},
        {"/Settings/Parity", "Odd", "Odd", 5, "1"},
        {"/Settings/Parity", "Odd ", "None", 5, "0"},
        {"/Settings/Stopbit", "2", "2", 6, "2"},
        {"/Settings/Stopbit", "two", "1", 6, "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.stored + "\"");
        // Puts every key back to its default, so that a value stored for one row cannot influence
        // the next.
        for (const CProgramConfig::Key& key : CProgramConfig::kKeys)
            wxGetApp().SetParam(key.path, key.defaultValue);
        Build({{c.key, c.stored}});
        // Indexed by field number. The first two slots are fillers, as there is no field 0 and
        // field 1 is the interface name, which has no control here.
        const int ids[] = {0, 0, InterfaceDlg::ID_WXPORTCHOICE, InterfaceDlg::ID_WXCHOICE2,
                           InterfaceDlg::ID_WXCHOICE3, InterfaceDlg::ID_WXCHOICE4,
                           InterfaceDlg::ID_WXCHOICE5};
        EXPECT_EQ(c.selected, Choice(ids[c.field])->GetStringSelection());
        EXPECT_EQ(c.inString, ParamField(c.field));
        dialog->Destroy();
        dialog = nullptr;
        WaitUntil([] { return wxTopLevelWindows.empty(); });
    }
}

TEST_F(InterfaceDlgTest, FlagsAreOnOnlyForExactlyOneAndFieldsTakeTheStoredText)
{
    // Only the text "1" switches a flag on, so "true" leaves RTS/CTS off. The time-out fields show
    // the stored text unchanged, even where it is not a number.
    Build({{"/Settings/RTS_CTS", "true"},
           {"/Settings/Xon_Xoff", "1"},
           {"/Settings/OrderTimeout", "12abc"},
           {"/Settings/WriteTimeout", " -5"},
           {"/Settings/ReadTimeout", ""}});
    EXPECT_FALSE(Box(InterfaceDlg::ID_WXCHECKBOX1)->GetValue());
    EXPECT_TRUE(Box(InterfaceDlg::ID_WXCHECKBOX2)->GetValue());
    EXPECT_EQ("12abc", Field(InterfaceDlg::ID_WXEDITORDERTOUT)->GetValue());
    EXPECT_EQ(" -5", Field(InterfaceDlg::ID_WXEDITWRITETOUT)->GetValue());
    EXPECT_EQ("", Field(InterfaceDlg::ID_WXEDITREADTOUT)->GetValue());
    // The leading number counts: "12abc" reads as 12, " -5" as -5 and an empty field as 0.
    EXPECT_EQ(12, dialog->GetOrderTimeout());
    EXPECT_EQ(-5, dialog->GetWriteTimeout());
    EXPECT_EQ(0, dialog->GetReadTimeout());
    // The getter gives -5 for the write time-out, but the string holds 0: negative values are
    // raised to 0 when it is written.
    EXPECT_EQ("COM;com1;9600;8;0;1;0;1;12;0;0", dialog->PobierzParametryInterfejsu("COM"));
    // A stored time-out out of range is refused when it is applied; what it reads as counts.
    Show();
    // Both the write delay (-5) and the read delay (0) are out of range, yet one message is
    // expected, for the write delay. The order delay passes, since "12abc" counts as 12.
    wxTEST_DIALOG(Click(InterfaceDlg::ID_WXBUTTON1),
                  ExpectMessage("The write delay must be a whole number of milliseconds from 1 "
                                "to 3600000.",
                                "Interface settings"));
    // The old text is still there, which shows that the refused Apply did not store even the
    // flags. The accepted one below rewrites it as "0".
    EXPECT_EQ("true", wxGetApp().GetParam("/Settings/RTS_CTS"));
    Field(InterfaceDlg::ID_WXEDITWRITETOUT)->ChangeValue("40");
    Field(InterfaceDlg::ID_WXEDITREADTOUT)->ChangeValue("50");
    Click(InterfaceDlg::ID_WXBUTTON1);
    EXPECT_EQ("0", wxGetApp().GetParam("/Settings/RTS_CTS"));
    EXPECT_EQ("1", wxGetApp().GetParam("/Settings/Xon_Xoff"));
    // Apply stores the field's text and not the number read from it, so the letters survive.
    EXPECT_EQ("12abc", wxGetApp().GetParam("/Settings/OrderTimeout"));
    EXPECT_EQ("40", wxGetApp().GetParam("/Settings/WriteTimeout"));
}

TEST_F(InterfaceDlgTest, TimeOutFieldsGoIntoTheStringByTheNumberRule)
{
    Build();
    // Reading stops at the first character that cannot continue the number, so "0x10" gives 0.
    // Negative or empty text gives 0 as well, and a number too large for an int is held at
    // 2147483647.
    const std::pair<const char*, const char*> cases[] = {
        {" 300", "300"}, {"1500ms", "1500"}, {"0x10", "0"},
        {"-20", "0"},    {"", "0"},          {"99999999999", "2147483647"},
    };
    // In the order of the string, where the time-outs are fields 9 to 11; index f therefore
    // belongs to field 9 + f.
    const int fields[] = {InterfaceDlg::ID_WXEDITORDERTOUT, InterfaceDlg::ID_WXEDITWRITETOUT,
                          InterfaceDlg::ID_WXEDITREADTOUT};
    for (int f = 0; f < 3; ++f)
        for (const auto& [typed, written] : cases)
        {
            // Set from the program, because the filter on typing and pasting would keep most of
            // these texts out.
            Field(fields[f])->ChangeValue(typed);
            EXPECT_EQ(written, ParamField(9 + f)) << "field " << 9 + f << " \"" << typed << "\"";
        }
}

TEST_F(InterfaceDlgTest, ApplyStoresExactlyWhatTheControlsShowAndHides)
{
    Build();
    Show();
    Edit();
    Choice(InterfaceDlg::ID_WXCHOICE2)->SetStringSelection("    9600");
    Box(InterfaceDlg::ID_WXCHECKBOX2)->SetValue(false);
    // Reads as 7 and so is within range, but has to be stored with its blanks and its letter.
    Field(InterfaceDlg::ID_WXEDITREADTOUT)->ChangeValue(" 7 s");
    Click(InterfaceDlg::ID_WXBUTTON1);
    // The store takes the text of the controls: the port in upper case, the baud rate with its
    // blanks, the parity by name, and each box as "1" or "0".
    const std::map<std::string, std::string> expected{
        {"/Settings/Port", "COM3"},          {"/Settings/Baudrate", "    9600"},
        {"/Settings/Databits", "6"},         {"/Settings/Parity", "Odd"},
        {"/Settings/Stopbit", "2"},          {"/Settings/RTS_CTS", "1"},
        {"/Settings/Xon_Xoff", "0"},         {"/Settings/OrderTimeout", "11"},
        {"/Settings/WriteTimeout", "22"},    {"/Settings/ReadTimeout", " 7 s"},
    };
    EXPECT_EQ(expected, Stored());
    EXPECT_FALSE(dialog->IsShown());
    // What was stored is what the next dialog loads.
    dialog->Destroy();
    WaitUntil([] { return wxTopLevelWindows.empty(); });
    Build();
    // The same settings in the string's form: "COM3" becomes com3, "    9600" loses its blanks,
    // "Odd" becomes 1 and " 7 s" becomes 7.
    EXPECT_EQ("COM;com3;9600;6;1;2;1;0;11;22;7", dialog->PobierzParametryInterfejsu("COM"));
}

TEST_F(InterfaceDlgTest, CancelPutsBackWhatIsStoredAndStoresNothing)
{
    Build({{"/Settings/Baudrate", "  19200"}, {"/Settings/Parity", "bogus"}});
    // Holds "bogus" as it was stored. A Cancel that wrote the controls back to the store would put
    // "Odd" in its place and fail the comparison.
    const auto before = Stored();
    Show();
    Edit();
    Click(InterfaceDlg::ID_WXBUTTON2);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(before, Stored());
    // Lists whose stored value is an entry go back to it; "bogus" matches nothing, so the parity
    // keeps its edit. Boxes and fields always go back.
    EXPECT_EQ("COM;com1;19200;8;1;1;0;0;1000;15000;2000", dialog->PobierzParametryInterfejsu("COM"));
}

TEST_F(InterfaceDlgTest, TheCloseBoxAndEscapeActAsCancel)
{
    const std::function<void(InterfaceDlg*)> closings[] = {
        [](InterfaceDlg* dlg) { EXPECT_TRUE(dlg->Close()); },
        [](InterfaceDlg* dlg) {
            // Sent as the hook event, which a dialog sees before the control with the focus gets
            // the key.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dlg);
            dlg->GetEventHandler()->ProcessEvent(escape);
        },
    };
    for (const auto& close : closings)
    {
        // Comparing the element's address with the start of the array tells the first round from
        // the second. This works only while the loop variable is a reference.
        SCOPED_TRACE(&close == closings ? "close box" : "Escape");
        // A dialog of its own each: a showing right after a hiding may be mapped late.
        Build({{"/Settings/Port", "COM3"}, {"/Settings/OrderTimeout", "700"}});
        const auto before = Stored();
        const wxString stored = dialog->PobierzParametryInterfejsu("COM");
        Show();
        Edit();
        // Edit() selects COM3, which is the stored port here. Another port has to be chosen, or
        // the test could not tell whether closing restores the selection.
        Choice(InterfaceDlg::ID_WXPORTCHOICE)->SetStringSelection("COM1");
        // Makes sure that the edits changed the string; otherwise its equality after closing would
        // prove nothing.
        ASSERT_NE(stored, dialog->PobierzParametryInterfejsu("COM"));
        close(dialog);
        ProcessEvents();
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(before, Stored());
        EXPECT_EQ(stored, dialog->PobierzParametryInterfejsu("COM"));
        EXPECT_EQ("COM3", dialog->GetSelectedPortName());
        dialog->Destroy();
        dialog = nullptr;
        WaitUntil([] { return wxTopLevelWindows.empty(); });
    }
}

TEST_F(InterfaceDlgTest, ApplyTakesTimeOutsFromOneMillisecondToAnHourOnly)
{
    const struct
    {
        int field;
        const char* text;
        const char* name; // in the message; nullptr: accepted
    } cases[] = {
        {InterfaceDlg::ID_WXEDITORDERTOUT, "0", "order delay"},
        {InterfaceDlg::ID_WXEDITWRITETOUT, "3600001", "write delay"},
        {InterfaceDlg::ID_WXEDITREADTOUT, "", "read delay"},
        {InterfaceDlg::ID_WXEDITREADTOUT, "-5", "read delay"},
        {InterfaceDlg::ID_WXEDITWRITETOUT, "99999999999", "write delay"},
        {InterfaceDlg::ID_WXEDITORDERTOUT, "1", nullptr},
        {InterfaceDlg::ID_WXEDITREADTOUT, "3600000", nullptr},
    };
    // One dialog serves all rows, so each round resets the store and reloads the controls from it.
    Build();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name ? c.name : "accepted") + " \"" + c.text + "\"");
        for (const CProgramConfig::Key& key : CProgramConfig::kKeys)
            wxGetApp().SetParam(key.path, key.defaultValue);
        // Loads the controls from the store again. Without it the value typed in the previous row
        // would still be in its field and could be refused in place of this row's.
        dialog->WczytajUstawienia();
        const auto before = Stored();
        Show();
        // Shows whether anything was stored: after an accepted Apply the store must hold "7",
        // after a refused one the data bits must be as before.
        Choice(InterfaceDlg::ID_WXCHOICE3)->SetStringSelection("7");
        Field(c.field)->ChangeValue(c.text);
        if (c.name)
        {
            wxWindow* parentSeen = nullptr;
            // The handler runs while Click is still inside the message box's modal loop. The
            // parent is noted there and compared with the dialog once the box has closed.
            wxTEST_DIALOG(Click(InterfaceDlg::ID_WXBUTTON1),
                          ExpectDialog<wxMessageDialog>([&](wxMessageDialog* box) {
                              parentSeen = box->GetParent();
                              EXPECT_EQ("Interface settings", box->GetTitle());
                              EXPECT_EQ("The " + std::string(c.name) +
                                            " must be a whole number of milliseconds from 1 to "
                                            "3600000.",
                                        box->GetMessage().utf8_string());
                              return wxID_OK;
                          }));
            EXPECT_EQ(dialog, parentSeen);
            EXPECT_EQ(before, Stored());
            EXPECT_TRUE(dialog->IsShown());
            // A refused Apply leaves the dialog open, so it is hidden here to let the next row
            // start from a hidden one, as after an accepted Apply.
            dialog->Hide();
        }
        else
        {
            Click(InterfaceDlg::ID_WXBUTTON1);
            EXPECT_EQ("7", wxGetApp().GetParam("/Settings/Databits"));
            EXPECT_FALSE(dialog->IsShown());
        }
    }
}

TEST_F(InterfaceDlgTest, TimeOutFieldsTakeOnlyDigitsTypedOrPasted)
{
    Build();
    wxTextCtrl* field = Field(InterfaceDlg::ID_WXEDITWRITETOUT);
    // A key that is handled here never reaches the field.
    // Alt with a letter is a label's mnemonic, not text: it must go on to the dialog.
    const struct
    {
        int key;
        bool alt;
        bool refused;
    } keys[] = {{'a', false, true}, {'-', false, true}, {'+', false, true}, {' ', false, true},
                {'7', false, false}, {'0', false, false}, {'p', true, false}};
    for (const auto& [key, alt, refused] : keys)
    {
        // The event goes to the field's handlers directly, without the toolkit's own key handling.
        // ProcessEvent returns true when a handler took the key, which here means that it was
        // refused.
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = key;
        typed.m_uniChar = key;
        typed.m_altDown = alt;
        typed.SetEventObject(field);
        EXPECT_EQ(refused, field->GetEventHandler()->ProcessEvent(typed)) << char(key);
    }
    Show();
    field->ChangeValue("");
    // A paste is taken whole or not at all: "12x" leaves the field empty rather than putting in
    // "12".
    for (const auto& [pasted, result] : std::vector<std::pair<const char*, const char*>>{
             {"abc", ""}, {"-5", ""}, {"12x", ""}, {"250", "250"}})
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(pasted));
        wxTheClipboard->Close();
        field->ChangeValue("");
        field->Paste();
        ProcessEvents();
        EXPECT_EQ(result, field->GetValue()) << pasted;
    }
}

TEST_F(InterfaceDlgTest, ApplyAndCancelEndAModalShowing)
{
    Build();
    // Pressed once the dialog is drawn: GTK marks a window shown again when its map event comes
    // after it was hidden, which no user can be quick enough to cause.
    bool drawn = false;
    dialog->Bind(wxEVT_PAINT, [&drawn](wxPaintEvent& event) {
        drawn = true;
        // Passes the event on, so that the dialog is still painted as usual.
        event.Skip();
    });
    // Both rounds show the same dialog, which also checks that it can be shown modally again after
    // Apply has ended it.
    for (const int button : {InterfaceDlg::ID_WXBUTTON1, InterfaceDlg::ID_WXBUTTON2})
    {
        SCOPED_TRACE(button);
        drawn = false;
        // Pressed from inside the modal loop; the timer only keeps a failure from hanging.
        dialog->CallAfter([this, button, &drawn] {
            // Waits at most three seconds, less than the five of the rescue timer, so the button
            // is still pressed in time when no paint event was seen.
            WaitUntil([&drawn] { return drawn; }, std::chrono::seconds(3));
            Click(button);
        });
        wxTimer rescue;
        rescue.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { dialog->EndModal(wxID_ABORT); });
        // Has to start before ShowModal, which does not return until the modal loop ends. If the
        // button does not end it, the timer does, with the one result the check below rejects.
        rescue.StartOnce(5000);
        EXPECT_NE(wxID_ABORT, dialog->ShowModal());
        // Stopped before the next round, so that a late tick cannot call EndModal on a dialog that
        // is no longer modal.
        rescue.Stop();
        EXPECT_FALSE(dialog->IsShown());
    }
}

TEST_F(InterfaceDlgTest, RefreshListsAPortPluggedInSinceStartUpInPortOrder)
{
    Build({{"/Settings/Port", "COM3"}});
    ASSERT_EQ((std::vector<wxString>{"COM1", "COM3"}), PortEntries());
    PtyPair com2;
    // Changed after the dialog was built, so the new port can only come in through RefreshPorts().
    setenv("MIROLAN_COM2", com2.SlavePath().c_str(), 1);
    dialog->RefreshPorts();
    // COM2 goes between the other two instead of at the end, and the selection stays on COM3
    // although its index has moved from 1 to 2.
    EXPECT_EQ((std::vector<wxString>{"COM1", "COM2", "COM3"}), PortEntries());
    EXPECT_EQ("COM3", dialog->GetSelectedPortName());
    // It can be chosen and is stored as listed.
    Show();
    ASSERT_TRUE(Choice(InterfaceDlg::ID_WXPORTCHOICE)->SetStringSelection("COM2"));
    Click(InterfaceDlg::ID_WXBUTTON1);
    EXPECT_EQ("COM2", wxGetApp().GetParam("/Settings/Port"));
    EXPECT_EQ("com2", ParamField(2));
}

TEST_F(InterfaceDlgTest, TheStoredPortStaysSelectedThroughARefreshWhenItDoesNotOpen)
{
    // Two reasons why a port does not open: its path leads nowhere, or it is already open
    // elsewhere. The stored port must stay listed and selected in both.
    for (const bool unplugged : {false, true})
    {
        SCOPED_TRACE(unplugged ? "unplugged" : "held by another program");
        Build({{"/Settings/Port", "COM3"}});
        const auto before = Stored();
        ctb::SerialPort otherProgram;
        if (unplugged)
            setenv("MIROLAN_COM3", "/nonexistent/mirolan-com3", 1);
        else
            ASSERT_EQ(0, otherProgram.Open(ports.Com3().c_str()));

        dialog->RefreshPorts();
        EXPECT_EQ((std::vector<wxString>{"COM1", "COM3"}), PortEntries());
        EXPECT_EQ("COM3", dialog->GetSelectedPortName());
        EXPECT_EQ("com3", ParamField(2));
        // Cancel goes back to it and stores nothing; Apply stores it as it was.
        Show();
        Edit();
        // Edit() leaves the stored COM3 selected, so COM1 is chosen to give Cancel something to
        // put back.
        Choice(InterfaceDlg::ID_WXPORTCHOICE)->SetStringSelection("COM1");
        Click(InterfaceDlg::ID_WXBUTTON2);
        EXPECT_EQ(before, Stored());
        EXPECT_EQ("COM3", dialog->GetSelectedPortName());
        Show();
        // After the Cancel the controls show the stored values again, so applying them must leave
        // every key as it was.
        Click(InterfaceDlg::ID_WXBUTTON1);
        EXPECT_EQ(before, Stored());

        dialog->Destroy();
        dialog = nullptr;
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        // Restores the path that the unplugged round replaced.
        setenv("MIROLAN_COM3", ports.Com3().c_str(), 1);
    }
}

TEST_F(InterfaceDlgTest, ARefreshKeepsBothTheSelectedAndTheStoredPort)
{
    Build();
    // Chosen but not applied yet: the store still says COM1.
    Choice(InterfaceDlg::ID_WXPORTCHOICE)->SetStringSelection("COM3");
    ASSERT_EQ("COM1", wxGetApp().GetParam("/Settings/Port"));
    ctb::SerialPort otherProgram;
    ASSERT_EQ(0, otherProgram.Open(ports.Com1().c_str()));
    // Now neither port opens: COM1, the stored one, is held, and COM3, the selected one, leads
    // nowhere. Each must stay in the list for its own reason.
    setenv("MIROLAN_COM3", "/nonexistent/mirolan-com3", 1);

    dialog->RefreshPorts();
    EXPECT_EQ((std::vector<wxString>{"COM1", "COM3"}), PortEntries());
    EXPECT_EQ("com3", ParamField(2));
    Show();
    Click(InterfaceDlg::ID_WXBUTTON2);
    // Cancel can go back to COM1 only because the refresh kept it in the list.
    EXPECT_EQ("COM1", dialog->GetSelectedPortName());
    EXPECT_EQ("COM1", wxGetApp().GetParam("/Settings/Port"));
}

TEST_F(InterfaceDlgTest, ARefreshOfAnEmptyListSelectsTheStoredPortWhenItAppears)
{
    // Both variables are changed before Build, so the dialog starts with no port at all. The
    // stored COM5 does not open either and is not listed at this point.
    setenv("MIROLAN_COM1", "/nonexistent/mirolan-com1", 1);
    setenv("MIROLAN_COM3", "/nonexistent/mirolan-com3", 1);
    Build({{"/Settings/Port", "COM5"}});
    ASSERT_TRUE(PortEntries().empty());
    PtyPair com5;
    setenv("MIROLAN_COM5", com5.SlavePath().c_str(), 1);
    // COM3 comes back along with COM5 and stands first in the list, so the selection has to follow
    // the stored port and not simply take the first entry.
    setenv("MIROLAN_COM3", ports.Com3().c_str(), 1);
    dialog->RefreshPorts();
    EXPECT_EQ((std::vector<wxString>{"COM3", "COM5"}), PortEntries());
    EXPECT_EQ("COM5", dialog->GetSelectedPortName());
    EXPECT_EQ("com5", ParamField(2));
}

namespace
{
// The string as the worker takes it: a time-out not above 0 is the default.
std::string AsUsed(const wxString& text)
{
    // Empty when the text is not a valid parameter string. The returned message then differs from
    // any expected string and shows up in the failure.
    std::optional<InterfaceParams> params = ParseInterfaceParams(text);
    if (!params)
        return "not a string: " + text.utf8_string();
    // Applied to each time-out: a stored "-5" for the order delay is 0 in the dialog's string and
    // becomes 1000 here, while 250 for the read delay stays.
    params->orderTimeout = UsableTimeout(TimeoutKind::Order, params->orderTimeout);
    params->writeTimeout = UsableTimeout(TimeoutKind::Write, params->writeTimeout);
    params->readTimeout = UsableTimeout(TimeoutKind::Read, params->readTimeout);
    return FormatInterfaceParams(*params).utf8_string();
}
} // namespace

TEST_F(InterfaceDlgTest, TheWindowAndTheCommandLineUseTheSameLinkForTheSameSettingsFile)
{
    const struct
    {
        std::map<std::string, std::string> saved; // the other keys are missing
        // A missing key and a value that matches no entry lead to different results: with no baud
        // rate saved the link uses 9600, with "57600" saved without its blanks it uses 4800.
        const char* used;
    } cases[] = {
        {{}, "COM;com1;9600;8;0;1;0;0;1000;15000;2000"},
        {{{"/Settings/Baudrate", "57600"},
          {"/Settings/Parity", "odd"},
          {"/Settings/Stopbit", "2"},
          {"/Settings/RTS_CTS", "true"},
          {"/Settings/Xon_Xoff", "1"},
          {"/Settings/OrderTimeout", "-5"},
          {"/Settings/WriteTimeout", "abc"},
          {"/Settings/ReadTimeout", "250"}},
         "COM;com1;4800;8;1;2;0;1;1000;15000;250"},
        {{{"/Settings/Port", "com3"},
          {"/Settings/Baudrate", "  57600"},
          {"/Settings/Databits", "7"},
          {"/Settings/Parity", "Odd "},
          {"/Settings/Stopbit", ""},
          {"/Settings/RTS_CTS", "1"},
          {"/Settings/OrderTimeout", " 40ms"},
          {"/Settings/ReadTimeout", "0"}},
         "COM;com3;57600;7;0;1;1;0;40;15000;2000"},
        {{{"/Settings/Port", "ttyUSB0"},
          {"/Settings/Baudrate", ""},
          {"/Settings/Databits", "9"},
          {"/Settings/Parity", "EVEN"},
          {"/Settings/WriteTimeout", "99999999999"}},
         "COM;com1;4800;8;2;1;0;0;1000;2147483647;2000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.used);
        // The application's own configuration goes first and then the file, so each row starts
        // without any saved settings.
        wxGetApp().DeleteConfig();
        std::filesystem::remove(home.ConfigFile());
        {
            // Lives only in this block, so the object that writes the settings is gone before they
            // are read back.
            CProgramConfig file;
            for (const auto& [key, value] : c.saved)
                file.SetParam(key, wxString::FromUTF8(value));
        }
        std::vector<std::string> notes;
        // Read before CreateConfig() fills in the missing keys, so the command line has to find
        // the defaults by itself.
        const wxString cli = FormatInterfaceParams(SavedInterfaceParams(notes));
        // As start-up does it: the missing keys get their defaults, then the dialog loads.
        wxGetApp().CreateConfig();
        Build();
        // Only the dialog's string goes through AsUsed. The command line's string is expected to
        // have the default time-outs in it already.
        EXPECT_EQ(c.used, AsUsed(dialog->PobierzParametryInterfejsu("COM")));
        EXPECT_EQ(c.used, cli.utf8_string());
        dialog->Destroy();
        dialog = nullptr;
        WaitUntil([] { return wxTopLevelWindows.empty(); });
    }
}

namespace
{
// GTK itself, for what only it knows: where the keyboard focus is, what a mnemonic names.
template <class F>
F Gtk(const char* name)
{
    // Finds the function by name among the libraries already loaded, so no GTK header is needed.
    // Nothing checks the signature F against the real one, so the caller must state it correctly;
    // an unknown name gives null.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The control that holds the GTK focus of the dialog, or null.
wxWindow* FocusedControl(wxDialog* dialog)
{
    using GetFocus = void* (*)(void*);
    using IsAncestor = int (*)(void*, void*);
    // The focus may be on an inner widget of a control, not on the widget that wxWidgets holds as
    // its handle. A control therefore also counts when it is an ancestor of the focused widget.
    void* focus = Gtk<GetFocus>("gtk_window_get_focus")(dialog->GetHandle());
    for (wxWindow* child : dialog->GetChildren())
        if (focus && (focus == child->GetHandle() ||
                      Gtk<IsAncestor>("gtk_widget_is_ancestor")(focus, child->GetHandle())))
            return child;
    return nullptr;
}
} // namespace

TEST_F(InterfaceDlgTest, KeysFollowTheDialogFromTopToBottomAndLabelsLeadToTheirControls)
{
    Build();
    Show();
    const int tabOrder[] = {1002, 1004, 1007, 1010, 1014, 1018, 1019, 1037, 1040, 1046, 1001, 1020};
    using ChildFocus = int (*)(void*, int);
    // The walk starts from a known control. Each round checks the focus first and then moves it,
    // so the move made after the last control is not checked.
    dialog->FindWindow(tabOrder[0])->SetFocus();
    ProcessEvents();
    for (const int id : tabOrder)
    {
        wxWindow* focused = FocusedControl(dialog);
        EXPECT_EQ(id, focused ? focused->GetId() : 0);
        Gtk<ChildFocus>("gtk_widget_child_focus")(dialog->GetHandle(), 0 /* tab forward */);
    }

    // Each label's letter moves to its control; no letter serves two controls.
    const std::pair<int, int> labels[] = {{1003, 1002}, {1005, 1004}, {1008, 1007},
                                          {1011, 1010}, {1015, 1014}, {1036, 1037},
                                          {1039, 1040}, {1045, 1046}};
    using Activate = int (*)(void*, int);
    for (const auto& [label, control] : labels)
    {
        SCOPED_TRACE(label);
        // Activates the label's mnemonic as its letter would; the focus must then be on the
        // control to the label's right.
        Gtk<Activate>("gtk_widget_mnemonic_activate")(dialog->FindWindow(label)->GetHandle(), 0);
        wxWindow* focused = FocusedControl(dialog);
        EXPECT_EQ(control, focused ? focused->GetId() : 0);
    }
    std::set<wxUniChar> letters;
    // The labels, the two check boxes and the two buttons, which carry letters of their own.
    // Letters are compared in lower case, and insert() reports false for one already taken.
    for (const int id : {1003, 1005, 1008, 1011, 1015, 1018, 1019, 1036, 1039, 1045, 1001, 1020})
    {
        const wxString label = dialog->FindWindow(id)->GetLabel();
        const size_t amp = label.find('&');
        ASSERT_NE(wxString::npos, amp) << id;
        EXPECT_TRUE(letters.insert(wxTolower(label[amp + 1])).second) << label;
    }

    // Enter applies, in a time-out field too.
    EXPECT_EQ(dialog->FindWindow(1001), dialog->GetDefaultItem());
    Edit();
    using Activates = int (*)(void*);
    // Asks GTK whether Enter in this field triggers the dialog's default button, which the line on
    // the default item alone does not show.
    EXPECT_TRUE(Gtk<Activates>("gtk_entry_get_activates_default")(
        dialog->FindWindow(InterfaceDlg::ID_WXEDITREADTOUT)->GetHandle()));
}

TEST_F(InterfaceDlgTest, OpensCentredOnTheMainWindowEachTime)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 30), wxSize(500, 400));
    frame->Show();
    dialog = new InterfaceDlg(frame, 1, "", wxDefaultPosition, wxDefaultSize,
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // The second place shows that the dialog is centred anew at every showing and does not merely
    // keep its first position.
    for (const wxPoint& where : {wxPoint(20, 30), wxPoint(400, 300)})
    {
        frame->Move(where);
        ProcessEvents();
        Show();
        const wxRect main = frame->GetRect(), shown = dialog->GetRect();
        // Compares the centres with two pixels of tolerance, as halving odd sizes rounds down. A
        // main window 500 wide at x = 400 has its centre at 650.
        EXPECT_NEAR(main.x + main.width / 2, shown.x + shown.width / 2, 2) << where.x;
        EXPECT_NEAR(main.y + main.height / 2, shown.y + shown.height / 2, 2) << where.y;
        dialog->Hide();
        ProcessEvents();
    }
    // Destroying the frame also destroys the dialog, its child. The pointer is cleared first so
    // that TearDown does not call Destroy on it again.
    dialog = nullptr;
    frame->Destroy();
}

TEST_F(InterfaceDlgTest, EveryTextIsWholeAndNothingOverlaps)
{
    Build();
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    std::vector<wxWindow*> children(dialog->GetChildren().begin(), dialog->GetChildren().end());
    for (wxWindow* a : children)
    {
        SCOPED_TRACE(a->GetName());
        // The best size is what the control needs to show its content in full; a smaller one would
        // cut the text.
        EXPECT_GE(a->GetSize().x, a->GetBestSize().x);
        EXPECT_GE(a->GetSize().y, a->GetBestSize().y);
        EXPECT_TRUE(client.Contains(a->GetRect()));
        // Compares each control with all others, so every pair is met twice; a control always
        // intersects itself and is left out.
        for (wxWindow* b : children)
        {
            if (a != b)
            {
                EXPECT_FALSE(a->GetRect().Intersects(b->GetRect())) << b->GetName();
            }
        }
    }
}
