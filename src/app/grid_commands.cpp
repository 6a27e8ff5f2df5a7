#include "app/main_window.h"

void TForm1::InstallGrid() {}
void TForm1::SetGrid(double pitch) { ctx_.GridPitch = pitch; }
void TForm1::LoadUserGrids(const TIniFile&) {}
void TForm1::SaveUserGrids(TIniFile&) {}
