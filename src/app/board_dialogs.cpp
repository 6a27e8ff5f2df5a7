#include "app/main_window.h"

void TForm1::InstallBoardDialogs() {}
