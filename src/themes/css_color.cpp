/*
 * Turns CSS colour text into a QColor: short and long hex, rgb() and rgba(), color-mix() in sRGB,
 * and var() through a lookup the caller supplies. Text it does not understand gives an invalid
 * colour rather than an error. parseCssColor picks the form and is called again for both sides of
 * a mix and for a variable's value, so the forms nest. The helpers pass views into the caller's
 * text, which must stay alive during the call.
 */
#include "themes/css_color.h"

#include <QList>

namespace tarvexa {

namespace {

// Splits at commas that are not inside parentheses.
QList<QStringView> splitArguments(QStringView text)
{
    QList<QStringView> parts;
    // "in srgb, rgb(1, 2, 3) 40%, #fff" gives three parts, as the inner commas sit at depth 1.
    // Empty text still gives one empty part.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << text.mid(start).trimmed();
    return parts;
}

// "name(args)" → args, when `text` is a call of `name`.
bool callArguments(QStringView text, QLatin1StringView name, QStringView *arguments)
{
    if (!text.startsWith(name, Qt::CaseInsensitive) || !text.endsWith(QLatin1Char(')')))
        return false;
    // Trying "rgb" on "rgba(1, 2, 3, 1)" leaves "a(1, 2, 3, 1)", which does not start with a
    // parenthesis, so a name that is only a prefix is refused.
    QStringView rest = text.mid(name.size()).trimmed();
    if (!rest.startsWith(QLatin1Char('(')))
        return false;
    *arguments = rest.mid(1, rest.size() - 2).trimmed();
    return true;
}

QColor parseRgb(QStringView arguments)
{
    const QList<QStringView> parts = splitArguments(arguments);
    if (parts.size() != 3 && parts.size() != 4)
        return {};
    // Alpha starts at 1 for the three-part form. Colours run from 0 to 255 but alpha from 0 to 1:
    // "255, 0, 0, 0.5" is half-transparent red.
    float channels[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        channels[i] = parts[i].toFloat(&ok);
        if (!ok)
            return {};
    }
    return QColor::fromRgbF(channels[0] / 255.f, channels[1] / 255.f, channels[2] / 255.f,
                            channels[3]);
}

struct MixPart
{
    QColor color;
    qreal share = -1; // unset
};

MixPart parseMixPart(QStringView text, const CssVariableLookup &lookup)
{
    MixPart part;
    // The share must follow the colour after a space: "#fff 40%" gives 0.4 and "#fff". A lone
    // "40%" returns a part with an invalid colour, which parseMix rejects.
    if (text.endsWith(QLatin1Char('%'))) {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            return {};
        bool ok = false;
        part.share = text.mid(space + 1).chopped(1).toDouble(&ok) / 100.0;
        if (!ok)
            return {};
        text = text.left(space).trimmed();
    }
    part.color = parseCssColor(text, lookup);
    return part;
}

QColor parseMix(QStringView arguments, const CssVariableLookup &lookup)
{
    const QList<QStringView> parts = splitArguments(arguments);
    if (parts.size() != 3 || parts[0].compare(QLatin1String("in srgb"), Qt::CaseInsensitive) != 0)
        return {};
    MixPart first = parseMixPart(parts[1], lookup);
    MixPart second = parseMixPart(parts[2], lookup);
    if (!first.color.isValid() || !second.color.isValid())
        return {};
    // One given share fixes the other: 40% on the first side leaves 0.6 for the second.
    if (first.share < 0 && second.share < 0)
        first.share = second.share = 0.5;
    else if (first.share < 0)
        first.share = 1.0 - second.share;
    else if (second.share < 0)
        second.share = 1.0 - first.share;
    // Dividing by the sum makes the shares add up to 1, as mixSrgb expects: 20% and 60% become
    // 0.25 and 0.75. Two zero shares have no ratio and give an invalid colour.
    const qreal sum = first.share + second.share;
    if (sum <= 0)
        return {};
    return mixSrgb(first.color, first.share / sum, second.color);
}

} // namespace

QColor mixSrgb(const QColor &first, qreal firstShare, const QColor &second)
{
    const qreal secondShare = 1.0 - firstShare;
    const qreal alpha = first.alphaF() * firstShare + second.alphaF() * secondShare;
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    // Channels are weighted by alpha, so a transparent side does not tint the result: opaque red
    // mixed half and half with transparent black gives alpha 0.5 and red 1 * 1 * 0.5 / 0.5 = 1.
    auto channel = [&](qreal a, qreal b) {
        return (a * first.alphaF() * firstShare + b * second.alphaF() * secondShare) / alpha;
    };
    return QColor::fromRgbF(float(channel(first.redF(), second.redF())),
                            float(channel(first.greenF(), second.greenF())),
                            float(channel(first.blueF(), second.blueF())), float(alpha));
}

QColor parseCssColor(QStringView text, const CssVariableLookup &lookup)
{
    text = text.trimmed();
    QStringView arguments;
    if (text.startsWith(QLatin1Char('#'))) {
        // Only #rgb and #rrggbb pass. With eight digits Qt reads alpha first, while CSS puts it
        // last.
        if (text.size() != 4 && text.size() != 7)
            return {};
        return QColor::fromString(text);
    }
    if (callArguments(text, QLatin1StringView("rgba"), &arguments)
        || callArguments(text, QLatin1StringView("rgb"), &arguments))
        return parseRgb(arguments);
    if (callArguments(text, QLatin1StringView("color-mix"), &arguments))
        return parseMix(arguments, lookup);
    // The inner call gets no lookup, so a variable whose value contains another var() comes out
    // invalid.
    if (callArguments(text, QLatin1StringView("var"), &arguments)) {
        if (!lookup)
            return {};
        // A value naming itself would never end; one level is all the palettes need.
        return parseCssColor(lookup(arguments.toString()), {});
    }
    return {};
}

} // namespace tarvexa
