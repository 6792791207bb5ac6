#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace ekyc {

// The module's plain console prints (stdout). Every control character of a printed text is
// written as an escape ("\n", "\u001b"), so a value from outside cannot start a line of its own;
// the only line breaks are those between the lines of one `printLines`. Tests may divert them.
class Console {
public:
    // One line.
    static void print(const QString& text);
    // One text of several lines.
    static void printLines(const QStringList& lines);
    static void setSink(std::function<void(const QString&)> sink);

    static QString escaped(const QString& text);
};

}  // namespace ekyc
