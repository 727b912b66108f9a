// The program's entry point: the toolkit's own, which creates the one application object.
#include "app/App.h"

wxIMPLEMENT_APP(DorvaneLoaderDlgApp);
