#pragma once
// The pictures of the main window's image list `ImLM` that the status panel
// uses: 57 the information picture, 58 the error picture, 59 the warning
// picture. Drawn in code.

#include <QPixmap>

namespace kalvex {

inline constexpr int kInfoPicture = 57;
inline constexpr int kErrorPicture = 58;
inline constexpr int kWarningPicture = 59;

// 16 by 16; a null pixmap for any other index.
QPixmap statusPicture(int index);

}  // namespace kalvex
