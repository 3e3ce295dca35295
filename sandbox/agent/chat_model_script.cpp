/*
 * Plays the chat model with fixed rules instead of a real one, so the same request gets the same
 * reply. scriptedReply gathers the request into a Conversation and then takes one of two ways:
 * after function responses, afterResponses sums them up or asks for the next suggestion; otherwise
 * pickTool matches the user's latest words against patterns and returns one function call, or a
 * help text. Nothing is kept between requests: what earlier tools found is read again from the
 * contents. Calls are made only to functions the request declares, with arguments cut down by
 * fit().
 */
#include "agent/chat_model_script.h"

#include "agent/chat_model_request_check.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace tarvexa::sandbox::chat_model {

namespace {

// A read-only view of one request. Its methods search the contents backwards, so that the newest
// words and results win over older ones.
struct Conversation
{
    QJsonObject request;
    QJsonObject declarations; // name → parameters
    QJsonArray contents;

    bool declares(const QString &name) const { return declarations.contains(name); }

    // The function's arguments, keeping only the properties it declares (or all when it
    // declares none).
    QJsonObject fit(const QString &name, const QJsonObject &arguments) const
    {
        const QJsonObject properties = declarations.value(name).toObject().value(QLatin1String("properties")).toObject();
        // Without properties there are two cases: parameters that are present but name none let
        // all arguments through, while a function with no parameters at all is called with none.
        if (properties.isEmpty())
            return declarations.value(name).toObject().isEmpty() ? QJsonObject() : arguments;
        QJsonObject kept;
        for (auto it = arguments.begin(); it != arguments.end(); ++it) {
            if (properties.contains(it.key()))
                kept.insert(it.key(), it.value());
        }
        return kept;
    }

    // The latest user words (not a function response).
    QString lastUserText() const
    {
        for (qsizetype i = contents.size() - 1; i >= 0; --i) {
            const QJsonObject content = contents.at(i).toObject();
            // A missing role means the user, as in checkRequest.
            if (content.value(QLatin1String("role")).toString(QStringLiteral("user")) != QLatin1String("user"))
                continue;
            QString text;
            for (const QJsonValue &part : content.value(QLatin1String("parts")).toArray())
                text += part.toObject().value(QLatin1String("text")).toString();
            // A user turn holding only function responses has no text and is passed over, so the
            // words that started the tool calls are still found after the tools have answered.
            if (!text.isEmpty())
                return text;
        }
        return {};
    }

    // Every function response so far, newest first, as {name, result (parsed)}.
    QList<QPair<QString, QJsonObject>> responses() const
    {
        QList<QPair<QString, QJsonObject>> list;
        // Goes backwards over the contents but forwards over the parts of each, so answers to
        // parallel calls keep the order in which they were sent.
        for (qsizetype i = contents.size() - 1; i >= 0; --i) {
            for (const QJsonValue &part : contents.at(i).toObject().value(QLatin1String("parts")).toArray()) {
                const QJsonObject response = field(part.toObject(), QStringLiteral("functionResponse")).toObject();
                if (response.isEmpty())
                    continue;
                QJsonObject payload = response.value(QLatin1String("response")).toObject();
                // The client hands the tool's text over as {"result": "<JSON text>"}.
                const QJsonValue result = payload.value(QLatin1String("result"));
                // Text that does not parse to a JSON object leaves the payload as the client sent
                // it, with the text still under "result".
                if (result.isString()) {
                    const QJsonDocument parsed = QJsonDocument::fromJson(result.toString().toUtf8());
                    if (parsed.isObject())
                        payload = parsed.object();
                } else if (result.isObject()) {
                    payload = result.toObject();
                }
                list.append({response.value(QLatin1String("name")).toString(), payload});
            }
        }
        return list;
    }

    // Gives an empty object when the tool has not answered yet, so callers can chain value()
    // lookups without a check.
    QJsonObject latestResult(const QString &name) const
    {
        for (const auto &[tool, result] : responses()) {
            if (tool == name)
                return result;
        }
        return {};
    }

