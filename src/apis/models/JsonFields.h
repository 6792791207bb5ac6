#pragma once
// The one reader and writer of the wire models: every model lists its members once in a
// table of fields, and the same table drives fromJson (type checks, defaults, required
// members, lists, payload) and the mirror toJson.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;

namespace ekyc {

// A decoded answer (member order of the answer does not matter when reading).
using Json = nlohmann::json;
// What the models write: members in the model's own order.
using OrderedJson = nlohmann::ordered_json;

// A body that is not a UTF-8 JSON object, or a member of the wrong type or missing.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes an answer body: UTF-8 JSON whose top level is an object. Throws JsonReadError.
Json decodeJsonObject(std::string_view body);
Json decodeJsonObject(const QByteArray& body);
inline Json decodeJsonObject(const char* body) { return decodeJsonObject(std::string_view(body)); }

// Compact JSON text, members in insertion order, non-ASCII written as UTF-8.
QString encodeJson(const OrderedJson& value);

namespace json_fields {

// Deepest nesting an answer may have; real answers stay far below it.
inline constexpr int kMaxDepth = 64;

const char* typeName(const Json& value);
[[noreturn]] void failType(const char* owner, const char* member, const char* expected, const Json& got);
[[noreturn]] void failRequired(const char* owner, const char* member);
QString readText(const char* owner, const char* member, const Json& value);
std::string toStd(const QString& text);

template <class C>
struct Field {
    const char* name;
    // `value` is null when the member is absent or JSON null.
    std::function<void(C&, const Json* value, const char* owner)> read;
    std::function<void(const C&, OrderedJson&)> write;
};

template <class C>
using FieldTable = std::vector<Field<C>>;

enum class Presence { optional, required };

// Factories of the field kinds of the wire tables; C is the class that owns the table.
template <class C>
struct Fields {
    static Field<C> text(const char* name, QString C::*m, QString fallback = {},
                         Presence presence = Presence::optional) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    if (!v) {
                        if (presence == Presence::required) failRequired(owner, name);
                        c.*m = fallback;
                        return;
                    }
                    c.*m = readText(owner, name, *v);
                },
                [=](const C& c, OrderedJson& out) { out[name] = toStd(c.*m); }};
    }
    static Field<C> requiredText(const char* name, QString C::*m) {
        return text(name, m, {}, Presence::required);
    }

    static Field<C> integer(const char* name, qint64 C::*m, qint64 fallback = 0,
                            Presence presence = Presence::optional) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    if (!v) {
                        if (presence == Presence::required) failRequired(owner, name);
                        c.*m = fallback;
                        return;
                    }
                    if (v->is_number_integer() && !v->is_number_unsigned()) {
                        c.*m = v->get<std::int64_t>();
                    } else if (v->is_number_unsigned()) {
                        const auto u = v->get<std::uint64_t>();
                        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                            failType(owner, name, "a 64-bit integer", *v);
                        c.*m = static_cast<qint64>(u);
                    } else {
                        failType(owner, name, "an integer", *v);
                    }
                },
                [=](const C& c, OrderedJson& out) { out[name] = static_cast<std::int64_t>(c.*m); }};
    }

    static Field<C> decimal(const char* name, double C::*m, double fallback = 0.0) {
        return {name, scalarReader<double>(name, m, fallback, &Json::is_number_float, "a decimal number"),
                [=](const C& c, OrderedJson& out) { out[name] = c.*m; }};
    }

    static Field<C> flag(const char* name, bool C::*m, bool fallback = false) {
        return {name, scalarReader<bool>(name, m, fallback, &Json::is_boolean, "a boolean"),
                [=](const C& c, OrderedJson& out) { out[name] = c.*m; }};
    }

    static Field<C> optionalFlag(const char* name, std::optional<bool> C::*m,
                                 std::optional<bool> fallback = std::nullopt) {
        return {name, scalarReader<bool>(name, m, fallback, &Json::is_boolean, "a boolean or null"),
                [=](const C& c, OrderedJson& out) {
                    if (c.*m)
                        out[name] = *(c.*m);
                    else
                        out[name] = nullptr;
                }};
    }

    // A nested object read by E::fromJson; absent or null reads an empty object unless required.
    template <class E>
    static Field<C> object(const char* name, E C::*m, Presence presence = Presence::optional) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    if (!v) {
                        if (presence == Presence::required) failRequired(owner, name);
                        c.*m = E::fromJson(Json::object());
                        return;
                    }
                    if (!v->is_object()) failType(owner, name, "an object", *v);
                    c.*m = E::fromJson(*v);
                },
                [=](const C& c, OrderedJson& out) { out[name] = (c.*m).toJson(); }};
    }

    // An array of objects, each read by E::fromJson in the array's order.
    template <class E>
    static Field<C> list(const char* name, std::vector<E> C::*m) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    std::vector<E> items;
                    if (v) {
                        if (!v->is_array()) failType(owner, name, "an array", *v);
                        items.reserve(v->size());
                        for (const Json& element : *v) {
                            if (!element.is_object()) failType(owner, name, "an array of objects", element);
                            items.push_back(E::fromJson(element));
                        }
                    }
                    c.*m = std::move(items);
                },
                [=](const C& c, OrderedJson& out) {
                    OrderedJson array = OrderedJson::array();
                    for (const E& item : c.*m) array.push_back(item.toJson());
                    out[name] = std::move(array);
                }};
    }

    // An array whose elements must all be strings.
    static Field<C> textList(const char* name, QStringList C::*m) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    QStringList items;
                    if (v) {
                        if (!v->is_array()) failType(owner, name, "an array", *v);
                        items.reserve(static_cast<qsizetype>(v->size()));
                        for (const Json& element : *v) items.push_back(readText(owner, name, element));
                    }
                    c.*m = std::move(items);
                },
                [=](const C& c, OrderedJson& out) {
                    OrderedJson array = OrderedJson::array();
                    for (const QString& item : c.*m) array.push_back(toStd(item));
                    out[name] = std::move(array);
                }};
    }

    // An array whose elements are kept as they came, whatever their types.
    static Field<C> anyList(const char* name, std::vector<Json> C::*m) {
        return {name,
                [=](C& c, const Json* v, const char* owner) {
                    std::vector<Json> items;
                    if (v) {
                        if (!v->is_array()) failType(owner, name, "an array", *v);
                        items.assign(v->begin(), v->end());
                    }
                    c.*m = std::move(items);
                },
                [=](const C& c, OrderedJson& out) {
                    OrderedJson array = OrderedJson::array();
                    for (const Json& item : c.*m) array.push_back(OrderedJson::parse(item.dump()));
                    out[name] = std::move(array);
                }};
    }

