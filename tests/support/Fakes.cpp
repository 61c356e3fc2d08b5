// Fakes of the services: a driven clock, a counting bell, recorded boxes.
#include "Fakes.h"
