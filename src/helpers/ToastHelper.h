#pragma once
#include <QString>

namespace ekyc {

// A short message at the bottom of the screen over a transparent barrier, closed after
// 1,200 ms or by a tap outside it. One shows at a time: a new toast replaces the one showing.
class ToastHelper {
public:
    static void show(const QString& message, bool error = false);
    static void showError(const QString& message) { show(message, true); }

    // True while at least one toast is open.
    static bool isShowing();

    static constexpr int kDisplayMs = 1200;
    // Shortens the display time in tests; 0 restores the default.
    static void setDisplayMsForTesting(int ms);
};

}  // namespace ekyc
