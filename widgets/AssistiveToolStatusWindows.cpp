// Screen readers started after the program, on Windows: UI Automation
// finds a running program by itself, so there is nothing to follow.
#include "widgets/AssistiveToolStatus.h"

namespace widgets {

void followAssistiveToolStatus() {}

} // namespace widgets
