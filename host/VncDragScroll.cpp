/*
 * On each Show of a scroll area, gives its viewport a left-button drag scroller unless it already
 * has one; events always pass through.
 */
#include "VncDragScroll.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScroller>

bool VncDragScroll::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) {
            QWidget* viewport = area->viewport();
            if (!QScroller::hasScroller(viewport)) QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
        }
    }
    return false;
}
