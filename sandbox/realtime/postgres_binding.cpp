/*
 * Interprets one requested subscription to row changes and later decides whether a given change
 * belongs to it. Construction does not fail: whatever is wrong is recorded as a problem text, and
 * a binding with a problem accepts nothing. The id is derived from the request's own fields, so it
 * needs no counter or stored state.
 */
#include "realtime/postgres_binding.h"

#include "core/table_catalog.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace tarvexa::sandbox {

namespace {

// A stable, non-negative id per binding, so that a rejoin gets the same numbers.
qint64 bindingId(const QString &event, const QString &schema, const QString &table, const QString &filter)
{
    // The separator keeps field boundaries in the hash input; without it table "ab" with filter
    // "c" would hash like table "a" with filter "bc".
    const QByteArray canonical = QStringList{event, schema, table, filter}.join(u'\x1f').toUtf8();
    const QByteArray digest = QCryptographicHash::hash(canonical, QCryptographicHash::Sha1);
    // The first four digest bytes are read big-endian, so the id is the same on each platform. The
    // mask clears the top bit: 0x80000001 becomes 1.
    return qFromBigEndian<quint32>(digest.constData()) & 0x7fffffff;
}

} // namespace

PostgresBinding PostgresBinding::fromJson(const QJsonObject &requested, const TableCatalog &catalog)
{
    PostgresBinding binding;
    binding.requested = requested;
    binding.event = requested.value(QStringLiteral("event")).toString().toUpper();
    binding.schema = requested.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
    binding.table = requested.value(QStringLiteral("table")).toString(QStringLiteral("*"));
    const QString filterText = requested.value(QStringLiteral("filter")).toString();
    // Computed before validation and from the raw filter text, so a binding with a problem has an
    // id to echo as well.
    binding.id = bindingId(binding.event, binding.schema, binding.table, filterText);

    static const QStringList events{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                    QStringLiteral("*")};
    // The checks form a chain, so the first failure is the one reported. A missing event becomes
    // an empty string and fails here.
    if (!events.contains(binding.event))
        binding.problem = QStringLiteral("invalid event \"%1\"").arg(binding.event);
    else if (binding.schema != QStringLiteral("public") && binding.schema != QStringLiteral("*"))
        binding.problem = QStringLiteral("schema \"%1\" is not in the publication").arg(binding.schema);
    else if (binding.table != QStringLiteral("*")
             && (!catalog.table(binding.table) || !catalog.table(binding.table)->exposed))
        binding.problem = QStringLiteral("table \"%1\" is not in the publication").arg(binding.table);
    // An empty problem proves that a named table exists in the catalog, which is what allows the
    // lookup below to be dereferenced. For table "*" the column is not checked; rows without it
    // simply do not match.
    if (!filterText.isEmpty() && binding.problem.isEmpty()) {
        QString reason;
        binding.filter = ChangeFilter::parse(filterText, &reason);
        if (!binding.filter)
            binding.problem = reason;
        else if (binding.table != QStringLiteral("*") && !catalog.table(binding.table)->hasColumn(binding.filter->column))
            binding.problem = QStringLiteral("column \"%1\" does not exist").arg(binding.filter->column);
    }
    return binding;
}

QJsonObject PostgresBinding::reply() const
{
    QJsonObject echoed = requested;
    echoed.insert(QStringLiteral("id"), id);
    return echoed;
}

bool PostgresBinding::accepts(const QString &changedTable, const QString &type, const QJsonObject &filteredRecord) const
{
    // This test must come first: a filter that failed to parse is left unset, and the last line
    // would take that as no filter at all.
    if (!problem.isEmpty())
        return false;
    if (event != QStringLiteral("*") && event != type)
        return false;
    if (table != QStringLiteral("*") && table != changedTable)
        return false;
    return !filter || filter->matches(filteredRecord);
}

} // namespace tarvexa::sandbox
