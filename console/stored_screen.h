// The five stored screen images.
#pragma once

namespace torvik::console {

namespace StoredImage {
constexpr int ItemInformation = 1;
constexpr int QuickKeys = 2;
constexpr int HelpBox = 3;
constexpr int ItemListFrame = 4;
constexpr int PrinterCodes = 5;
}  // namespace StoredImage

// Writes the image so that its top-left cell lands at (row, column); 0 means the stored
// row or column.
void StoredScreen(int image, int row, int column);

}  // namespace torvik::console
