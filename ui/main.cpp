// main.cpp -- the desktop program.
#include "ui/trv_main.h"

int main() { return WINMAIN(); }
