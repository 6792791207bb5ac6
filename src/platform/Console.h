#pragma once
#include <QString>
#include <functional>

namespace ekyc {

// The module's plain console prints (stdout, one line each). Tests may divert them.
class Console {
public:
    static void print(const QString& text);
    static void setSink(std::function<void(const QString&)> sink);
};

}  // namespace ekyc
