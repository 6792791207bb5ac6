// Time of the console's mask (SecretMask::body) on an ordinary answer and on hostile answers of 1 MB and
// of 16 MB (the answer limit): member names with an escape that is none, a text of long numbers and
// e-mail addresses, JSON written inside a message. Arguments: the answer's size in bytes, then 0 to mask
// it as a console line prints it, 1 to mask it whole. Goal: a line takes a few milliseconds whatever the
// answer's size; whole, time in proportion to the size.
// Measured (-O2, one core of a loaded 8-core AMD EPYC), the 16 MB answer of 2.4 million invalid names:
// 6 ms as a line, 1.6 s whole; before names were read without a parse exception each and the search
// for e-mail addresses stopped where the line ends, 0.45 s as a line and 26.7 s whole.
#include <QString>
#include <benchmark/benchmark.h>

#include "apis/ApiSettings.h"
#include "apis/SecretMask.h"

using namespace ekyc;

namespace {

// `head`, `pattern` repeated to `bytes`, then `tail`: an answer as it would come.
QString repeated(const char* head, const QString& pattern, const char* tail, qsizetype bytes) {
    QString text = QString::fromUtf8(head);
    text.reserve(bytes + pattern.size());
    while (text.size() < bytes) text += pattern;
    return text + QString::fromUtf8(tail);
}

QString invalidNames(qsizetype bytes) { return repeated("{", QStringLiteral(R"("\q":0,)"), R"("end":0})", bytes); }

QString numbersAndAddresses(qsizetype bytes) {
    return repeated(R"({"message":")", QStringLiteral("Gọi 0912 345 678 hoặc an.nguyen@example.vn. "), R"("})", bytes);
}

QString jsonInAMessage(qsizetype bytes) {
    return repeated(R"({"message":"lỗi: )", QStringLiteral(R"({\"fullName\":\"NGUYỄN VĂN AN\",\"code\":1} )"), R"("})", bytes);
}

// The province list with its branches, the largest real answer.
QString ordinary(qsizetype) {
    QString text = QStringLiteral(R"({"status":"SUCCESS","data":{"provinceInfos":[)");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral(R"({"provinceName":"Tỉnh Số %1","provinceCode":"%1","branchInfos":[{"branchName":)"
                               R"("Chi nhánh %1","branchAddress":"Số %1 Đường Láng, Đống Đa"}]},)")
                    .arg(i);
    return text + QStringLiteral("{}]}}");
}

// state.range(0): the answer's size in bytes; state.range(1): 1 to mask it whole, 0 as a console line.
void mask(benchmark::State& state, QString (*answer)(qsizetype)) {
    const QString text = answer(state.range(0));
    const qsizetype bound = state.range(1) ? SecretMask::kWhole : SecretMask::kLine;
    for (auto _ : state) benchmark::DoNotOptimize(SecretMask::body(text, bound));
    state.counters["MB"] = double(text.size()) / 1e6;
}

const int64_t kAnswerLimit = ApiSettings::maxAnswerBytes();

void sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t whole : {0, 1})
        for (const int64_t bytes : {int64_t(1) << 20, kAnswerLimit}) b->Args({bytes, whole});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK_CAPTURE(mask, ordinary, ordinary)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mask, invalid_names, invalidNames)->Apply(sizes);
BENCHMARK_CAPTURE(mask, numbers_and_addresses, numbersAndAddresses)->Apply(sizes);
BENCHMARK_CAPTURE(mask, json_in_a_message, jsonInAMessage)->Apply(sizes);

BENCHMARK_MAIN();
