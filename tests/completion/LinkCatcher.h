#pragma once
// Receives the addresses the module asks the system to open, for the schemes it is installed for.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace ekyc::test {

class LinkCatcher : public QObject {
    Q_OBJECT
public:
    explicit LinkCatcher(QStringList schemes = {QStringLiteral("https"), QStringLiteral("http")}) : schemes_(schemes) {
        for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~LinkCatcher() override {
        for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QStringList schemes_;
};

}  // namespace ekyc::test
