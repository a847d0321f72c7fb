#include "JSONScan.h"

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

std::optional<qsizetype> skipContainer(QByteArrayView bytes, qsizetype i)
{
    int depth = 0;
    qsizetype j = i;
    while (inside(bytes, j)) {
        const char c = bytes[j];
        if (c == '"') {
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

std::optional<qsizetype> skipString(QByteArrayView bytes, qsizetype i)
{
    qsizetype j = i + 1;
    while (inside(bytes, j)) {
        const char c = bytes[j];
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

std::optional<ArrayRanges> array(QByteArrayView utf8Key, QByteArrayView bytes)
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
        if (!inside(bytes, value))
            return std::nullopt;
        if (bytes.sliced(j + 1, *nameEnd - j - 2) == utf8Key) {
            if (bytes[value] != '[')
                return std::nullopt;
            return elements(bytes, value);
        }
        const std::optional<qsizetype> valueEnd = skipValue(bytes, value);
        if (!valueEnd)
            return std::nullopt;
        j = skipSpace(bytes, *valueEnd);
    }
    return std::nullopt;
}

} // namespace JSONScan
