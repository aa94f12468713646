/*
 * Finds where JSON values begin and end by scanning bytes, without converting them.
 * arrayElements() and memberText() walk the top level only: skipSpace() moves between tokens and
 * skipValue() jumps over a whole value, however deeply nested, with skipString() handling quoted
 * text. The helpers take an index and return the index just past what they skipped. The text must
 * already have passed a real parser, because the scan does not check syntax.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace jsontext {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int skipSpace(const QByteArray& text, int at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// Past the closing quote of the string that starts at `at`.
int skipString(const QByteArray& text, int at)
{
    for (++at; at < text.size(); ++at) {
        // The character after a backslash is stepped over, so an escaped quote does not end the
        // string. For "a\"b" starting at 0 the result is 6.
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return at;
}

// Past the value that starts at `at`.
int skipValue(const QByteArray& text, int at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return skipString(text, at);
    if (text[at] == '{' || text[at] == '[') {
        // Both kinds of bracket share one counter, which is enough because valid text nests them
        // properly. In [1,[2]] the depth goes 1, 2, 1, 0 and the result is 7.
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            // Strings are jumped whole, so a bracket inside one, as in {"a":"}"}, does not change
            // the depth.
            if (c == '"') {
                at = skipString(text, at);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return at;
    }
    // Numbers, true, false and null have no closing mark, so they run up to the next separator,
    // bracket or space.
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']'
           && !isSpace(text[at]))
        ++at;
    return at;
}

QString keyOf(const QByteArray& quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
}

} // namespace

QVector<QByteArray> arrayElements(const QByteArray& text)
{
    QVector<QByteArray> elements;
    int at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '[')
        return elements;
    at = skipSpace(text, at + 1);
    while (at < text.size() && text[at] != ']') {
        // For [1, {"a":2}] the first pass takes 1, steps over the comma and space, and the second
        // takes {"a":2} whole.
        const int end = skipValue(text, at);
        elements.append(text.mid(at, end - at));
        at = skipSpace(text, end);
        if (at < text.size() && text[at] == ',')
            at = skipSpace(text, at + 1);
    }
    return elements;
}

QByteArray memberText(const QByteArray& objectText, const QString& key)
{
    int at = skipSpace(objectText, 0);
    if (at >= objectText.size() || objectText[at] != '{')
        return QByteArray();
    at = skipSpace(objectText, at + 1);
    QByteArray found;
    while (at < objectText.size() && objectText[at] == '"') {
        const int keyEnd = skipString(objectText, at);
        const QString name = keyOf(objectText.mid(at, keyEnd - at));
        at = skipSpace(objectText, keyEnd);
        if (at < objectText.size() && objectText[at] == ':')
            at = skipSpace(objectText, at + 1);
        // Jumping the whole value keeps nested keys out of the search: {"params":{"id":1},"id":2}
        // gives 2 for id.
        const int valueEnd = skipValue(objectText, at);
        // The last of duplicate keys counts, as it does for Qt's reading.
        if (name == key)
            found = objectText.mid(at, valueEnd - at);
        at = skipSpace(objectText, valueEnd);
        if (at < objectText.size() && objectText[at] == ',')
            at = skipSpace(objectText, at + 1);
    }
    return found;
}

} // namespace jsontext
