#pragma once
#include <QUrl>

namespace ekyc {

// Opens an address outside the module: the system's browser or the application registered for its
// scheme. False when nothing can open it (the caller then says so to the customer).
class UrlLauncher {
public:
    static bool launch(const QUrl& url);
};

}  // namespace ekyc
