// Handlers of the main window that open the help window and the input box.
#include "Unit1.h"

#include "Wintop.h"

void TForm1::BitBtn1Click() {}
void TForm1::Label3DblClick() {}
void TForm1::FormDblClick() {}
