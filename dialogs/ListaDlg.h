#pragma once

#include <wx/dialog.h>

#include <functional>

class wxBitmapButton;
class wxButton;
class wxCheckListBox;
class wxKeyEvent;
class wxStaticText;

// The device's file list with a tick per file and the folder to download into. After "Download
// files" it doubles as the queue of downloads: PobierzNazwePliku hands out the ticked files.
class ListaDlg : public wxDialog
{
public:
    ListaDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~ListaDlg() override;

    // Each showing comes up centred on the main window, wherever that has been moved to.
    bool Show(bool show = true) override;

    void WyczyscListe();
    void DodajNazwePliku(const wxString& name);
    // The output path of the next ticked file, or empty text when none is left.
    wxString PobierzNazwePliku();

    void OnbtnZaznaczWszystkoClick(wxCommandEvent& event);
    void OnbtnOdznaczWszystkoClick(wxCommandEvent& event);
    void OnbtnZaznaczPonizszeClick(wxCommandEvent& event);
    void OnbbWybierzKatalogClick(wxCommandEvent& event);

    // The folder chooser, replaceable so tests can answer it: returns the chosen folder, or
    // empty text when the user cancels.
    using FolderChooser = std::function<wxString(wxWindow* parent, const wxString& start)>;
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    wxCheckListBox* GetList() { return CheckListBox1; }
    const wxString& GetFolder() const { return m_folder; }

    static const long ID_BUTTON1;
    static const long ID_BUTTON2;
    static const long ID_CHECKLISTBOX1;
    static const long ID_BUTTON3;
    static const long ID_BITMAPBUTTON1;
    static const long ID_STATICTEXT1;
    static const long ID_STATICTEXT2;

private:
    void TickAllFrom(unsigned first, bool tick);
    void OnCharHook(wxKeyEvent& event);
    void Press(wxWindow* button);
    void PlaceControls();
    // The folder in the label, cut in the middle where it is too long; whole in the tooltip.
    void ShowFolder();

    wxButton* Button1 = nullptr;
    wxButton* Button2 = nullptr;
    wxCheckListBox* CheckListBox1 = nullptr;
    wxButton* Button3 = nullptr;
    wxButton* btnCancel = nullptr;
    wxButton* btnOK = nullptr;
    wxBitmapButton* bbWybierzKatalog = nullptr;
    wxStaticText* StaticText1 = nullptr;
    wxStaticText* StaticText2 = nullptr;

    wxString m_folder;
    FolderChooser m_chooseFolder;
};
