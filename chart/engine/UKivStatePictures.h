#pragma once
// The state pictures of the price pane's corner, drawn by the library
// itself: "BUY_NARA" (a red badge with a rising arrow and "매수") and
// "SELL_NARA" (a blue badge with a falling arrow and "매도"), 64x64 on a
// transparent background.
#include <QPixmap>

#include <string>

// The picture of that resource name; a null pixmap for any other name.
QPixmap StatePicture(const std::string& Name);
