#include "dialogs/GtkMnemonic.h"

#include <wx/stattext.h>

#include <dlfcn.h>

void SetMnemonicTarget(wxStaticText* label, wxWindow* target)
{
#ifdef __WXGTK__
    // GTK is loaded with the toolkit; its headers are not needed for this one call.
    using SetWidget = void (*)(void* label, void* widget);
    static const auto set =
        reinterpret_cast<SetWidget>(dlsym(RTLD_DEFAULT, "gtk_label_set_mnemonic_widget"));
    if (set && label && target && label->GetHandle() && target->GetHandle())
        set(label->GetHandle(), target->GetHandle());
#else
    (void)label;
    (void)target;
#endif
}
