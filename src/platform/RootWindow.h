#pragma once
#include <QWidget>

namespace ekyc {

class Navigator;
class LoadingOverlay;

// The phone-sized window the module lives in: a stage for the navigator's routes and the
// global loading overlay above it. Escape (or the Back key) is the system back action.
class RootWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{390, 844};

    explicit RootWindow(QWidget* parent = nullptr);

    Navigator& navigator() const { return *navigator_; }
    LoadingOverlay& loadingOverlay() const { return *overlay_; }
    QWidget* stage() const { return stage_; }

    // Safe-area inset below the content, in logical pixels (0 on the desktop).
    double bottomInset() const { return bottomInset_; }
    void setBottomInset(double inset) { bottomInset_ = inset; }

    // Blocked while the loading overlay shows.
    void backAction();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* stage_;
    Navigator* navigator_;
    LoadingOverlay* overlay_;
    double bottomInset_ = 0;
};

}  // namespace ekyc
