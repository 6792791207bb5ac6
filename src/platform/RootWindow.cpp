/*
 * Sets up the root window: a stage holding the navigator's routes, a loading overlay above it, a
 * white background and an application-wide key filter. Escape or Back runs backAction whether the
 * window or any widget inside it has focus. backAction does nothing while the overlay shows;
 * otherwise the navigator handles back.
 */
#include "platform/RootWindow.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/LoadingOverlay.h"
#include "platform/Navigator.h"

namespace ekyc {

RootWindow::RootWindow(QWidget* parent)
    : QWidget(parent), stage_(new QWidget(this)), navigator_(new Navigator(stage_)), overlay_(new LoadingOverlay(this)) {
    setWindowTitle(QStringLiteral("eKYC"));
    resize(kDefaultSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The back key reaches us wherever focus is inside the window.
    qApp->installEventFilter(this);
}

void RootWindow::backAction() {
    if (overlay_->isShowing()) return;
    navigator_->handleBackAction();
}

void RootWindow::resizeEvent(QResizeEvent*) {
    stage_->setGeometry(rect());
    navigator_->relayout();
    if (overlay_->isShowing()) overlay_->setGeometry(rect());
}

void RootWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        backAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RootWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys aimed at descendants are taken here and swallowed; keys sent to the window
        // itself go to keyPressEvent instead, so one press runs backAction once.
        if ((key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back) && widget && widget != this &&
            isAncestorOf(widget)) {
            backAction();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ekyc
