#include "helpers/ToastHelper.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "helpers/app_config.h"
#include "helpers/app_func.h"

namespace ekyc {
namespace {

int openToasts = 0;
int displayMsOverride = 0;

// Padding 30/0/30/50 around a 100-high box; the rounded message box sits in its middle.
class ToastSheet : public QWidget {
public:
    ToastSheet(QString message, bool error) : message_(std::move(message)), error_(error) {
        QFont f = font();
        f.setPixelSize(15);
        setFont(f);
        setAttribute(Qt::WA_TranslucentBackground);
        // Read by assistive technology, and by tests to tell which toast opened.
        setAccessibleName(message_);
        setProperty("toastError", error_);
    }
    QSize sizeHint() const override { return {390, 150}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect area(30, 0, width() - 60, 100);
        const QFontMetrics fm(font());
        const int maxText = std::max(0, area.width() - 32);
        const QRect textRect = fm.boundingRect(QRect(0, 0, maxText, 1000), Qt::TextWordWrap | Qt::AlignCenter, message_);
        const int boxW = std::min(area.width(), textRect.width() + 32);
        const int boxH = std::min(area.height(), textRect.height() + 28);
        const QRect box(area.x() + (area.width() - boxW) / 2, area.y() + (area.height() - boxH) / 2, boxW, boxH);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(error_ ? 0xB2E10700 : 0xB2000000));
        p.drawRoundedRect(box, 10, 10);
        p.setPen(Qt::white);
        p.drawText(box.adjusted(16, 14, -16, -14), Qt::TextWordWrap | Qt::AlignCenter, message_);
    }

private:
    QString message_;
    bool error_;
};

}  // namespace

bool ToastHelper::isShowing() { return openToasts > 0; }

void ToastHelper::setDisplayMsForTesting(int ms) { displayMsOverride = ms; }

void ToastHelper::show(const QString& message, bool error) {
    Navigator& navigator = AppConfig::instance().getBuildContext().navigator();
    // One toast at a time: a new one takes the place of any still showing, wherever it stands.
    std::vector<Route*> showing;
    for (Route* open : navigator.routes())
        if (dynamic_cast<ToastSheet*>(open->content())) showing.push_back(open);
    for (Route* old : showing) navigator.removeRoute(old);
    Route* route = navigator.push(new ToastSheet(message, error), RouteOptions::bottomSheet(Qt::transparent));
    ++openToasts;
    QObject::connect(route, &Route::completed, [] { --openToasts; });

    // Each toast closes only itself, whatever has been pushed above it meanwhile.
    QPointer<Route> own(route);
    QPointer<Navigator> nav(&navigator);
    AppFunc::setTimeout(
        [own, nav] {
            if (own && nav && own->isOpen()) nav->removeRoute(own);
        },
        displayMsOverride > 0 ? displayMsOverride : kDisplayMs);
}

}  // namespace ekyc
