#pragma once
// A copy of what the main view shows, for overlays that are drawn over a still
// picture of the board and erased by copying it back.

#include <QImage>

class QWidget;

// Copies the part of paintBox visible in scrollViewport (the scroll area's
// client area, whose size the result has) into a 32-bit image. Reuses
// *viewSnapshot when it has that size and leaves the copy there; with no
// snapshot slot the image is only returned.
QImage CaptureView(QWidget* paintBox, QWidget* scrollViewport, QImage* viewSnapshot);
