/*
 * Pins the text that TableQuery's builder calls produce. A value passes two layers, quoting for
 * the filter syntax and then percent-encoding for the address, and the rows show that it cannot
 * break out of its place in either. inListQuoting() looks at the first layer alone through
 * TableQuery::inList(); the other two tests compare what tarvexa::net::encodeQuery() makes of
 * queryItems(). The data functions name an operator or a variant number, which the test function
 * turns into the matching builder calls.
 */
#include "services/data/table_query.h"

#include <QTest>

using tarvexa::data::TableQuery;

class TestTableQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filterEncoding_data();
    void filterEncoding();
    void inListQuoting_data();
    void inListQuoting();
    void orderingAndPaging_data();
    void orderingAndPaging();
};

void TestTableQuery::filterEncoding_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    // A bare plus in a query string is commonly read as a space, which would spoil the zone
    // offset, so it has to go out as %2B.
    QTest::newRow("plus in timestamp") << "gte" << QStringList{"2024-01-01T00:00:00+00:00"}
                                       << "col=gte.2024-01-01T00%3A00%3A00%2B00%3A00";
    QTest::newRow("at sign") << "eq" << QStringList{"someone@example.com"}
                             << "col=eq.someone%40example.com";
    // With & and = encoded, the whole text stays the value of col; left bare, they would start a
    // second item named user_id.
    QTest::newRow("ampersand cannot add a filter")
        << "eq" << QStringList{"x&user_id=eq.other"} << "col=eq.x%26user_id%3Deq.other";
    // A single value needs no quotes for its dots, unlike a list item, which the "dot" row of
    // inListQuoting_data() shows quoted.
    QTest::newRow("dots stay data in eq") << "eq" << QStringList{"a.b.c"} << "col=eq.a.b.c";
    QTest::newRow("space") << "neq" << QStringList{"a b"} << "col=neq.a%20b";
    QTest::newRow("in plain") << "in" << QStringList{"inbox", "archive"}
                              << "col=in.%28inbox%2Carchive%29";
    // Decoded, this reads in.(inbox,"a,b"). The quotes keep the second item whole;
    // percent-encoding alone would not, as the comma is back once the address is decoded.
    QTest::newRow("in comma quoted") << "in" << QStringList{"inbox", "a,b"}
                                     << "col=in.%28inbox%2C%22a%2Cb%22%29";
    QTest::newRow("in plus") << "in" << QStringList{"a+b"} << "col=in.%28a%2Bb%29";
    // Decoded, this is in.("x),user_id.eq.other"): inside the quotes the parenthesis and the comma
    // are plain characters of one item.
    QTest::newRow("in closing paren cannot end the list")
        << "in" << QStringList{"x),user_id.eq.other"}
        << "col=in.%28%22x%29%2Cuser_id.eq.other%22%29";
    // For "is" and "isnot" the values column only documents the row: filterEncoding() passes a
    // fixed IsValue and does not read it.
    QTest::newRow("is null") << "is" << QStringList{"null"} << "col=is.null";
    QTest::newRow("is not true") << "isnot" << QStringList{"true"} << "col=not.is.true";
    QTest::newRow("ilike wildcard") << "ilike" << QStringList{"*in voice*"} << "col=ilike.%2Ain%20voice%2A";
    QTest::newRow("not in") << "notin" << QStringList{"spam", "a,b"} << "col=not.in.%28spam%2C%22a%2Cb%22%29";
    // The item is named "or" and each condition carries its own column. Both get the same value,
    // and each must quote it, or its comma would add a third condition to the group.
    QTest::newRow("or group quotes values")
        << "or" << QStringList{"x,subject.eq.y"}
        << "or=%28subject.ilike.%22x%2Csubject.eq.y%22%2Cfrom_email.eq.%22x%2Csubject.eq.y%22%29";
    QTest::newRow("or group plain values") << "or" << QStringList{"abc"}
                                           << "or=%28subject.ilike.abc%2Cfrom_email.eq.abc%29";
}

