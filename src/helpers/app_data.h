#pragma once
#include <QHash>
#include <QString>
#include <any>
#include <optional>
#include <stdexcept>

namespace ekyc {

// The session's values for the whole run; the bearer token lives under "JWT".
class AppData {
public:
    static AppData& instance();

    void setValue(const QString& key, std::any value) { values_.insert(key, std::move(value)); }

    // None when the key is absent; a value of another type is a programming error (throws).
    template <class T>
    std::optional<T> getValue(const QString& key) const {
        auto it = values_.find(key);
        if (it == values_.end() || !it->has_value()) return std::nullopt;
        if (const T* value = std::any_cast<T>(&*it)) return *value;
        throw std::logic_error("AppData value of another type under " + key.toStdString());
    }

private:
    AppData() = default;
    QHash<QString, std::any> values_;
};

}  // namespace ekyc
