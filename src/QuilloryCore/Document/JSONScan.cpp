/*
 * Finds where values begin and end in raw JSON text without building anything from them, and
 * separately checks whether a text is one well-formed value. member() walks the top level of an
 * object by jumping over values with skipValue(), and array() hands the value it finds to
 * elements(), which records the byte range of each entry. The jumps are lenient: they follow only
 * quotes, brackets and separators, so a range may cover malformed text until isValid() has
 * accepted it. Ranges end one past their last byte and index the view that was passed in.
 */
#include "JSONScan.h"

#include <cctype>

namespace JSONScan {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isOpening(char c)
{
    return c == '{' || c == '[';
}

bool isClosing(char c)
{
    return c == '}' || c == ']';
}

// Every byte read goes through this check first.
bool inside(QByteArrayView bytes, qsizetype i)
{
    return i >= 0 && i < bytes.size();
}

bool isByteAt(QByteArrayView bytes, qsizetype i, char c)
{
    return inside(bytes, i) && bytes[i] == c;
}

// Needs i on an opening bracket. Both kinds share one depth and are not matched against each
// other, so [1} counts as closed here; telling them apart is left to isValid().
std::optional<qsizetype> skipContainer(QByteArrayView bytes, qsizetype i)
{
    int depth = 0;
    qsizetype j = i;
    while (inside(bytes, j)) {
        const char c = bytes[j];
        if (c == '"') {
            // A bracket inside a string must not count: in ["]"] the depth reaches zero at index
            // 4, not at index 2.
            const std::optional<qsizetype> end = skipString(bytes, j);
            if (!end)
                return std::nullopt;
            j = *end;
            continue;
        }
        if (isOpening(c)) {
            ++depth;
        } else if (isClosing(c)) {
            --depth;
            if (depth == 0)
                return j + 1;
        }
        ++j;
    }
    return std::nullopt;
}

std::optional<qsizetype> skipScalar(QByteArrayView bytes, qsizetype i)
{
    qsizetype j = i;
    while (inside(bytes, j) && bytes[j] != ',' && !isClosing(bytes[j]) && !isSpace(bytes[j]))
        ++j;
    // A comma or closing bracket where a value should stand gives nothing. This also guarantees
    // progress: on a stray } elements() would otherwise append empty ranges without end.
    if (j == i)
        return std::nullopt;
    return j;
}

} // namespace

qsizetype skipSpace(QByteArrayView bytes, qsizetype i)
{
    while (inside(bytes, i) && isSpace(bytes[i]))
        ++i;
    return i;
}

// Needs i on the opening quote and returns the index after the closing one, or nothing when the
// string does not end.
std::optional<qsizetype> skipString(QByteArrayView bytes, qsizetype i)
{
    qsizetype j = i + 1;
    while (inside(bytes, j)) {
        const char c = bytes[j];
        // Jumping two bytes keeps an escaped quote from ending the string. A backslash as the last
        // byte moves j past the end, which inside() catches on the next round.
        if (c == '\\')
            j += 2;
        else if (c == '"')
            return j + 1;
        else
            ++j;
    }
    return std::nullopt;
}

std::optional<qsizetype> skipValue(QByteArrayView bytes, qsizetype i)
{
    if (!inside(bytes, i))
        return std::nullopt;
    const char c = bytes[i];
    if (c == '"')
        return skipString(bytes, i);
    if (isOpening(c))
        return skipContainer(bytes, i);
    return skipScalar(bytes, i);
}

// Needs i on the opening bracket. For [1, {"a":2}] the ranges are 1 to 2 and 4 to 11, and
// closeIndex is 11. Commas are skipped wherever they stand, so repeated or missing ones go
// unnoticed here.
std::optional<ArrayRanges> elements(QByteArrayView bytes, qsizetype i)
{
    ArrayRanges result;
    qsizetype j = skipSpace(bytes, i + 1);
    while (inside(bytes, j)) {
        const char c = bytes[j];
        if (c == ',') {
            j = skipSpace(bytes, j + 1);
        } else if (c == ']') {
            result.closeIndex = j;
            return result;
        } else {
            const std::optional<qsizetype> end = skipValue(bytes, j);
            if (!end)
                return std::nullopt;
            result.ranges.push_back({j, *end});
            j = skipSpace(bytes, *end);
        }
    }
    return std::nullopt;
}

