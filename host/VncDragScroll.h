#pragma once
#include <QObject>

// Qt's VNC platform drops a viewer's wheel, so in a VNC viewer pages are dragged instead, as with a
// finger on a phone: this filter lets every scrollable area that appears follow left-button drags.
class VncDragScroll : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
