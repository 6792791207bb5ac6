#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/BuildContext.h"
#include "platform/ChangeNotifier.h"

class QScrollArea;
class QVBoxLayout;

namespace ekyc {

class Route;

// A full page of the flow: white, scrolling vertically, with its controls in one centred column.
// A tap on the page outside a control takes the keyboard focus away (the fields then validate).
//
// How every screen of the module is written:
// - The constructor builds all of the page's widgets once, then listens to its state holders
//   (listenTo). On each notification refresh() updates those same widgets in place from the holders:
//   texts, errors, enabled and busy states, which sections show. Nothing is rebuilt under the
//   customer's hands, so the keyboard focus, a selection and an input method's composition survive
//   any notification. A field takes a holder's text only when it differs from what the field holds
//   and never while the customer is composing in it (EKycTextInput::showText). Lists are rebuilt only
//   when their items change.
// - context() acts on the page's behalf: every call a flow awaits through it (whileShown, in
//   platform/ScreenCall.h) is dropped, with its navigation, toasts and state, once the page's route
//   is gone. Flows end their busy state in scope guards, so a dropped answer never leaves a spinner.
// - Sizes given in design are fixed: a page that holds more than the screen scrolls; nothing is
//   squeezed to fit.
class EKycPage : public QWidget {
    Q_OBJECT
public:
    explicit EKycPage(BuildContext context, QWidget* parent = nullptr);

    // The context on behalf of this page.
    BuildContext context() const { return context_.ownedBy(this); }
    // The navigator's route that shows this page; null while it is not on the navigator.
    Route* route() const;
    // Takes this page off the navigator wherever it stands (dialogs or toasts above stay).
    void close();
    // This page is the newest one on the navigator (dialogs, sheets and toasts above it aside).
    bool isTopPage() const;

protected:
    QVBoxLayout* column() const { return column_; }
    // Puts the column in the middle of the screen height (spare height above and below it).
    void centreVertically();
    QScrollArea* scrollArea() const { return scroll_; }
    // A bar that stays above the scrolling column (an app bar).
    void setFixedHeader(QWidget* header);
    void mousePressEvent(QMouseEvent* event) override;

    // Calls refresh() on each notification of `holder`.
    void listenTo(ChangeNotifier& holder);
    // Shows the holders' current values in the page's widgets.
    virtual void refresh() {}

private:
    BuildContext context_;
    QScrollArea* scroll_;
    QVBoxLayout* outer_;
    QVBoxLayout* column_;
};

// Layout helpers for the columns of the pages.
QWidget* sideGaps(QWidget* item, int gap = 16);  // item between two side gaps, filling the width
QWidget* centredRow(QWidget* item);               // item at its own width, centred
void clearFocusIn(QWidget* root);                 // drops the keyboard focus when it is inside root

}  // namespace ekyc
