// The script package System: message boxes, prompts, a pause, rounding and
// number comparison, GUIDs, opening files with the desktop, child processes
// and the ApplicationException class.
#pragma once

// value rounded to a multiple of 10^digits, halves away from zero, through a
// signed 64-bit integer; values beyond that integer's range stay as they are.
// banker = true rounds halves to the even neighbour.
double sharedRoundTo(double value, int digits, bool banker);
