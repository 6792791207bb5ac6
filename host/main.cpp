// Desktop host: embeds the onboarding module the way a mobile app would, answers its
// channels and closes it when asked.
#include <QApplication>
#include <unistd.h>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

#include "HostChannels.h"
#include "StopSignals.h"
#include "VncDragScroll.h"
#include "app/EKycApp.h"
#include "app/QtMessageConsole.h"
#include "platform/BinaryMessenger.h"
#include "platform/CameraBackends.h"
#include "platform/Platform.h"

namespace {

struct ConfigKey {
    const char* option;
    const char* key;
    bool number;
};
constexpr ConfigKey kConfigKeys[] = {
    {"partner-code", "partner_code", false}, {"color", "color", false},
    {"device-type", "device_type", false},   {"logo", "logo", false},
    {"referral-code", "referral_code", false}, {"campaign-id", "campaign_id", false},
    {"logo-ratio", "logo_ratio", true},      {"env", "env", false},
};

QString buildConfigJson(const QCommandLineParser& parser) {
    QJsonObject config;
    if (parser.isSet("config")) {
        QFile file(parser.value("config"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(parser.value("config")));
            std::exit(2);
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (!doc.isObject()) {
            std::fprintf(stderr, "%s is not a JSON object\n", qPrintable(parser.value("config")));
            std::exit(2);
        }
        config = doc.object();
    }
    for (const auto& k : kConfigKeys) {
        if (!parser.isSet(k.option)) continue;
        const QString value = parser.value(k.option);
        if (k.number)
            config.insert(k.key, value.toDouble());
        else
            config.insert(k.key, value);
    }
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

// The key that holds up the virtual camera's next picture.
const QKeySequence kNextPicture(Qt::Key_F8);
const QString kVirtualPrefix = QStringLiteral("virtual:");

}  // namespace

int main(int argc, char** argv) {
    // Before anything of Qt runs, so that none of its lines (the application's own start included)
    // reaches the console unmasked.
    ekyc::QtMessageConsole::install();
    // Qt's GStreamer backend records only Ogg; its ffmpeg backend records MP4.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The contract's web engine cannot sandbox itself as root (no user namespace is given to root here).
    // The engine is loaded with the contract page, which also sets up the OpenGL context it shares.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // Stopped from outside, the host ends as when the module is closed, so the module's temporary
    // folder does not outlive it. The status is the shell's for a death by that signal.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, [](int signal) {
        std::printf("[host] signal %d, closing the module\n", signal);
        std::fflush(stdout);
        QCoreApplication::exit(128 + signal);
    });
    VncDragScroll dragScroll;
    if (QGuiApplication::platformName() == QLatin1String("vnc")) app.installEventFilter(&dragScroll);
    QApplication::setApplicationName("ekyc-host");

    QCommandLineParser parser;
    parser.setApplicationDescription("Runs the eKYC onboarding module in a phone-sized window.");
    parser.addHelpOption();
    parser.addOption({"config", "JSON file with the host configuration.", "file"});
    for (const auto& k : kConfigKeys) parser.addOption({k.option, QString("Configuration \"%1\".").arg(k.key), "value"});
    parser.addOption({"os", "Platform the module believes it runs on: ios, android or other.", "name", "other"});
    parser.addOption({"close-answer", "What the host answers to a close request (iOS).", "text", "true"});
    parser.addOption({"camera",
                      "Cameras: \"system\" (the machine's, through Qt Multimedia) or \"virtual:PATH[,PATH...]\" (two "
                      "virtual cameras filming the pictures and videos of folders and files in that order; F8 holds "
                      "up the next one).",
                      "source", "system"});
    parser.process(app);

    const QString os = parser.value("os");
    ekyc::Platform::setCurrent(os == "ios" ? ekyc::PlatformKind::ios
                               : os == "android" ? ekyc::PlatformKind::android
                                                 : ekyc::PlatformKind::other);

    ekyc::LocalBinaryMessenger messenger;
    ekyc::BinaryMessenger::setDefaultMessenger(&messenger.moduleSide());
    HostChannels host(messenger.hostSide(), {buildConfigJson(parser), parser.value("close-answer")});

    std::unique_ptr<ekyc::CameraService> cameras;
    std::shared_ptr<ekyc::VirtualScene> scene;
    const QString camera = parser.value("camera");
    if (camera.startsWith(kVirtualPrefix)) {
        try {
            scene = ekyc::VirtualScene::fromPath(camera.mid(kVirtualPrefix.size()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--camera: %s\n", e.what());
            return 2;
        }
        auto report = [](const QString& source) {
            std::printf("[camera] holding up %s (%s: the next one)\n", qPrintable(source),
                        qPrintable(kNextPicture.toString()));
            std::fflush(stdout);
        };
        QObject::connect(scene.get(), &ekyc::VirtualScene::changed, report);
        report(scene->current());
        cameras = ekyc::makeVirtualCameraService(scene);
    } else if (camera == "system") {
        cameras = ekyc::makeSystemCameraService();
    } else {
        std::fprintf(stderr, "--camera: \"system\" or \"virtual:PATH\", not \"%s\"\n", qPrintable(camera));
        return 2;
    }

    std::unique_ptr<ekyc::EKycApp> module;
    auto start = [&]() -> QCoro::Task<void> {
        module = co_await ekyc::ekycMain(*cameras);
        module->setCloseHandler([] {
            std::printf("[host] module closed\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        if (scene) {
            auto* next = new QShortcut(kNextPicture, &module->window());
            next->setContext(Qt::ApplicationShortcut);
            QObject::connect(next, &QShortcut::activated, scene.get(), &ekyc::VirtualScene::showNext);
        }
    };
    QTimer::singleShot(0, [&] { start(); });
    QObject::connect(&host, &HostChannels::finished, [&] {
        std::printf("[host] result received, closing the module\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    const int rc = app.exec();
    module.reset();
    return rc;
}
