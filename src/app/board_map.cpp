#include "app/main_window.h"

void TForm1::UpdateBoardMap() {}
void TForm1::UpdateBoardMapFrame() {}
void TForm1::ShowBoardMap(bool) {}
