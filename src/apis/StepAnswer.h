#pragma once
// How every step service turns a response into its answer model.
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/models/JsonFields.h"
#include "helpers/ToastHelper.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace ekyc {

// Status 200: the model, whatever the envelope says. Otherwise ApiError, with the black generic toast
// unless the client has shown the server's own words for this answer: one toast shows at a time, and
// the server's words (a session that has ended, say) are what the customer needs to read.
template <class Model>
Model readStepAnswer(const ApiResponse& response) {
    if (response.statusCode == 200) {
        if (response.decodedBody) return Model::fromJson(*response.decodedBody);
        return Model::fromJson(decodeJsonObject(response.bodyBytes));
    }
    const QString message = QString::fromUtf8(ApiHelper::kGenericError);
    if (!response.serverMessageShown) ToastHelper::show(message);
    throw ApiError(message);
}

// The request and the reading of its answer, for each step service. Requests are held in named
// locals across the co_await: g++ 12 mishandles temporaries there.
template <class Model>
QCoro::Task<Model> postForAnswer(QString path, std::optional<QString> body) {
    QCoro::Task<ApiResponse> request = ApiHelper().post(path, std::move(body));
    const ApiResponse response = co_await std::move(request);
    co_return readStepAnswer<Model>(response);
}

// `logAnswer` false reads through getNoLog (long lists that would flood the console).
template <class Model>
QCoro::Task<Model> getForAnswer(QString path, bool logAnswer = true) {
    const ApiHelper client;
    ApiResponse response;
    if (logAnswer) {
        QCoro::Task<ApiResponse> request = client.get(path);  // tasks start at once: one per branch
        response = co_await std::move(request);
    } else {
        QCoro::Task<ApiResponse> request = client.getNoLog(path);
        response = co_await std::move(request);
    }
    co_return readStepAnswer<Model>(response);
}

}  // namespace ekyc
