#pragma once

// Logical pixels are at 96 dots per inch; a window is placed at origin × scale with size × scale,
// each product truncated.
struct HostPoint {
  int x;
  int y;
};

struct HostSize {
  int width;
  int height;
};

struct HostRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const HostRect&) const = default;
};

inline HostRect ScaleToDpi(HostPoint origin, HostSize size, unsigned dpi)
{
  const double scale = dpi / 96.0;
  return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
          static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}
