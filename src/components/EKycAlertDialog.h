#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/BuildContext.h"
#include "platform/Route.h"

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace ekyc {

// A material alert dialog: a title, a scrolling body and a row of text buttons at its end.
class EKycAlertDialog : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString text;
        std::function<void()> onPressed;  // called after the dialog has closed itself
    };

    // `key` becomes the object name, so the dialog can be found by it.
    EKycAlertDialog(const QString& key, const QString& title, QWidget* body, std::vector<Action> actions);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Pushes it as a dialog route dismissible by a tap outside; an action closes that route
    // (and only it, whatever opened above it meanwhile) before its call.
    static Route* open(const BuildContext& context, EKycAlertDialog* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int bodyHeight(int width) const;
    // The actions stand in one row at the end when they fit, else one under the other.
    bool actionsFitInARow(int width) const;
    int actionsHeight(int width) const;
    void place();

    QLabel* title_;
    QWidget* body_;
    QScrollArea* scroll_;
    std::vector<QAbstractButton*> buttons_;
    std::vector<Action> actionList_;
    BuildContext context_;
    QPointer<Route> route_;
};

// One paragraph of dialog text (plain text, wrapping).
QLabel* dialogParagraph(const QString& text);

}  // namespace ekyc
