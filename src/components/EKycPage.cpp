#include "components/EKycPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/Navigator.h"

namespace ekyc {

EKycPage::EKycPage(BuildContext context, QWidget* parent)
    : QWidget(parent), context_(context), scroll_(new QScrollArea(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A tap on a control that takes no focus must not hand it to the scroll area (the field would
    // lose it, and check itself, under the customer's finger).
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    // Scrolled by wheel, drag or focus as on the phone; a bar would take width from the fixed-width tables.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    outer_ = new QVBoxLayout(body);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    // The controls at the top, any spare height below them. Not an alignment: an aligned layout gets
    // only its size hint, which is less than what wrapping texts need, and squeezes its rows.
    column_ = new QVBoxLayout;
    column_->setSpacing(0);
    outer_->addLayout(column_);
    outer_->addStretch(1);
    scroll_->setWidget(body);
    body->setAutoFillBackground(false);  // the scroll area turns it on; the page paints its own
}

Route* EKycPage::route() const {
    return context_.isValid() ? context_.navigator().routeOf(this) : nullptr;
}

void EKycPage::close() {
    if (Route* own = route()) context_.navigator().removeRoute(own);
}

void EKycPage::setFixedHeader(QWidget* header) {
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header);
}

void EKycPage::centreVertically() { outer_->insertStretch(0, 1); }

void EKycPage::listenTo(ChangeNotifier& holder) {
    connect(&holder, &ChangeNotifier::changed, this, &EKycPage::refresh);
}

void EKycPage::mousePressEvent(QMouseEvent* event) {
    clearFocusIn(this);
    QWidget::mousePressEvent(event);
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

bool EKycPage::isTopPage() const { return context().navigator().isTopPage(this); }

void clearFocusIn(QWidget* root) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == root || root->isAncestorOf(focus))) focus->clearFocus();
}

}  // namespace ekyc
