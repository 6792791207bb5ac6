#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace ekyc {

// The module's plain console prints (stdout). Every control character of a printed text is
// written as an escape ("\n", "\u001b"), so a value from outside cannot start a line of its own;
// the only line breaks are those between the lines of one `printLines`. A line is cut at
// kMaxLineChars and ends with how many characters were left out. Tests may divert the lines.
class Console {
public:
    // Four times the largest answer of the back end, the province list with its branches (about
    // 29,000 characters): every real answer prints whole, while an answer of many megabytes costs a
    // few hundred kilobytes at most.
    static constexpr qsizetype kMaxLineChars = 128 * 1024;

    // One line.
    static void print(const QString& text);
    // One text of several lines.
    static void printLines(const QStringList& lines);
    static void setSink(std::function<void(const QString&)> sink);

    static QString escaped(const QString& text);
    // How many characters a text takes once printed, its escapes included.
    static qsizetype printedSize(QChar c);
    static qsizetype printedSize(QStringView text);
    // What ends a text cut short: how many of its characters were left out.
    static QString leftOutNote(qsizetype count);
};

}  // namespace ekyc
