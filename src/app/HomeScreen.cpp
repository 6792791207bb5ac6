#include <QWidget>

#include "app/EKycApp.h"
#include "helpers/HostConfigReader.h"

namespace ekyc {

// Until the registration screens exist the home is an empty page that still fetches the
// host's configuration, as the first screen does on opening.
QWidget* createHomeScreen(const BuildContext&, const std::vector<CameraDescription>&) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("home"));
    [](QWidget*) -> QCoro::Task<void> {
        if (auto config = co_await HostConfigReader::request()) HostConfigReader::apply(*config);
    }(page);
    return page;
}

}  // namespace ekyc
