#include "app/main_window.h"

void TForm1::InstallZoom() {}

void TForm1::ZoomAt(int, int, double zoom) {
  ctx_.ViewZoom = zoom;
  ResizeView();
}

void TForm1::CenterViewOn(int, int) {}
void TForm1::PushZoom() {}
void TForm1::PopZoom() {}
void TForm1::UpdateViewSize() { ResizeView(); }
