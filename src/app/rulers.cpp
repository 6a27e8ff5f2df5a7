#include "app/main_window.h"

void TForm1::InstallRulers() {}
void TForm1::RepaintRuler(bool) {}
