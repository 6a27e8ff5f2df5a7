#include "app/main_window.h"

void TForm1::InstallLayerPanel() {}
void TForm1::SetActiveLayer(uint8_t layer) { ctx_.ActiveLayer = layer; }
void TForm1::SetViewLayer(uint8_t) {}
void TForm1::UpdateLayerButtons() {}
void TForm1::UpdateInnerLayerControls() {}
