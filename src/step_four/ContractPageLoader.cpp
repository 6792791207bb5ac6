#include "step_four/ContractPageLoader.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <exception>

#include "platform/Console.h"
#include "platform/OnDemandLibrary.h"

QT_BEGIN_NAMESPACE
// Qt's own setter of the application-wide shared context (exported by Qt GUI; Qt WebEngine uses it too).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace ekyc {
namespace {

// Qt WebEngine draws through an OpenGL context shared with the application's, which Qt makes at start
// when asked to (Qt::AA_ShareOpenGLContexts) at the cost of loading the OpenGL stack before the first
// page. It is made here instead, just before the engine is loaded, so that the engine finds it ready.
void shareOpenGLContexts() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

}  // namespace

QWidget* createContractPage(const BuildContext& context) {
    try {
        shareOpenGLContexts();
        const auto create = reinterpret_cast<contract_library::CreatePage>(
            OnDemandLibrary(contract_library::kName).resolve(contract_library::kCreatePage));
        return create(&context);
    } catch (const std::exception& e) {
        Console::print(QStringLiteral("Contract page unavailable: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
}

}  // namespace ekyc