    // E-mail ids of the newest list the tools gave (search, board listing, suggestion).
    QStringList listedEmailIds() const
    {
        // Stops at the newest response that names any e-mail. After a search that gave a and b and
        // then a read of b, the result is just b, so "forward it" means the message last read.
        for (const auto &[tool, result] : responses()) {
            QJsonArray emails = result.value(QLatin1String("emails")).toArray();
            if (emails.isEmpty())
                emails = result.value(QLatin1String("suggestion")).toObject().value(QLatin1String("emails")).toArray();
            // A single "email" takes precedence over a list in the same result.
            if (result.contains(QLatin1String("email")))
                return {result.value(QLatin1String("email")).toObject().value(QLatin1String("id")).toString()};
            if (emails.isEmpty())
                continue;
            QStringList ids;
            for (const QJsonValue &e : emails)
                ids.append(e.toObject().value(QLatin1String("id")).toString());
            return ids;
        }
        return {};
    }

    bool lastTurnIsFunctionResponse() const
    {
        // Only the first part is looked at. The contents must not be empty, since last() needs an
        // element; checkRequest refuses such a request.
        const QJsonArray parts = contents.last().toObject().value(QLatin1String("parts")).toArray();
        return !parts.isEmpty() && !field(parts.first().toObject(), QStringLiteral("functionResponse")).isUndefined();
    }

    QString systemText() const
    {
        QString text;
        for (const QJsonValue &part : field(request, QStringLiteral("systemInstruction")).toObject().value(QLatin1String("parts")).toArray())
            text += part.toObject().value(QLatin1String("text")).toString();
        return text;
    }
};

// Wraps one call as the parts of a model turn. The part holds no thoughtSignature, which
// checkRequest wants to see on the first call of a turn when the client sends it back.
QJsonArray call(const QString &name, const QJsonObject &args)
{
    return QJsonArray{QJsonObject{{QStringLiteral("functionCall"), QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("args"), args}}}}};
}

QJsonArray text(const QString &words)
{
    return QJsonArray{QJsonObject{{QStringLiteral("text"), words}}};
}

// Finds the pattern anywhere in the words. In patterns like "\b(draft|reply)|utkast" the \b binds
// to the first group only, and no boundary is asked at the end: "drafts" matches, "redraft" does
// not.
bool says(const QString &words, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption)
        .match(words)
        .hasMatch();
}

// Keeps the order of the text and any duplicates, in lower case. A full stop that ends the
// sentence is left out, because the match must end in letters.
QStringList addressesIn(const QString &words)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")).globalMatch(words);
    while (it.hasNext())
        found.append(it.next().captured(0).toLower());
    return found;
}

// The words after the first of `markers` ("search for X", "about X"), without trailing punctuation.
QString after(const QString &words, const char *markers)
{
    // The marker standing earliest in the text wins, whatever its place in the list. Whitespace
    // must follow it, so "to" is not found in "today"; "move these to Done." gives "Done".
    const auto m = QRegularExpression(QStringLiteral("\\b(?:%1)\\s+(.+)$").arg(QString::fromLatin1(markers)), QRegularExpression::CaseInsensitiveOption).match(words);
    return m.hasMatch() ? m.captured(1).remove(QRegularExpression(QStringLiteral("[.!?]+$"))).trimmed() : QString();
}

QJsonObject draftArguments(const Conversation &c, const QString &words)
{
    QJsonObject args;
    const QStringList to = addressesIn(words);
    if (!to.isEmpty())
        args.insert(QStringLiteral("to"), QJsonArray::fromStringList(to));
    const QJsonObject read = c.latestResult(QStringLiteral("read_email")).value(QLatin1String("email")).toObject();
    // A reply needs a message read earlier in this conversation; without one the same words make a
    // new draft.
    if (says(words, "\\b(reply|answer|respond)|svara") && !read.isEmpty())
        args.insert(QStringLiteral("reply_to_email_id"), read.value(QLatin1String("id")));
    // A quoted phrase is taken as the subject before any marker word is tried.
    const auto quoted = QRegularExpression(QStringLiteral("[\"“]([^\"”]+)[\"”]")).match(words);
    QString subject = quoted.hasMatch() ? quoted.captured(1) : after(words, "about|regarding|angående|om");
    // Cuts off the body when both follow one marker: "about the offer saying we accept" leaves the
    // subject "the offer", and the body below becomes "we accept".
    subject = subject.section(QRegularExpression(QStringLiteral("\\s+(?:saying|that says|som säger)\\b")), 0, 0);
    // A reply gets no subject of its own, though the default body below still uses the one found.
    if (!subject.isEmpty() && !args.contains(QLatin1String("reply_to_email_id")))
        args.insert(QStringLiteral("subject"), subject);
    QString body = after(words, "saying|that says|som säger");
    if (body.isEmpty())
        body = QStringLiteral("Hi,\n\n%1\n\nBest regards").arg(subject.isEmpty() ? QStringLiteral("Thank you for your message.") : subject);
    args.insert(QStringLiteral("body_text"), body);
    return args;
}

