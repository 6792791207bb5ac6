// The back end's reader of multipart forms: a form reads the same whatever pieces its bytes come in
// (split after any byte, or one byte at a time), and a malformed one is refused, from its own source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/FormParser.h"

namespace ekyc::test {
namespace {

using backend::FormParser;

// The defaulted == compares all four strings, so a content split differently but joined the same
// still compares equal.
struct ReadPart {
    std::string name, fileName, contentType, content;
    bool operator==(const ReadPart&) const = default;
};

// Prints only the content's size, since contents hold binary bytes and line breaks.
void PrintTo(const ReadPart& p, std::ostream* out) {
    *out << p.name << "|" << p.fileName << "|" << p.contentType << "|" << p.content.size() << " bytes";
}

// `accepted` starts true and is ANDed with every feed's result, and `finished` is what the parser
// says after the last piece.
struct Reading {
    std::vector<ReadPart> parts;
    bool accepted = true;
    bool finished = false;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* out) {
    *out << (r.accepted ? "accepted" : "refused") << (r.finished ? ", finished" : ", unfinished");
    for (const ReadPart& part : r.parts) {
        *out << "; ";
        PrintTo(part, out);
    }
}

// Feeds `body` in pieces that end at each of `cuts`.
Reading read(const std::string& boundary, const std::string& body, const std::vector<size_t>& cuts) {
    // The first callback opens a new ReadPart for each part head, and the second appends each
    // content piece to the latest part, so one part's content may come in many calls. Both return
    // true.
    Reading reading;
    FormParser parser(
        boundary,
        [&](FormParser::Part part) {
            reading.parts.push_back({part.name, part.fileName, part.contentType, ""});
            return true;
        },
        [&](std::string_view content) {
            // Relies on the parser reporting a part's head before any of its content.
            reading.parts.back().content += content;
            return true;
        });
    // The cuts must rise and stay within the body. For cuts {3, 7}, the pieces are [0,3), [3,7),
    // then [7, end).
    size_t from = 0;
    for (size_t cut : cuts) {
        // Once a feed fails, && skips the later feeds, as a server would stop reading.
        reading.accepted = reading.accepted && parser.feed(std::string_view(body).substr(from, cut - from));
        from = cut;
    }
    // With no cuts, the whole body goes in one feed.
    reading.accepted = reading.accepted && parser.feed(std::string_view(body).substr(from));
    reading.finished = parser.finished();
    return reading;
}

const std::string kBoundary = "ekyc-00000000c0ffee42";

// A part's filename and Content-Type lines are written only when they are non-empty, and the body
// ends with the closing delimiter "--boundary--\r\n".
std::string form(const std::vector<ReadPart>& parts) {
    std::string body;
    for (const ReadPart& part : parts) {
        body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.fileName.empty()) body += "; filename=\"" + part.fileName + "\"";
        body += "\r\n";
        if (!part.contentType.empty()) body += "Content-Type: " + part.contentType + "\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    return body + "--" + kBoundary + "--\r\n";
}

// Contents that hold what a delimiter starts with, short of one.
const std::vector<ReadPart> kParts{
    {"file", "front.jpeg", "file/jpeg",
     "\xFF\xD8\r\n--ekyc-00000000c0ffee4\r\n-\r\n--\r\n\r\n" + std::string(300, 'j')},
    {"note", "", "", ""},
    {"side", "", "text/plain", "--" + kBoundary.substr(0, 10) + "\r"},
};

// A form with `blanks` spaces after its first delimiter, before that line's break.
std::string paddedForm(size_t blanks) {
    // Puts the blanks between the first delimiter and its CRLF. With 3 blanks the body starts
    // "--ekyc-00000000c0ffee42   \r\nContent-Disposition".
    const std::string delimiter = "--" + kBoundary;
    return delimiter + std::string(blanks, ' ') + form(kParts).substr(delimiter.size());
}

struct CutForm {
    const char* name;
    std::string body;
    Reading expected;
};

void PrintTo(const CutForm& c, std::ostream* out) { *out << c.name; }

class CutFormTest : public testing::TestWithParam<CutForm> {};

// The body is read whole, then with every single cut, then one byte at a time, and each reading
// must match the expected one.
TEST_P(CutFormTest, ReadsTheSameWhereverItIsCut) {
    const std::string& body = GetParam().body;
    const Reading& expected = GetParam().expected;
    // If the whole body already reads wrong, the cut loops would only repeat the failure.
    ASSERT_EQ(read(kBoundary, body, {}), expected);
    // Cuts run from 1 to size - 1, so both pieces are non-empty. The loop breaks at the first
    // failure so that one fault does not report for thousands of cuts.
    for (size_t cut = 1; cut < body.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        EXPECT_EQ(read(kBoundary, body, {cut}), expected);
        if (HasFailure()) break;
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < body.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(read(kBoundary, body, everyByte), expected);
}

// Past the head bound, the expected reading is refused and unfinished, with no part reported at
// all.
INSTANTIATE_TEST_SUITE_P(
    Forms, CutFormTest,
    testing::Values(
        CutForm{"ContentsHoldingTheStartOfADelimiter", form(kParts), {kParts, true, true}},
        CutForm{"BlanksAfterADelimiterUpToAPartHeadsBound", paddedForm(FormParser::kMostPartHeadBytes),
                {kParts, true, true}},
        CutForm{"BlanksAfterADelimiterPastAPartHeadsBound", paddedForm(12'000), {{}, false, false}}),
    [](const testing::TestParamInfo<CutForm>& info) { return std::string(info.param.name); });

struct Malformed {
    const char* name;
    std::string body;
    bool accepted, finished;  // what the reading ends with
};

void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

class MalformedFormTest : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedFormTest, IsNotTakenForAWholeForm) {
    const Malformed& malformed = GetParam();
    const Reading reading = read(kBoundary, malformed.body, {});
    EXPECT_EQ(reading.accepted, malformed.accepted);
    EXPECT_EQ(reading.finished, malformed.finished);
}

// Each part has an empty head and the content "x". The instances expect 64 parts accepted and 65
// refused.
std::string manyParts(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) body += "--" + kBoundary + "\r\n\r\nx\r\n";
    return body + "--" + kBoundary + "--\r\n";
}

// Dropping the last 4 bytes removes "--\r\n", so the body ends on the bare delimiter: accepted so
// far, but never finished.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedFormTest,
    testing::Values(
        Malformed{"WithoutItsClosingDelimiter", form(kParts).substr(0, form(kParts).size() - 4), true, false},
        Malformed{"TextAfterADelimiter", "--" + kBoundary + "x\r\n\r\ncontent\r\n--" + kBoundary + "--", false, false},
        Malformed{"APartHeadThatNeverEnds", "--" + kBoundary + "\r\nX-Note: " + std::string(10'000, 'n'), false, false},
        Malformed{"AFieldWithoutAColon", "--" + kBoundary + "\r\nno colon\r\n\r\nx\r\n--" + kBoundary + "--", false,
                  false},
        Malformed{"SixtyFiveParts", manyParts(65), false, false},
        Malformed{"SixtyFourParts", manyParts(64), true, true}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// The parameter name matches in any case, and a quoted value is unquoted with its space and
// semicolon kept. A missing boundary, an empty one, or one of 71 characters (past multipart's 70)
// is refused.
TEST(FormParser, ReadsTheBoundaryOfAContentType) {
    std::string boundary;
    EXPECT_TRUE(FormParser::boundaryOf("multipart/form-data; boundary=" + kBoundary, boundary));
    EXPECT_EQ(boundary, kBoundary);
    EXPECT_TRUE(FormParser::boundaryOf("multipart/form-data; charset=utf-8; BOUNDARY=\"a b;c\"", boundary));
    EXPECT_EQ(boundary, "a b;c");
    EXPECT_FALSE(FormParser::boundaryOf("multipart/form-data", boundary));
    EXPECT_FALSE(FormParser::boundaryOf("multipart/form-data; boundary=", boundary));
    EXPECT_FALSE(FormParser::boundaryOf("multipart/form-data; boundary=" + std::string(71, 'b'), boundary));
}

}  // namespace
}  // namespace ekyc::test