// Returns the value of the first member whose name matches byte for byte, so a name spelt with
// escapes does not match. Names inside nested values are not considered, because each value is
// jumped whole, and the text after the match is not looked at.
std::optional<ByteRange> member(QByteArrayView utf8Key, QByteArrayView bytes)
{
    qsizetype j = skipSpace(bytes, 0);
    if (!isByteAt(bytes, j, '{'))
        return std::nullopt;
    j = skipSpace(bytes, j + 1);
    while (inside(bytes, j)) {
        if (bytes[j] == ',') {
            j = skipSpace(bytes, j + 1);
            continue;
        }
        if (bytes[j] != '"')
            return std::nullopt;
        const std::optional<qsizetype> nameEnd = skipString(bytes, j);
        if (!nameEnd)
            return std::nullopt;
        const qsizetype colon = skipSpace(bytes, *nameEnd);
        if (!isByteAt(bytes, colon, ':'))
            return std::nullopt;
        const qsizetype value = skipSpace(bytes, colon + 1);
        const std::optional<qsizetype> valueEnd = skipValue(bytes, value);
        if (!valueEnd)
            return std::nullopt;
        // The slice drops both quotes: for {"kind":1} j is 1 and nameEnd is 7, which leaves the 4
        // bytes of kind.
        if (bytes.sliced(j + 1, *nameEnd - j - 2) == utf8Key)
            return ByteRange{value, *valueEnd};
        j = skipSpace(bytes, *valueEnd);
    }
    return std::nullopt;
}

std::optional<ArrayRanges> array(QByteArrayView utf8Key, QByteArrayView bytes)
{
    const std::optional<ByteRange> value = member(utf8Key, bytes);
    // The start can be read without a bounds check, since a range from member() covers at least
    // one byte.
    if (!value || bytes[value->start] != '[')
        return std::nullopt;
    return elements(bytes, value->start);
}

namespace {

// Recursive descent over the grammar of a JSON text, one byte at a time.
class Validator
{
public:
    explicit Validator(QByteArrayView bytes) : m_bytes(bytes) {}

    // Meant for one call on a fresh Validator, as neither the position nor the depth is reset. The
    // final comparison refuses anything after the value, such as the second object in {} {}.
    bool isOneValue()
    {
        skipWhitespace();
        if (!value())
            return false;
        skipWhitespace();
        return m_at == m_bytes.size();
    }

private:
    // Bounds the recursion between value() and container(), so deeply nested text fails instead of
    // exhausting the stack; the 1025th open level is refused.
    static constexpr int maxDepth = 1024;

    bool atByte(char c) const { return inside(m_bytes, m_at) && m_bytes[m_at] == c; }
    bool take(char c)
    {
        if (!atByte(c))
            return false;
        ++m_at;
        return true;
    }
    void skipWhitespace() { m_at = skipSpace(m_bytes, m_at); }
    bool atDigit() const { return inside(m_bytes, m_at) && m_bytes[m_at] >= '0' && m_bytes[m_at] <= '9'; }
    bool digits()
    {
        if (!atDigit())
            return false;
        while (atDigit())
            ++m_at;
        return true;
    }

    bool value()
    {
        if (!inside(m_bytes, m_at))
            return false;
        switch (m_bytes[m_at]) {
        case '{':
            return container('}', true);
        case '[':
            return container(']', false);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    // An object's members are a string, a colon and a value; an array's elements are values.
    bool container(char close, bool isObject)
    {
        if (++m_depth > maxDepth)
            return false;
        ++m_at;
        skipWhitespace();
        if (!take(close)) {
            do {
                skipWhitespace();
                if (isObject) {
                    if (!string())
                        return false;
                    skipWhitespace();
                    if (!take(':'))
                        return false;
                    skipWhitespace();
                }
                // A value has to follow each comma, so [1,] fails here when value() meets the
                // closing bracket.
                if (!value())
                    return false;
                skipWhitespace();
            } while (take(','));
            if (!take(close))
                return false;
        }
        --m_depth;
        return true;
    }

    bool string()
    {
        if (!take('"'))
            return false;
        while (inside(m_bytes, m_at)) {
            // The conversion to uchar keeps bytes from 0x80 up, the parts of multi-byte
            // characters, from looking like negative control codes where char is signed. Whether
            // they form valid UTF-8 is not checked here.
            const uchar c = uchar(m_bytes[m_at++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\' && !escape())
                return false;
        }
        return false;
    }

    bool escape()
    {
        if (!inside(m_bytes, m_at))
            return false;
        const char c = m_bytes[m_at++];
        if (c != 'u')
            return QByteArrayView("\"\\/bfnrt").contains(c);
        // Only the four hex digits are checked, not whether surrogates come in pairs.
        for (int k = 0; k < 4; ++k, ++m_at) {
            if (!inside(m_bytes, m_at) || !std::isxdigit(uchar(m_bytes[m_at])))
                return false;
        }
        return true;
    }

    bool number()
    {
        take('-');
        // A leading zero stands alone: for 01 this takes the 0 and number() succeeds, and the 1
        // left over makes the caller fail. Bytes that can start no value also end up here through
        // value() and are refused.
        if (!take('0') && !digits())
            return false;
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            return digits();
        }
        return true;
    }

    bool word(QByteArrayView text)
    {
        // Slicing is within bounds because value() has checked m_at. Only the prefix is compared,
        // so the x of truex is left for the caller to refuse.
        if (m_bytes.sliced(m_at).startsWith(text)) {
            m_at += text.size();
            return true;
        }
        return false;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    int m_depth = 0;
};

} // namespace

bool isValid(QByteArrayView bytes)
{
    return Validator(bytes).isOneValue();
}

} // namespace JSONScan
