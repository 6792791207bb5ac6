#include "platform/OnDemandLibrary.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#include <stdexcept>

namespace ekyc {

OnDemandLibrary::OnDemandLibrary(QString name) : name_(std::move(name)) {}

QString OnDemandLibrary::moduleFolder() {
    // The object this function is in: the module's library, or the program when it is linked in.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OnDemandLibrary::moduleFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString OnDemandLibrary::path() const {
    return moduleFolder() + QStringLiteral("/lib") + name_ + QStringLiteral(".so");
}

QFunctionPointer OnDemandLibrary::resolve(const char* symbol) const {
    // A QLibrary does not unload on destruction: once loaded, the library stays.
    QLibrary library(path());
    if (!library.load())
        throw std::runtime_error("cannot load " + path().toStdString() + ": " + library.errorString().toStdString());
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        throw std::runtime_error("no " + std::string(symbol) + " in " + path().toStdString() + ": " +
                                 library.errorString().toStdString());
    return function;
}

}  // namespace ekyc
