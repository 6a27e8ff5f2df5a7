#include "model/context.h"

TFarbschema DefaultColorScheme() {
  // Background, C1, S1, C2, S2, I1, I2, outline, rubber bands, plated holes,
  // grid lines, grid dots (COLORREF order).
  return {0x000000, 0xF96A1E, 0x0000FF, 0x00BA00, 0x04D7E1, 0x147CC2,
          0x62B6EE, 0xFFFFFF, 0xD7D7D7, 0xFDE351, 0x464646, 0xAAAAAA};
}
