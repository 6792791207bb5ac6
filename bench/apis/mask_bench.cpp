// Time of the console's mask (SecretMask::body) on an ordinary answer and on hostile answers of 1 MB and
// of 16 MB (the answer limit): member names with an escape that is none, a text of long numbers and
// e-mail addresses, JSON written inside a message. Each is masked as a console line prints it (bounded)
// and whole (every character read). Goal: a line takes a few milliseconds whatever the answer's size;
// whole, time in proportion to the size.
// Measured (-O2, one core of a loaded 8-core AMD EPYC), the 16 MB answer of 2.4 million invalid names:
// 5 ms as a line, 1.6 s whole; before names were read without a parse exception each and the search
// for e-mail addresses stopped where the line ends, 0.45 s as a line and 26.7 s whole.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "apis/ApiSettings.h"
#include "apis/SecretMask.h"

using namespace ekyc;

namespace {

// Median milliseconds of one call, over at least `minRuns` calls and `minSeconds`.
double medianMs(const std::function<void()>& call, int minRuns = 5, double minSeconds = 0.5) {
    using Clock = std::chrono::steady_clock;
    call();  // warm-up
    std::vector<double> samples;
    const auto start = Clock::now();
    while (static_cast<int>(samples.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        const auto t0 = Clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// `head`, `pattern` repeated to `bytes`, then `tail`: an answer as it would come.
QString repeated(const char* head, const QString& pattern, const char* tail, qsizetype bytes) {
    QString text = QString::fromUtf8(head);
    text.reserve(bytes + pattern.size());
    while (text.size() < bytes) text += pattern;
    return text + QString::fromUtf8(tail);
}

void row(const char* name, const QString& text) {
    QString bounded, whole;
    const double line = medianMs([&] { bounded = SecretMask::body(text); });
    const double all = medianMs([&] { whole = SecretMask::body(text, SecretMask::kWhole); }, 3, 0.0);
    std::printf("  %-46s %8.2f MB  line %8.3f ms  whole %9.1f ms  (%6.1f ms/MB)\n", name, text.size() / 1e6, line, all,
                all / (text.size() / 1e6));
}

}  // namespace

int main() {
    const qsizetype limit = ApiSettings::maxAnswerBytes();
    std::printf("SecretMask::body, a console line (%lld characters) and whole:\n", static_cast<long long>(SecretMask::kLine));
    QString ordinary = QStringLiteral(R"({"status":"SUCCESS","data":{"provinceInfos":[)");
    for (int i = 0; i < 300; ++i)
        ordinary += QStringLiteral(R"({"provinceName":"Tỉnh Số %1","provinceCode":"%1","branchInfos":[{"branchName":)"
                                   R"("Chi nhánh %1","branchAddress":"Số %1 Đường Láng, Đống Đa"}]},)")
                        .arg(i);
    ordinary += QStringLiteral("{}]}}");
    row("ordinary: the province list with branches", ordinary);
    for (const qsizetype bytes : {qsizetype(1) << 20, limit}) {
        const QString size = bytes == limit ? QStringLiteral("16 MB") : QStringLiteral("1 MB");
        std::printf("%s:\n", qPrintable(size));
        row("names with an invalid escape", repeated("{", QStringLiteral(R"("\q":0,)"), R"("end":0})", bytes));
        row("a message of numbers and e-mail addresses",
            repeated(R"({"message":")", QStringLiteral("Gọi 0912 345 678 hoặc an.nguyen@example.vn. "), R"("})", bytes));
        row("JSON inside a message",
            repeated(R"({"message":"lỗi: )", QStringLiteral(R"({\"fullName\":\"NGUYỄN VĂN AN\",\"code\":1} )"), R"("})",
                     bytes));
    }
    return 0;
}
