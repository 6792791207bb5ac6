#pragma once

class QWidget;

namespace ekyc {

// The screen width a widget lays itself out against: the module's root window when the widget sits in
// it, else the root window of the app's build context, else the default phone width.
int ekycScreenWidth(const QWidget* widget);

}  // namespace ekyc
