#include "app/QtMessageConsole.h"

#include <QtGlobal>

#include "apis/SecretMask.h"
#include "platform/Console.h"

namespace ekyc {
namespace {

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return "debug";
        case QtInfoMsg: return "info";
        case QtWarningMsg: return "warning";
        case QtCriticalMsg: return "critical";
        case QtFatalMsg: return "fatal";
    }
    return "message";
}

void print(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A message raised while one is printed (by the console itself) would wait on the console's own lock.
    thread_local bool printing = false;
    if (printing) return;
    printing = true;
    const char* category = context.category && qstrcmp(context.category, "default") != 0 ? context.category : "Qt";
    Console::print(QStringLiteral("%1 %2: ").arg(QLatin1String(category), QLatin1String(levelName(type))) +
                   SecretMask::anyText(message));
    printing = false;
}

}  // namespace

void QtMessageConsole::install() { qInstallMessageHandler(print); }

}  // namespace ekyc
