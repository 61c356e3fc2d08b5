// Handlers of the main window for the mascot: its hops and the Vevar window.
#include "Unit1.h"

#include "Wintop.h"

void TForm1::Timer2Timer() {}
void TForm1::RxGIFAnimator1DblClick() {}