QString boardSlugIn(const Conversation &c, const QString &words)
{
    const QString target = after(words, "to|till").toLower();
    // Compares by prefix because more words may follow the name: "done please" still finds the
    // board "Done". This works only if get_all_boards has answered before.
    for (const QJsonValue &b : c.latestResult(QStringLiteral("get_all_boards")).value(QLatin1String("boards")).toArray()) {
        const QJsonObject board = b.toObject();
        if (target.startsWith(board.value(QLatin1String("slug")).toString()) || target.startsWith(board.value(QLatin1String("name")).toString().toLower()))
            return board.value(QLatin1String("slug")).toString();
    }
    // Without a match the first word is passed on as the slug, so "waiting list" becomes
    // "waiting".
    return target.section(u' ', 0, 0);
}

// The user's words → one function call, the first rule whose function is declared.
QJsonArray pickTool(const Conversation &c, const QString &words)
{
    // The order of the rules decides when several match: "find the draft about rent" calls
    // create_email, and reaches search_emails only when create_email is not declared.
    const QJsonObject suggestion = c.latestResult(QStringLiteral("get_suggestion")).value(QLatin1String("suggestion")).toObject();
    const QString planned = suggestion.value(QLatin1String("tool")).toString();
    // The tool and its arguments come from the newest suggestion, so accepting works only after
    // get_suggestion has answered with a tool that this request declares.
    if (says(words, "\\b(execute|accept|carry out)|utför|godkänn") && !planned.isEmpty() && c.declares(planned))
        return call(planned, c.fit(planned, suggestion.value(QLatin1String("arguments")).toObject()));
    // A system text that asks for it starts the conversation with a suggestion whatever the user
    // wrote. Requiring no responses yet keeps that from repeating on each later message.
    const bool suggestionAsked = c.systemText().contains(QLatin1String("call get_suggestion")) && c.responses().isEmpty();
    if ((says(words, "suggestion|förslag") || suggestionAsked) && c.declares(QStringLiteral("get_suggestion")))
        return call(QStringLiteral("get_suggestion"), {});
    if (says(words, "\\b(draft|reply|write|answer|compose)|utkast|svara|skriv") && c.declares(QStringLiteral("create_email")))
        return call(QStringLiteral("create_email"), c.fit(QStringLiteral("create_email"), draftArguments(c, words)));
    const QStringList listed = c.listedEmailIds();
    // With no listed e-mail the rule is passed over instead of calling with an empty id. Only the
    // first listed message is forwarded, while a move takes them all.
    if (says(words, "\\bforward|vidarebefordra") && c.declares(QStringLiteral("forward_email")) && !listed.isEmpty()) {
        return call(QStringLiteral("forward_email"), c.fit(QStringLiteral("forward_email"),
                                                           {{QStringLiteral("email_id"), listed.first()},
                                                            {QStringLiteral("to"), QJsonArray::fromStringList(addressesIn(words))}}));
    }
    if (says(words, "\\bmove|flytta") && c.declares(QStringLiteral("move_emails")) && !listed.isEmpty()) {
        return call(QStringLiteral("move_emails"), c.fit(QStringLiteral("move_emails"),
                                                         {{QStringLiteral("email_ids"), QJsonArray::fromStringList(listed)},
                                                          {QStringLiteral("board_slug"), boardSlugIn(c, words)}}));
    }
    // Stands after the move rule so that "move these to the Done board" moves the messages; with
    // nothing listed yet, the same words end up here and list the boards.
    if (says(words, "\\b(boards?|columns?)\\b|kolumn|tavl") && c.declares(QStringLiteral("get_all_boards")))
        return call(QStringLiteral("get_all_boards"), {});
    if (says(words, "\\b(search|find|look for)|sök|hitta|leta") && c.declares(QStringLiteral("search_emails"))) {
        return call(QStringLiteral("search_emails"),
                    c.fit(QStringLiteral("search_emails"), {{QStringLiteral("query"), after(words, "for|about|efter|om|search|find|sök|hitta")}}));
    }
    // "Read" without a further hint means the first message of the newest list.
    if (says(words, "\\b(read|open)|läs|öppna") && c.declares(QStringLiteral("read_email")) && !listed.isEmpty())
        return call(QStringLiteral("read_email"), c.fit(QStringLiteral("read_email"), {{QStringLiteral("email_id"), listed.first()}}));
    if (says(words, "calendar|meeting|event|kalender|möte") && c.declares(QStringLiteral("gcal_list_events")))
        return call(QStringLiteral("gcal_list_events"), {});
    if (says(words, "\\bdrive|\\bfiles?\\b|document|dokument") && c.declares(QStringLiteral("gdrive_search_files")))
        return call(QStringLiteral("gdrive_search_files"), {});
    if (says(words, "booking|\\bstay|bokning|boka") && c.declares(QStringLiteral("lyra_get_accommodation_type_and_guest_groupings")))
        return call(QStringLiteral("lyra_get_accommodation_type_and_guest_groupings"), {});
    if (says(words, "\\bcrm\\b|contact|hubspot|customer|kontakt|kund") && c.declares(QStringLiteral("hubspot_search_record")))
        return call(QStringLiteral("hubspot_search_record"), c.fit(QStringLiteral("hubspot_search_record"), {{QStringLiteral("object_type"), QStringLiteral("contacts")}}));
    return text(QStringLiteral("I can list your boards, search and read your e-mails, write drafts, move and forward mail, "
                               "and go through your suggestions. What would you like to do?"));
}

