/*
 * Checks the standard message codec against fixed byte vectors, and the method codec against its
 * call and envelope layouts. Each value case is both encoded and decoded, so the two directions
 * must agree byte for byte. Malformed input must raise CodecError. An error envelope must surface
 * as a PlatformException that carries its code and message.
 */
#include <gtest/gtest.h>

#include "platform/StandardCodec.h"

using namespace ekyc;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped literal silently
// gives a shorter vector rather than failing.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// One row of the round-trip table: a label shown by SCOPED_TRACE, the value, and its exact
// encoding.
struct EncodeCase {
    const char* name;
    QVariant value;
    QByteArray bytes;
};

}  // namespace

TEST(StandardMessageCodec, EncodesAndDecodesKnownByteVectors) {
    // A size of 300 no longer fits in a single size byte, so the last case expects fe followed by
    // 2c01, which is 300 in little-endian order.
    const QByteArray longText(300, 'x');
    const std::vector<EncodeCase> cases = {
        {"null", QVariant(), hex("00")},
        {"true", true, hex("01")},
        {"false", false, hex("02")},
        {"int32", 1, hex("0301000000")},
        {"negative int32", -2, hex("03feffffff")},
        {"int64", QVariant(qint64(1) << 40), hex("040000000000010000")},
        {"double aligned to 8", 1.5, hex("0600000000000000000000000000f83f")},
        {"string", QString("hello"), hex("070568656c6c6f")},
        {"utf-8 string", QString::fromUtf8("Đ"), hex("0702c490")},
        {"bytes", QByteArray("\x01\x02", 2), hex("08020102")},
        {"list", QVariantList{1, QString("a")}, hex("0c02030100000007016" "1")},
        {"map", QVariantMap{{"a", 1}}, hex("0d01070161030100000" "0")},
        {"size 300 takes three bytes", QString::fromLatin1(longText), hex("07fe2c01") + longText},
    };
    // Every row is checked both ways: encoding must reproduce the bytes exactly, and decoding
    // those bytes must give back an equal QVariant.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared as hex text, so a mismatch prints readably.
        EXPECT_EQ(StandardMessageCodec::encode(c.value).toHex(), c.bytes.toHex());
        EXPECT_EQ(StandardMessageCodec::decode(c.bytes), c.value);
    }
}

TEST(StandardMessageCodec, AlignsTypedListsAndDoublesInsideContainers) {
    // [1.5] in a list: type 0c, size 1, type 06, then padding to offset 8.
    const QByteArray bytes = StandardMessageCodec::encode(QVariantList{1.5});
    // The three header bytes end at offset 3, so five zero bytes pad the double to offset 8,
    // counted from the start of the message.
    EXPECT_EQ(bytes.toHex(), hex("0c01060000000000000000000000f83f").toHex());
    EXPECT_EQ(StandardMessageCodec::decode(bytes), QVariant(QVariantList{1.5}));

    const QList<double> doubles{2.0};
    const QByteArray typed = StandardMessageCodec::encode(QVariant::fromValue(doubles));
    // A QList<double> is written as tag 0b and its size, then six zero bytes, then 2.0 at offset
    // 8, with no type byte per element.
    EXPECT_EQ(typed.toHex(), hex("0b010000000000000000000000000040").toHex());
    EXPECT_EQ(StandardMessageCodec::decode(typed).value<QList<double>>(), doubles);
}

TEST(StandardMessageCodec, RejectsMalformedMessages) {
    // Each input is cut short, has an unknown type byte, leaves bytes over, or states a size its
    // bytes cannot fill; every one must throw rather than return a value.
    for (const char* bad : {"03010000", "0705616263", "0c05", "ff", "0bff", "0d0107016103", "0301000000ff",
                            "07ff00000080"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StandardMessageCodec::decode(hex(bad)), CodecError);
    }
}

TEST(StandardMethodCodec, EncodesCallsAndEnvelopes) {
    // A call is the method name as a string (tag 07, length 0a), then the arguments; empty
    // arguments become the single null byte 00.
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"set_config", {}}).toHex(),
              hex("070a7365745f636f6e66696700").toHex());

    const MethodCall call = StandardMethodCodec::decodeMethodCall(
        StandardMethodCodec::encodeMethodCall({"close", QVariantMap{{"data", QString("EKyc Closing")}}}));
    EXPECT_EQ(call.method, "close");
    EXPECT_EQ(call.arguments.toMap().value("data").toString(), "EKyc Closing");

    // A success envelope is 00 followed by the encoded result.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(QString("true")).toHex(), hex("00070474727565").toHex());
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(hex("00070474727565")), QVariant(QString("true")));

    const QByteArray error = StandardMethodCodec::encodeErrorEnvelope("E1", "broken");
    // An error envelope is 01, then the code and the message as strings, then 00 for the absent
    // details.
    EXPECT_EQ(error.toHex(), hex("0107024531070662726f6b656e00").toHex());
    try {
        StandardMethodCodec::decodeEnvelope(error);
        FAIL() << "an error envelope must throw";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), "E1");
        EXPECT_EQ(e.message(), "broken");
    }
    // Neither an unknown envelope tag nor an empty buffer may decode.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex("02")), CodecError);
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(QByteArray()), CodecError);
}
