#!/usr/bin/env bash
# Draws the launcher's icon, Drask3.png (32 x 32): a blue shield with a gold
# chevron on a clear ground. Run again after changing it; the PNG is committed.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 32x32 xc:none \
  -fill '#1d3f8a' -stroke '#d9b44a' -strokewidth 2 \
  -draw 'path "M 5,4 L 27,4 L 27,15 Q 27,25 16,30 Q 5,25 5,15 Z"' \
  -fill none -stroke '#d9b44a' -strokewidth 3 \
  -draw 'polyline 8,20 16,12 24,20' \
  -strip PNG32:Drask3.png
