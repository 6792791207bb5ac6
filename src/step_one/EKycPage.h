#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/BuildContext.h"

class QScrollArea;
class QVBoxLayout;

namespace ekyc {

class Route;

// A full page of the flow: white, scrolling vertically, with its controls in one centred column.
// A tap on the page outside a control takes the keyboard focus away (the fields then validate).
class EKycPage : public QWidget {
    Q_OBJECT
public:
    explicit EKycPage(BuildContext context, QWidget* parent = nullptr);

    const BuildContext& context() const { return context_; }
    // The navigator's route that shows this page; null while it is not on the navigator.
    Route* route() const;
    // Takes this page off the navigator wherever it stands (dialogs or toasts above stay).
    void close();

protected:
    QVBoxLayout* column() const { return column_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void mousePressEvent(QMouseEvent* event) override;

private:
    BuildContext context_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
};

// A place in a page whose content is built anew from the state holders at each change. The
// replaced content is deleted later (the change may come from one of its own callbacks), and the
// keyboard focus and cursor move to the control of the same name in the new content.
class EKycRebuildSlot : public QWidget {
    Q_OBJECT
public:
    explicit EKycRebuildSlot(QWidget* parent = nullptr);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

private:
    QPointer<QWidget> content_;
};

// Layout helpers for the columns of the pages.
QWidget* sideGaps(QWidget* item, int gap = 16);  // item between two side gaps, filling the width
QWidget* centredRow(QWidget* item);               // item at its own width, centred
void clearFocusIn(QWidget* root);                 // drops the keyboard focus when it is inside root

}  // namespace ekyc
