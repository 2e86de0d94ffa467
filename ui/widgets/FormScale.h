#pragma once
// Scaling of a window and its controls by the frontend scale factor.
class QWidget;

// The window's width × x and height × y; every control's left and width × x,
// top, height and font size × y. Controls placed by a layout follow the
// window and their fonts; a control that refuses a size keeps its own.
void ScaleWidget(QWidget *window, double x, double y);