void TestTableQuery::filterEncoding()
{
    QFETCH(QString, op);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);

    // The table name is no part of queryItems(), so it appears in none of the expected strings.
    TableQuery query(QStringLiteral("emails"));
    if (op == u"eq")
        query.eq(QStringLiteral("col"), values.first());
    else if (op == u"neq")
        query.neq(QStringLiteral("col"), values.first());
    else if (op == u"gte")
        query.gte(QStringLiteral("col"), values.first());
    else if (op == u"in")
        query.in(QStringLiteral("col"), values);
    else if (op == u"ilike")
        query.ilike(QStringLiteral("col"), values.first());
    else if (op == u"notin")
        query.notIn(QStringLiteral("col"), values);
    else if (op == u"or")
        query.anyOf({{QStringLiteral("subject"), QStringLiteral("ilike"), values.first()},
                     {QStringLiteral("from_email"), QStringLiteral("eq"), values.first()}});
    else if (op == u"is")
        query.is(QStringLiteral("col"), TableQuery::IsValue::Null);
    else if (op == u"isnot")
        query.isNot(QStringLiteral("col"), TableQuery::IsValue::True);

    QCOMPARE(tarvexa::net::encodeQuery(query.queryItems()), expected);
}

void TestTableQuery::inListQuoting_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringList{"a", "b"} << "(a,b)";
    QTest::newRow("comma") << QStringList{"a,b"} << R"x(("a,b"))x";
    QTest::newRow("dot") << QStringList{"v1.2"} << R"x(("v1.2"))x";
    QTest::newRow("colon") << QStringList{"a:b"} << R"x(("a:b"))x";
    // The quoted text contains a closing parenthesis followed by a quote, which would end a raw
    // string without the x delimiter.
    QTest::newRow("parens") << QStringList{"f(x)"} << R"x(("f(x)"))x";
    QTest::newRow("quote escaped") << QStringList{R"x(say "hi")x"} << R"x(("say \"hi\""))x";
    // The backslash is the escape character inside quotes, so one that belongs to the value must
    // be doubled, or it would act on the character after it.
    QTest::newRow("backslash escaped") << QStringList{R"x(c\d)x"} << R"x(("c\\d"))x";
    // An empty string is still an item: its quotes tell this list from the one without items,
    // which is written as ().
    QTest::newRow("empty item") << QStringList{""} << R"x((""))x";
    // The first occurrence keeps its place, so a, b, a becomes a, b.
    QTest::newRow("repeats sent once") << QStringList{"a", "b", "a"} << "(a,b)";
    QTest::newRow("no items") << QStringList{} << "()";
}

void TestTableQuery::inListQuoting()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(TableQuery::inList(values), expected);
}

void TestTableQuery::orderingAndPaging_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("expected");

    // Both ends of range(0, 49) are included, which gives offset 0 and limit 49 - 0 + 1 = 50. The
    // spaces in "email_id, tags( * )" are gone before encoding.
    QTest::newRow("select without white space, order, range")
        << 0 << "select=email_id%2Ctags%28%2A%29&order=received_at.desc.nullslast&offset=0&limit=50";
    // The second order() call extends the first one's item with a comma instead of adding another
    // item. Column a shows the defaults: ascending, with nothing said about nulls.
    QTest::newRow("two orders and offset") << 1 << "order=a.asc%2Cb.desc.nullsfirst&offset=150&limit=50";
    QTest::newRow("upsert target") << 2 << "on_conflict=email_id%2Ctag_id";
}

void TestTableQuery::orderingAndPaging()
{
    QFETCH(int, variant);
    QFETCH(QString, expected);

    TableQuery query(QStringLiteral("emails"));
    switch (variant) {
    case 0:
        query.select(QStringLiteral("email_id, tags( * )"))
            .order(QStringLiteral("received_at"), TableQuery::Direction::Descending,
                   TableQuery::Nulls::Last)
            .range(0, 49);
        break;
    case 1:
        query.order(QStringLiteral("a"))
            .order(QStringLiteral("b"), TableQuery::Direction::Descending, TableQuery::Nulls::First)
            .offset(150)
            .limit(50);
        break;
    case 2:
        query.onConflict({QStringLiteral("email_id"), QStringLiteral("tag_id")});
        break;
    }
    QCOMPARE(tarvexa::net::encodeQuery(query.queryItems()), expected);
}

QTEST_GUILESS_MAIN(TestTableQuery)
#include "tst_table_query.moc"
