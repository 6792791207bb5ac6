#include "support/Toasts.h"

#include <QVariant>
#include <QWidget>

#include "platform/Navigator.h"

namespace ekyc::test {

std::ostream& operator<<(std::ostream& os, const Toast& t) {
    return os << (t.error ? "red \"" : "black \"") << t.message.toStdString() << "\"";
}

void recordNewToasts(const Navigator& navigator, std::vector<Toast>& toasts) {
    for (Route* route : navigator.routes()) {
        if (route->property("recorded").toBool() || !route->content()) continue;
        route->setProperty("recorded", true);
        const QVariant error = route->content()->property("toastError");
        if (error.isValid()) toasts.push_back({route->content()->accessibleName(), error.toBool()});
    }
}

}  // namespace ekyc::test
