// Fakes of the services: a driven clock, a counting bell, recorded boxes.
#include "tests/support/Fakes.h"
