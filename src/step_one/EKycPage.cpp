/*
 * Provides the page shell of the flow and the helpers its pages share. EKycPage puts a top-aligned
 * body column inside a scroll area with no bars, and finds its route through the context's
 * navigator. EKycRebuildSlot swaps its content for a rebuilt one while keeping the keyboard focus
 * on the control of the same object name, with the cursor where it was. The free helpers wrap a
 * widget in a row with side margins or centre it between stretches, and drop the focus inside a
 * widget.
 */
#include "step_one/EKycPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/EKycTextInput.h"
#include "platform/Navigator.h"

namespace ekyc {

EKycPage::EKycPage(BuildContext context, QWidget* parent)
    : QWidget(parent), context_(context), scroll_(new QScrollArea(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The body is resized to the viewport, so its width follows the page and only its height
    // scrolls.
    scroll_->setWidgetResizable(true);
    // Scrolled by wheel, drag or focus as on the phone; a bar would take width from the fixed-width tables.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(body);
    body->setAutoFillBackground(false);  // the scroll area turns it on; the page paints its own
}

Route* EKycPage::route() const {
    // Without a valid context there is no navigator to ask, so the page counts as off it.
    return context_.isValid() ? context_.navigator().routeOf(this) : nullptr;
}

void EKycPage::close() {
    if (Route* own = route()) context_.navigator().removeRoute(own);
}

void EKycPage::mousePressEvent(QMouseEvent* event) {
    // Reached only by presses that no child control took, so a tap on empty page space ends
    // editing before the default handling runs.
    clearFocusIn(this);
    QWidget::mousePressEvent(event);
}

EKycRebuildSlot::EKycRebuildSlot(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

namespace {

// The name under which the focused control is found again: its own or its nearest named parent's.
QString focusKey(QWidget* focus, QWidget* root) {
    // Walks up from the focused widget through root itself and stops above it. A focus with no
    // named ancestor inside root gives an empty key, and then nothing is restored.
    for (QWidget* w = focus; w && w != root->parentWidget(); w = w->parentWidget())
        if (!w->objectName().isEmpty()) return w->objectName();
    return {};
}

QWidget* focusTarget(QWidget* root, const QString& key, bool wantsLineEdit) {
    QWidget* named = root->objectName() == key ? root : root->findChild<QWidget*>(key);
    // When a line edit had the focus but the name belongs to a wrapper, the focus goes to the
    // first line edit inside that wrapper.
    if (!named || !wantsLineEdit || qobject_cast<QLineEdit*>(named)) return named;
    auto* edit = named->findChild<QLineEdit*>();
    return edit ? edit : named;
}

}  // namespace

void EKycRebuildSlot::setContent(QWidget* content) {
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = content_ && focus && (content_ == focus || content_->isAncestorOf(focus));
    const QString key = focusInside ? focusKey(focus, content_) : QString();
    auto* focusedEdit = focusInside ? qobject_cast<QLineEdit*>(focus) : nullptr;
    const int cursor = focusedEdit ? focusedEdit->cursorPosition() : -1;

    if (content_) {
        // The old controls are going: their loss of focus is not the user's doing.
        for (auto* input : content_->findChildren<EKycTextInput*>()) input->setOnFocusLost(nullptr);
        // The focus is cleared while the old content is still in place, after its focus-lost
        // callbacks have been removed.
        if (focusInside) focus->clearFocus();
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
    content->show();

    if (key.isEmpty()) return;
    if (QWidget* target = focusTarget(content, key, focusedEdit != nullptr)) {
        target->setFocus(Qt::OtherFocusReason);
        // The old cursor is clamped to the new text: a cursor at 8 in a text now 5 long lands at
        // 5.
        if (auto* edit = qobject_cast<QLineEdit*>(target); edit && cursor >= 0)
            edit->setCursorPosition(qMin(cursor, int(edit->text().size())));
    }
}

QWidget* sideGaps(QWidget* item, int gap) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(gap, 0, gap, 0);
    layout->setSpacing(0);
    layout->addWidget(item);
    return row;
}

QWidget* centredRow(QWidget* item) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(item);
    layout->addStretch(1);
    return row;
}

void clearFocusIn(QWidget* root) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == root || root->isAncestorOf(focus))) focus->clearFocus();
}

}  // namespace ekyc
