#pragma once
#include <cstdint>

inline constexpr uint8_t LayerC1 = 1;       // copper top
inline constexpr uint8_t LayerS1 = 2;       // silkscreen top
inline constexpr uint8_t LayerC2 = 3;       // copper bottom
inline constexpr uint8_t LayerS2 = 4;       // silkscreen bottom
inline constexpr uint8_t LayerI1 = 5;       // inner copper 1
inline constexpr uint8_t LayerI2 = 6;       // inner copper 2
inline constexpr uint8_t LayerOutline = 7;  // board outline
inline constexpr uint8_t LayerCount = 7;

inline constexpr bool IsCopperLayer(uint8_t layer) {
  return layer == LayerC1 || layer == LayerC2 || layer == LayerI1 || layer == LayerI2;
}
inline constexpr bool IsValidLayer(uint8_t layer) { return layer >= 1 && layer <= LayerCount; }
