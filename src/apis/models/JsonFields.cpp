/*
 * Decodes answer bodies into JSON objects in two passes, a bracket count that rejects over-deep
 * nesting and then the nlohmann parser, turning every failure into a JsonReadError whose message
 * leaves out the body's contents. The json_fields helpers give the field tables their type names,
 * their two failure messages and the UTF-8 conversions between QString and std::string; encodeJson
 * writes ordered JSON back as compact text.
 */
#include "apis/models/JsonFields.h"

#include <QByteArray>

namespace ekyc {

namespace {
// Rejects nesting beyond the limit before the parser sees it, so no deep value is ever built.
void checkDepth(std::string_view body) {
    // Counts openers of both kinds outside strings: 65 nested '[' throw at the 65th, while the '['
    // in a string like "a[b" is ignored.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            // A backslash escapes the next character, so the quote in \" does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > json_fields::kMaxDepth)
                    throw JsonReadError("answer nested deeper than " + std::to_string(json_fields::kMaxDepth) + " levels");
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
}
}  // namespace

Json decodeJsonObject(std::string_view body) {
    checkDepth(body);
    Json value;
    try {
        value = Json::parse(body.begin(), body.end());
    } catch (const Json::exception& e) {
        // The parser quotes the token it stopped in, which may be a customer's data or most of the answer:
        // the position and the cause are enough.
        std::string why = e.what();
        // Without the marker, find gives npos and substr keeps the whole message.
        why = why.substr(0, why.find("; last read"));
        throw JsonReadError("answer is not valid UTF-8 JSON: " + why);
    }
    // A valid body such as [1] fails here, named "array".
    if (!value.is_object()) throw JsonReadError(std::string("answer is JSON but not an object: ") + json_fields::typeName(value));
    return value;
}

Json decodeJsonObject(const QByteArray& body) {
    return decodeJsonObject(std::string_view(body.constData(), static_cast<size_t>(body.size())));
}

QString encodeJson(const OrderedJson& value) {
    // Compact output (indent -1), non-ASCII kept as UTF-8, and invalid UTF-8 in a string replaced
    // instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

namespace json_fields {

const char* typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "decimal number";
        case Json::value_t::binary:
            return "binary";
        case Json::value_t::discarded:
            break;
    }
    return "unknown";
}

// Owner "Lead", member "age", expected "an integer" and a string give: Lead: member "age" must be
// an integer, got string.
void failType(const char* owner, const char* member, const char* expected, const Json& got) {
    throw JsonReadError(std::string(owner) + ": member \"" + member + "\" must be " + expected + ", got " +
                        typeName(got));
}

void failRequired(const char* owner, const char* member) {
    throw JsonReadError(std::string(owner) + ": required member \"" + member + "\" is missing or null");
}

QString readText(const char* owner, const char* member, const Json& value) {
    if (!value.is_string()) failType(owner, member, "a string", value);
    const std::string& text = value.get_ref<const std::string&>();
    // The explicit length keeps any embedded NUL characters.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString& text) { return text.toStdString(); }

}  // namespace json_fields
}  // namespace ekyc
