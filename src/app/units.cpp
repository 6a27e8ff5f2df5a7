#include "app/main_window.h"

void TForm1::InstallUnits() {}
void TForm1::SetUnits() {}