private:
    // Absent or null takes the fallback; otherwise the JSON type must match and the value is taken as is.
    template <class T, class Member>
    static auto scalarReader(const char* name, Member C::*m, Member fallback, bool (Json::*isType)() const noexcept,
                             const char* expected) {
        return [=](C& c, const Json* v, const char* owner) {
            if (!v) {
                c.*m = fallback;
                return;
            }
            if (!(v->*isType)()) failType(owner, name, expected, *v);
            c.*m = v->template get<T>();
        };
    }
};

// Reads every member of the table in order; the first failure throws.
template <class C>
void readFields(C& target, const Json& object, const FieldTable<C>& fields, const char* owner) {
    if (!object.is_object()) failType(owner, "(whole)", "an object", object);
    for (const Field<C>& field : fields) {
        const auto it = object.find(field.name);
        const Json* value = (it == object.end() || it->is_null()) ? nullptr : &*it;
        field.read(target, value, owner);
    }
}

template <class C>
C readObject(const Json& object, const FieldTable<C>& fields, const char* owner) {
    C target{};
    readFields(target, object, fields, owner);
    return target;
}

template <class C>
OrderedJson writeObject(const C& source, const FieldTable<C>& fields) {
    OrderedJson out = OrderedJson::object();
    for (const Field<C>& field : fields) field.write(source, out);
    return out;
}

}  // namespace json_fields
}  // namespace ekyc

// fromJson and toJson of a class whose field table is returned by `tableFunction()`.
#define EKYC_JSON_TABLE_METHODS(Class, owner, tableFunction)                                        \
    Class Class::fromJson(const ::ekyc::Json& map) {                                                \
        return ::ekyc::json_fields::readObject(map, tableFunction(), owner);                        \
    }                                                                                               \
    ::ekyc::OrderedJson Class::toJson() const { return ::ekyc::json_fields::writeObject(*this, tableFunction()); }