QString listLines(const QJsonArray &emails)
{
    QStringList lines;
    for (qsizetype i = 0; i < emails.size() && i < 5; ++i) {
        const QJsonObject e = emails.at(i).toObject();
        lines.append(QStringLiteral("- %1 (from %2)").arg(e.value(QLatin1String("subject")).toString(),
                                                          e.value(QLatin1String("from_name")).toString(e.value(QLatin1String("from_email")).toString())));
    }
    return lines.join(u'\n');
}

// One sentence about a tool's result.
QString describe(const QString &name, const QJsonObject &r)
{
    // Checked before the tool names, so that a failed call is not described as an empty result.
    // The "error" text is used when there is no "message".
    if (r.value(QLatin1String("status")).toString() == QLatin1String("error") || r.contains(QLatin1String("error"))) {
        return QStringLiteral("The %1 tool failed: %2").arg(name, r.value(QLatin1String("message")).toString(r.value(QLatin1String("error")).toString()));
    }
    if (name == QLatin1String("get_all_boards")) {
        QStringList boards;
        for (const QJsonValue &b : r.value(QLatin1String("boards")).toArray())
            boards.append(QStringLiteral("%1 (%2)").arg(b.toObject().value(QLatin1String("name")).toString())
                              .arg(b.toObject().value(QLatin1String("email_count")).toInt()));
        return QStringLiteral("You have %1 boards: %2.").arg(boards.size()).arg(boards.join(QStringLiteral(", ")));
    }
    if (name == QLatin1String("search_emails") || name == QLatin1String("get_emails_in_board")) {
        const QJsonArray emails = r.value(QLatin1String("emails")).toArray();
        return emails.isEmpty() ? QStringLiteral("I found no e-mails.")
                                : QStringLiteral("I found %1 e-mails:\n%2").arg(emails.size()).arg(listLines(emails));
    }
    if (name == QLatin1String("read_email")) {
        const QJsonObject e = r.value(QLatin1String("email")).toObject();
        // All three values go into one arg() call, so a "%2" inside a subject stays as it is. The
        // body is cut to 300 characters.
        return QStringLiteral("\"%1\" from %2: %3").arg(e.value(QLatin1String("subject")).toString(), e.value(QLatin1String("from_email")).toString(),
                                                        e.value(QLatin1String("body_text")).toString().left(300));
    }
    if (name == QLatin1String("get_suggestion") || name == QLatin1String("create_and_focus_suggestion")) {
        const QJsonObject s = r.value(QLatin1String("suggestion")).toObject();
        // An empty or missing suggestion means that none are pending.
        if (s.isEmpty())
            return QStringLiteral("There are no more pending suggestions.");
        return QStringLiteral("Suggestion: %1. %2 It concerns %3 e-mail(s):\n%4\nShall I go ahead?")
            .arg(s.value(QLatin1String("title")).toString(), s.value(QLatin1String("description")).toString())
            .arg(s.value(QLatin1String("emails")).toArray().size())
            .arg(listLines(s.value(QLatin1String("emails")).toArray()));
    }
    // Goes by the result and not the tool's name, so a draft is reported whichever tool not
    // handled above returned it.
    if (r.contains(QLatin1String("draft"))) {
        const QJsonObject d = r.value(QLatin1String("draft")).toObject();
        QStringList to;
        for (const QJsonValue &a : d.value(QLatin1String("to")).toArray())
            to.append(a.toString());
        return QStringLiteral("I prepared a draft to %1 with the subject \"%2\". You can review it in the compose form.")
            .arg(to.isEmpty() ? QStringLiteral("(no recipient yet)") : to.join(QStringLiteral(", ")), d.value(QLatin1String("subject")).toString());
    }
    if (name == QLatin1String("move_emails"))
        return QStringLiteral("I moved %1 e-mail(s) to %2.").arg(r.value(QLatin1String("moved")).toInt())
            .arg(r.value(QLatin1String("board")).toObject().value(QLatin1String("name")).toString());
    if (name == QLatin1String("forward_email")) {
        QStringList to;
        for (const QJsonValue &a : r.value(QLatin1String("to")).toArray())
            to.append(a.toString());
        return QStringLiteral("I forwarded the e-mail to %1.").arg(to.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Done: %1 finished.").arg(name);
}

// After function responses: the next suggestion when the user asked to go on, else a summary.
QJsonArray afterResponses(const Conversation &c)
{
    const auto all = c.responses();
    const QString words = c.lastUserText();
    // Looks at the newest response only. Leaving out get_suggestion ends the chain: after "accept
    // this and show the next one", the accepted tool's success leads to get_suggestion, and its
    // answer is then summed up.
    const bool executed = !all.isEmpty() && all.first().first != QLatin1String("get_suggestion")
                          && all.first().second.value(QLatin1String("status")).toString() == QLatin1String("success");
    // "Next" alone is not enough, so "move it to next week" does not fetch a suggestion; "next
    // one" or "suggestion" must occur too.
    if (executed && says(words, "\\bnext\\b|nästa") && says(words, "suggestion|förslag|\\bnext one\\b|nästa") && c.declares(QStringLiteral("get_suggestion")))
        return call(QStringLiteral("get_suggestion"), {});
    QStringList sentences;
    // The responses of the last turn only, in call order.
    for (const QJsonValue &part : c.contents.last().toObject().value(QLatin1String("parts")).toArray()) {
        const QJsonObject response = field(part.toObject(), QStringLiteral("functionResponse")).toObject();
        const QString name = response.value(QLatin1String("name")).toString();
        // Taken from the list because responses() has already unwrapped the JSON text there; the
        // break keeps older answers of the same tool out.
        for (const auto &[tool, result] : all) {
            if (tool == name) {
                sentences.append(describe(name, result));
                break;
            }
        }
    }
    return text(sentences.join(QStringLiteral("\n\n")));
}

} // namespace

// Expects a request with at least one content. The reply is the parts array of one model turn,
// holding either a single function call or a single text.
QJsonArray scriptedReply(const QJsonObject &request)
{
    Conversation c;
    c.request = request;
    c.contents = request.value(QLatin1String("contents")).toArray();
    // Joins the declarations of all tools into one map by name. A function without parameters is
    // stored with an empty object, so declares() still finds it; of two with the same name the
    // later one stays.
    for (const QJsonValue &tool : field(request, QStringLiteral("tools")).toArray()) {
        for (const QJsonValue &d : field(tool.toObject(), QStringLiteral("functionDeclarations")).toArray())
            c.declarations.insert(d.toObject().value(QLatin1String("name")).toString(), d.toObject().value(QLatin1String("parameters")).toObject());
    }
    // Decided before the words are looked at: after a response the latest user text is still the
    // old request, and pickTool would make the same call again.
    if (c.lastTurnIsFunctionResponse())
        return afterResponses(c);
    return pickTool(c, c.lastUserText());
}

} // namespace tarvexa::sandbox::chat_model
