/*
 * Encodes and decodes QVariant trees in a tagged binary form: a type byte from Type, then its
 * payload in host byte order. Writer appends to a QByteArray. Reader walks a borrowed array with a
 * position and throws CodecError on truncated, unknown or too deeply nested input.
 * StandardMessageCodec handles a single value. StandardMethodCodec writes a method call as two
 * values, and a reply envelope as a 0 tag and a result, or a 1 tag with code, message and details.
 */
#include "platform/StandardCodec.h"

#include <QList>
#include <cstring>

namespace ekyc {
namespace {

// Writer and Reader both use these tags, so changing one changes what existing messages decode to.
enum Type : quint8 {
    kNull = 0, kTrue = 1, kFalse = 2, kInt32 = 3, kInt64 = 4, kLargeInt = 5, kFloat64 = 6, kString = 7,
    kUint8List = 8, kInt32List = 9, kInt64List = 10, kFloat64List = 11, kList = 12, kMap = 13, kFloat32List = 14
};

class Writer {
public:
    QByteArray out;

    void byte(quint8 b) { out.append(static_cast<char>(b)); }
    template <class T>
    void raw(T v) {
        char buf[sizeof(T)];
        std::memcpy(buf, &v, sizeof(T));  // host is little-endian, as is the wire
        out.append(buf, sizeof(T));
    }
    // Sizes under 254 take one byte; up to 65535 take a 254 marker and 16 bits; anything larger
    // takes 255 and 32 bits. For example, 300 is written as 254, 0x2C, 0x01.
    void size(qsizetype n) {
        if (n < 254) {
            byte(static_cast<quint8>(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw<quint16>(static_cast<quint16>(n));
        } else {
            byte(255);
            raw<quint32>(static_cast<quint32>(n));
        }
    }
    // Padding counts from the start of the message buffer; Reader::align counts from the start of
    // its input, so both land on the same byte.
    void align(int to) {
        while (out.size() % to != 0) byte(0);
    }
    void value(const QVariant& v) {
        if (!v.isValid() || v.isNull()) {
            byte(kNull);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
                byte(v.toBool() ? kTrue : kFalse);
                return;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                const qint64 n = v.toLongLong();
                // Values that fit 32 bits take kInt32 and 4 bytes, others kInt64 and 8, so
                // 2147483648 goes out as kInt64.
                if (n >= INT32_MIN && n <= INT32_MAX) {
                    byte(kInt32);
                    raw<qint32>(static_cast<qint32>(n));
                } else {
                    byte(kInt64);
                    raw<qint64>(n);
                }
                return;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                byte(kFloat64);
                // The double is aligned after its tag. In a 3-byte buffer the tag makes 4, four
                // zero bytes pad it to 8, and the value follows.
                align(8);
                raw<double>(v.toDouble());
                return;
            case QMetaType::QString: {
                byte(kString);
                const QByteArray utf8 = v.toString().toUtf8();
                size(utf8.size());
                out.append(utf8);
                return;
            }
            case QMetaType::QByteArray: {
                byte(kUint8List);
                const QByteArray b = v.toByteArray();
                size(b.size());
                out.append(b);
                return;
            }
            case QMetaType::QVariantList: {
                const QVariantList list = v.toList();
                byte(kList);
                size(list.size());
                for (const auto& item : list) value(item);
                return;
            }
            case QMetaType::QVariantMap: {
                const QVariantMap map = v.toMap();
                byte(kMap);
                size(map.size());
                // QVariantMap keys are strings, written in the map's sorted key order.
                for (auto it = map.begin(); it != map.end(); ++it) {
                    value(it.key());
                    value(it.value());
                }
                return;
            }
            default:
                break;
        }
        // Typed lists have no case above, so they are matched here by exact meta type.
        if (v.metaType() == QMetaType::fromType<QList<qint32>>()) {
            typedList<qint32>(kInt32List, v.value<QList<qint32>>(), 4);
        } else if (v.metaType() == QMetaType::fromType<QList<qint64>>()) {
            typedList<qint64>(kInt64List, v.value<QList<qint64>>(), 8);
        } else if (v.metaType() == QMetaType::fromType<QList<double>>()) {
            typedList<double>(kFloat64List, v.value<QList<double>>(), 8);
        } else if (v.metaType() == QMetaType::fromType<QList<float>>()) {
            typedList<float>(kFloat32List, v.value<QList<float>>(), 4);
        } else {
            throw CodecError(std::string("unsupported value type: ") + v.typeName());
        }
    }
    template <class T>
    void typedList(quint8 type, const QList<T>& list, int alignment) {
        byte(type);
        size(list.size());
        // The count comes before the padding, so elements start aligned. A QList<double> of two at
        // offset 0 has a tag and a count, then 6 zero bytes, then 16 bytes of values.
        align(alignment);
        for (T item : list) raw<T>(item);
    }
};

class Reader {
public:
    // Only a reference is kept; the input must outlive the Reader.
    explicit Reader(const QByteArray& in) : in_(in) {}

    bool atEnd() const { return pos_ == in_.size(); }

    quint8 byte() {
        need(1);
        return static_cast<quint8>(in_[pos_++]);
    }
    template <class T>
    T raw() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, in_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    qsizetype size() {
        const quint8 b = byte();
        if (b < 254) return b;
        if (b == 254) return raw<quint16>();
        return static_cast<qsizetype>(raw<quint32>());
    }
    void align(int to) {
        const qsizetype mod = pos_ % to;
        if (mod) {
            need(to - mod);
            pos_ += to - mod;
        }
    }
    QByteArray bytes(qsizetype n) {
        need(n);
        QByteArray b = in_.mid(pos_, n);
        pos_ += n;
        return b;
    }
    QVariant value(int depth = 0) {
        // Nesting beyond 64 levels throws instead of recursing further.
        if (depth > 64) throw CodecError("message nested too deeply");
        const quint8 type = byte();
        switch (type) {
            case kNull: return {};
            case kTrue: return true;
            case kFalse: return false;
            case kInt32: return raw<qint32>();
            case kInt64: return static_cast<qint64>(raw<qint64>());
            // kLargeInt is read exactly like a string, as UTF-8 text.
            case kLargeInt:
            case kString: return QString::fromUtf8(bytes(size()));
            case kFloat64: align(8); return raw<double>();
            case kUint8List: return bytes(size());
            case kInt32List: return QVariant::fromValue(typedList<qint32>(4));
            case kInt64List: return QVariant::fromValue(typedList<qint64>(8));
            case kFloat64List: return QVariant::fromValue(typedList<double>(8));
            case kFloat32List: return QVariant::fromValue(typedList<float>(4));
            case kList: {
                const qsizetype n = size();
                // Checking the count against the remaining bytes before reserving means a corrupt
                // huge count fails as truncated instead of allocating.
                need(n);  // every item takes at least one byte
                QVariantList list;
                list.reserve(n);
                for (qsizetype i = 0; i < n; ++i) list.append(value(depth + 1));
                return list;
            }
            case kMap: {
                const qsizetype n = size();
                // Each entry needs at least one byte for its key and one for its value.
                need(n * 2);
                QVariantMap map;
                for (qsizetype i = 0; i < n; ++i) {
                    const QVariant key = value(depth + 1);
                    // Keys go through toString(), so a non-string key takes its string form, and a
                    // repeated key keeps the last value.
                    map.insert(key.toString(), value(depth + 1));
                }
                return map;
            }
            default:
                throw CodecError("unknown value type " + std::to_string(type));
        }
    }

private:
    template <class T>
    QList<T> typedList(int alignment) {
        const qsizetype n = size();
        align(alignment);
        // The byte check comes before reserve, so an impossible count throws before any
        // allocation.
        need(n * static_cast<qsizetype>(sizeof(T)));
        QList<T> list;
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i) list.append(raw<T>());
        return list;
    }
    void need(qsizetype n) const {
        // Subtracting from the size instead of adding to pos_ keeps the check from overflowing; a
        // negative n from the caller's multiplication is rejected too.
        if (n < 0 || in_.size() - pos_ < n) throw CodecError("message corrupted: truncated");
    }

    const QByteArray& in_;
    qsizetype pos_ = 0;
};

}  // namespace

QByteArray StandardMessageCodec::encode(const QVariant& value) {
    Writer w;
    w.value(value);
    return w.out;
}

QVariant StandardMessageCodec::decode(const QByteArray& bytes) {
    // An empty message decodes to an invalid QVariant instead of throwing; anything left after one
    // value is rejected.
    if (bytes.isEmpty()) return {};
    Reader r(bytes);
    QVariant v = r.value();
    if (!r.atEnd()) throw CodecError("message corrupted: trailing bytes");
    return v;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    Writer w;
    w.value(call.method);
    w.value(call.arguments);
    return w.out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
    Reader r(bytes);
    const QVariant method = r.value();
    const QVariant args = r.value();
    // Both values are read before the check, so a short call fails as truncated first.
    if (method.typeId() != QMetaType::QString || !r.atEnd()) throw CodecError("invalid method call");
    return {method.toString(), args};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QVariant& result) {
    Writer w;
    w.byte(0);
    w.value(result);
    return w.out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const QString& message,
                                                    const QVariant& details) {
    Writer w;
    w.byte(1);
    w.value(code);
    // A null message goes out as null, an empty one as an empty string.
    w.value(message.isNull() ? QVariant() : QVariant(message));
    w.value(details);
    return w.out;
}

QVariant StandardMethodCodec::decodeEnvelope(const QByteArray& bytes) {
    if (bytes.isEmpty()) throw CodecError("expected envelope, got nothing");
    Reader r(bytes);
    const quint8 tag = r.byte();
    if (tag == 0) {
        QVariant result = r.value();
        // A success with bytes left over falls through to the invalid-envelope error.
        if (r.atEnd()) return result;
    } else if (tag == 1) {
        const QVariant code = r.value();
        const QVariant message = r.value();
        const QVariant details = r.value();
        // A fourth value after details is read and discarded.
        if (!r.atEnd()) r.value();  // optional stack trace
        // Only a string code and a fully consumed input give PlatformException; any other tag or
        // shape ends in CodecError.
        if (code.typeId() == QMetaType::QString && r.atEnd())
            throw PlatformException(code.toString(), message.toString(), details);
    }
    throw CodecError("invalid envelope");
}

}  // namespace ekyc
