/*
 * Supplies the default interpreter factory and defers model creation to the owner's event loop.
 * Every std::exception or null result becomes a logged failure and a null handover.
 */
#include "ekyc_sdk/ai_service/model_loader.h"

#include <QTimer>

#include "platform/Assets.h"
#include "platform/Console.h"

namespace ekyc::sdk {

InterpreterFactory bundledModels() {
    return [](const std::string& assetName) {
        return tflr::Interpreter::fromAsset(Assets::root().toStdString(), assetName);
    };
}

void loadModelLater(QObject* owner, InterpreterFactory factory, std::string assetName,
                    std::function<void(std::unique_ptr<tflr::Interpreter>)> done) {
    // A zero-delay timer with owner as its context runs the lambda on owner's thread once the
    // current call returns.
    QTimer::singleShot(0, owner, [factory = std::move(factory), assetName = std::move(assetName),
                                  done = std::move(done)] {
        std::unique_ptr<tflr::Interpreter> interpreter;
        try {
            interpreter = factory(assetName);
            // A null result is thrown so that it takes the same logged path as a factory error.
            if (!interpreter) throw std::runtime_error("no interpreter for " + assetName);
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("Error while creating interpreter: ") + QString::fromStdString(error.what()));
            interpreter.reset();
        }
        // done is called exactly once, after success or failure; a null pointer means there is no
        // model.
        done(std::move(interpreter));
    });
}

}  // namespace ekyc::sdk
