#pragma once
#include <QFunctionPointer>
#include <QString>

namespace ekyc {

// A library of the module's own that carries a heavy dependency (the web engine, the camera stack). It
// lies beside the module's library and is loaded the first time one of its functions is asked for; it
// then stays for the life of the process. UI thread only.
class OnDemandLibrary {
public:
    // `name` as the build names it: "ekyc_web" is libekyc_web.so.
    explicit OnDemandLibrary(QString name);

    // Where the library is looked for.
    QString path() const;
    // The address of one of its exported functions, loading the library first when needed. Throws
    // std::runtime_error with the loader's reason when either cannot be had.
    QFunctionPointer resolve(const char* symbol) const;

    // The folder of the module's own library.
    static QString moduleFolder();

private:
    QString name_;
};

}  // namespace ekyc
