#pragma once
#include <QString>

#include "apis/models/JsonFields.h"

namespace ekyc {

// The envelope of every answer; also the answer model of the two step-four submissions.
struct BaseResponseModel {
    QString status;
    QString code;
    QString message;
    QString path;
    QString requestId;

    static BaseResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

// Which envelope members a model requires (absent or null fails); the others read as "". "path" and
// "requestId" are never required: nothing reads them, and an answer is not refused for them.
struct EnvelopeRule {
    bool status = false;
    bool code = false;
    bool message = false;
};

// The five envelope fields for a model C that extends BaseResponseModel.
template <class C>
json_fields::FieldTable<C> envelopeFields(EnvelopeRule required = {}) {
    using F = json_fields::Fields<C>;
    auto text = [](const char* name, QString C::*m, bool isRequired) {
        return F::text(name, m, {}, isRequired ? json_fields::Presence::required : json_fields::Presence::optional);
    };
    return {text("status", &C::status, required.status), text("code", &C::code, required.code),
            text("message", &C::message, required.message), text("path", &C::path, false),
            text("requestId", &C::requestId, false)};
}

// The envelope fields followed by the payload "data", read from {} when absent or null.
template <class C>
json_fields::FieldTable<C> envelopeWithData(EnvelopeRule required = {}) {
    auto fields = envelopeFields<C>(required);
    fields.push_back(json_fields::Fields<C>::object("data", &C::data));
    return fields;
}

}  // namespace ekyc
