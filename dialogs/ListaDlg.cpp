#include "dialogs/ListaDlg.h"

#include "app/App.h"
#include "resources/Resources.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dirdlg.h>
#include <wx/stattext.h>

const long ListaDlg::ID_BUTTON1 = wxNewId();
const long ListaDlg::ID_BUTTON2 = wxNewId();
const long ListaDlg::ID_CHECKLISTBOX1 = wxNewId();
const long ListaDlg::ID_BUTTON3 = wxNewId();
const long ListaDlg::ID_BITMAPBUTTON1 = wxNewId();
const long ListaDlg::ID_STATICTEXT1 = wxNewId();
const long ListaDlg::ID_STATICTEXT2 = wxNewId();

namespace
{
wxString ChooseFolderWithToolkit(wxWindow* parent, const wxString& start)
{
    wxDirDialog chooser(parent, "Select folder for saving files", start);
    return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
}
} // namespace

ListaDlg::ListaDlg(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
    : m_chooseFolder(ChooseFolderWithToolkit)
{
    Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
    SetClientSize(wxSize(234, 414));
    Button1 = new wxButton(this, ID_BUTTON1, "Check all", wxPoint(8, 288), wxDefaultSize, 0,
                           wxDefaultValidator, "ID_BUTTON1");
    Button2 = new wxButton(this, ID_BUTTON2, "Uncheck all", wxPoint(120, 288), wxDefaultSize, 0,
                           wxDefaultValidator, "ID_BUTTON2");
    CheckListBox1 = new wxCheckListBox(this, ID_CHECKLISTBOX1, wxPoint(8, 8), wxSize(216, 272), 0,
                                       nullptr, wxLB_SINGLE, wxDefaultValidator,
                                       "ID_CHECKLISTBOX1");
    Button3 = new wxButton(this, ID_BUTTON3, "Check selected and below", wxPoint(16, 320),
                           wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON3");
    btnCancel = new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(16, 384), wxDefaultSize, 0,
                             wxDefaultValidator, "wxID_CANCEL");
    btnOK = new wxButton(this, wxID_OK, "Download files", wxPoint(112, 384), wxDefaultSize, 0,
                         wxDefaultValidator, "wxID_OK");
    bbWybierzKatalog = new wxBitmapButton(this, ID_BITMAPBUTTON1, GetResourceBitmap("bmp_load"),
                                          wxPoint(16, 352), wxSize(32, 23), wxBU_AUTODRAW,
                                          wxDefaultValidator, "ID_BITMAPBUTTON1");
    bbWybierzKatalog->SetDefault();
    bbWybierzKatalog->SetToolTip("Select folder");
    StaticText1 = new wxStaticText(this, ID_STATICTEXT1, "Folder:", wxPoint(56, 360),
                                   wxDefaultSize, 0, "ID_STATICTEXT1");
    StaticText2 = new wxStaticText(this, ID_STATICTEXT2, "---", wxPoint(104, 360), wxDefaultSize,
                                   0, "ID_STATICTEXT2");

    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnZaznaczWszystkoClick, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnOdznaczWszystkoClick, this, ID_BUTTON2);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnZaznaczPonizszeClick, this, ID_BUTTON3);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbbWybierzKatalogClick, this, ID_BITMAPBUTTON1);
}

ListaDlg::~ListaDlg() = default;

void ListaDlg::WyczyscListe()
{
    CheckListBox1->Clear();
    m_folder = wxGetApp().GetParam("/Settings/ListFolder");
    StaticText2->SetLabel(m_folder);
}

void ListaDlg::DodajNazwePliku(const wxString& name)
{
    if (!name.empty())
        CheckListBox1->Append(name);
}

wxString ListaDlg::PobierzNazwePliku()
{
    wxString result;
    const unsigned count = CheckListBox1->GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const bool ticked = CheckListBox1->IsChecked(0);
        const wxString name = CheckListBox1->GetString(0);
        CheckListBox1->Delete(0);
        if (ticked)
        {
            result = m_folder + "/" + name;
            if (!name.Contains("."))
                result += ".txt";
            break;
        }
    }
    return result;
}

void ListaDlg::TickAllFrom(unsigned first, bool tick)
{
    for (unsigned i = first; i < CheckListBox1->GetCount(); ++i)
        CheckListBox1->Check(i, tick);
}

void ListaDlg::OnbtnZaznaczWszystkoClick(wxCommandEvent&)
{
    TickAllFrom(0, true);
}

void ListaDlg::OnbtnOdznaczWszystkoClick(wxCommandEvent&)
{
    TickAllFrom(0, false);
}

void ListaDlg::OnbtnZaznaczPonizszeClick(wxCommandEvent&)
{
    const int selected = CheckListBox1->GetSelection();
    if (selected != wxNOT_FOUND)
        TickAllFrom(static_cast<unsigned>(selected), true);
}

void ListaDlg::OnbbWybierzKatalogClick(wxCommandEvent&)
{
    const wxString chosen = m_chooseFolder(this, m_folder);
    if (chosen.empty())
        return;
    m_folder = chosen;
    wxGetApp().SetParam("/Settings/ListFolder", m_folder);
    StaticText2->SetLabel(m_folder);
}
