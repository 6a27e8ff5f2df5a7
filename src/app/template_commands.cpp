#include "app/main_window.h"

void TForm1::InstallTemplates() {}
void TForm1::StoreTemplateState(TPlatine&) {}
void TForm1::RestoreTemplateState(const TPlatine&) {}
void TForm1::UpdateTemplateButtons() {}
