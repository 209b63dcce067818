// A function unit that reaches the kit through a catalogue header.
#include "UKivSetupPaint.h"
