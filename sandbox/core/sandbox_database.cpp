/*
 * Keeps the sandbox's tables in an SQLite file and reads and writes their rows as JSON objects,
 * checked against the table catalog. open() comes first, as it registers the connection that the
 * other methods look up by name. Writes find their rows by rowid, read them back as stored and
 * hand old and new versions to reportChange(). Outside a transaction that publishes at once;
 * inside one the changes wait in m_pending until the outermost commit() succeeds. begin() calls
 * may nest, and each needs its own commit() or rollback().
 */
#include "core/sandbox_database.h"

#include "core/change_feed.h"
#include "search/mail_search_index.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

// Lets a name that is also an SQL keyword stand as an identifier. Quotes inside the name are not
// doubled, so callers look the name up in the catalog first.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// The SQL is cut to 200 characters to keep the message readable. The native code and database text
// travel separately, so a handler need not parse the message.
[[noreturn]] void throwSqlError(const QSqlError &error, const QString &sql)
{
    throw DatabaseError(QStringLiteral("%1 (in: %2)").arg(error.text(), sql.left(200)),
                        error.nativeErrorCode(), error.databaseText());
}

} // namespace

SandboxDatabase::SandboxDatabase(const QString &filePath, const QString &connectionName)
    : m_filePath(filePath), m_connectionName(connectionName)
{
}

SandboxDatabase::~SandboxDatabase()
{
    close();
}

bool SandboxDatabase::open(QString *error)
{
    {
        // The handle lives in its own block and exec() fetches the connection by name afterwards.
        // After a failed open the name stays registered until close() removes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_filePath);
        if (!db.open()) {
            if (error)
                *error = QStringLiteral("cannot open database %1: %2").arg(m_filePath, db.lastError().text());
            return false;
        }
    }
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // A hosted database keeps its working set in memory; the sandbox's file reads would
        // otherwise weigh on every large board read the client's timings are taken against.
        exec(QStringLiteral("PRAGMA cache_size = -65536"));
        // This value is in bytes, 256 MiB, while the negative cache_size above counts KiB: 65536
        // KiB are 64 MiB.
        exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
        // The schema is created in one transaction, so a failing statement leaves no half-made set
        // of tables. It runs on each open, so the statements must tolerate objects that a reused
        // file already has.
        begin();
        for (const QString &statement : catalog().ddl())
            exec(statement);
        for (const QString &statement : mailSearchIndexDdl())
            exec(statement);
        commit();
    } catch (const std::exception &e) {
        if (m_inTransaction)
            rollback();
        if (error)
            *error = QStringLiteral("cannot create schema in %1: %2").arg(m_filePath, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void SandboxDatabase::close()
{
    // The cached queries refer to the connection, so they must be gone before removeDatabase(),
    // which needs a connection no longer in use.
    m_statements.clear();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // False means that a closed connection is not opened just to be closed. The block destroys
        // the handle before removeDatabase(), for the same reason.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase SandboxDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void SandboxDatabase::setChangeFeed(ChangeFeed *feed)
{
    m_feed = feed;
}

QSqlQuery SandboxDatabase::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(connection());
    // Rows are read once from front to back with next(), so Qt need not keep the ones already
    // passed. The query is returned standing before its first row.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwSqlError(query.lastError(), sql);
    for (const QVariant &v : binds)
        query.addBindValue(v);
    if (!query.exec())
        throwSqlError(query.lastError(), sql);
    return query;
}

// Keyed by the exact SQL text, so this suits statements whose text repeats, with values bound and
// not written in. Users call finish() after reading, which resets the statement for its next run.
QSqlQuery &SandboxDatabase::cachedStatement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throwSqlError(q.lastError(), sql);
        it = m_statements.insert(sql, q);
    }
    return *it;
}

// Unknown names throw std::invalid_argument and not DatabaseError, so callers can tell a bad
// request from a failure in SQLite. The lookup also has to come before the name is put into SQL.
const TableInfo &SandboxDatabase::tableOrThrow(const QString &table) const
{
    const TableInfo *info = catalog().table(table);
    if (!info)
        throw std::invalid_argument(QStringLiteral("unknown table %1").arg(table).toStdString());
    return *info;
}

QList<QJsonObject> SandboxDatabase::select(const QString &table, const QString &where, const QVariantList &binds,
                                           const QString &orderBy, int limit)
{
    const TableInfo &info = tableOrThrow(table);
    QString sql = QStringLiteral("SELECT * FROM ") + quoted(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // A negative limit means all rows, while 0 is a real limit and returns none.
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    QSqlQuery q = exec(sql, binds);
    QList<QJsonObject> rows;
    while (q.next())
        rows.append(TableCatalog::recordToJson(info, q.record()));
    return rows;
}

std::optional<QJsonObject> SandboxDatabase::selectOne(const QString &table, const QString &where, const QVariantList &binds)
{
    // No order is given, so when several rows match, which one comes back is up to SQLite.
    const auto rows = select(table, where, binds, {}, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint64 SandboxDatabase::count(const QString &table, const QString &where, const QVariantList &binds)
{
    // Called only for its exception on an unknown table.
    tableOrThrow(table);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Appends each column and its value in step, so the placeholders built from `columns` line up with
// `binds`. Keys come out sorted: {"b":2,"a":1} gives a, b. Inserts with the same keys thus share
// one cached statement. The first unknown column or unfit value throws before any write is run.
void SandboxDatabase::bindJson(const TableInfo &info, const QJsonObject &values, QStringList *columns,
                               QVariantList *binds) const
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ColumnInfo *c = info.column(it.key());
        if (!c)
            throw std::invalid_argument(
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(it.key(), info.name).toStdString());
        QVariant v;
        QString error;
        if (!TableCatalog::toSql(*c, it.value(), &v, &error))
            throw std::invalid_argument(error.toStdString());
        columns->append(it.key());
        binds->append(v);
    }
}

// Rows come back in the order of `rowids`. An id without a row is skipped, so the result can be
// shorter than the input.
QList<QJsonObject> SandboxDatabase::selectByRowids(const TableInfo &info, const QList<qint64> &rowids)
{
    QList<QJsonObject> rows;
    if (rowids.isEmpty())
        return rows;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(info.name));
    QSqlQuery &q = cachedStatement(sql);
    for (qint64 id : rowids) {
        q.addBindValue(id);
        if (!q.exec())
            throwSqlError(q.lastError(), sql);
        if (q.next())
            rows.append(TableCatalog::recordToJson(info, q.record()));
        q.finish();
    }
    return rows;
}

QJsonObject SandboxDatabase::insert(const QString &table, const QJsonObject &values)
{
    const TableInfo &info = tableOrThrow(table);
    QStringList columns;
    QVariantList binds;
    bindJson(info, values, &columns, &binds);
    QString sql;
    // SQLite has no syntax for an empty column list, so a row made only of defaults needs its own
    // form.
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table));
    } else {
        QStringList quotedCols;
        for (const auto &c : columns)
            quotedCols.append(quoted(c));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table), quotedCols.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    QSqlQuery &q = cachedStatement(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throwSqlError(q.lastError(), sql);
    const qint64 rowid = q.lastInsertId().toLongLong();
    q.finish();
    // Read back so that the returned and reported row holds the defaults filled in by the
    // database, not just the given values. This needs a table with a rowid.
    const auto rows = selectByRowids(info, {rowid});
    const QJsonObject row = rows.value(0);
    reportChange({table, QStringLiteral("INSERT"), row, {}});
    return row;
}

// Looks first and then inserts or updates, so the feed gets the matching INSERT or UPDATE event.
// `conflictColumns` must name at least one column, as they alone make up the WHERE. A key that
// binds as NULL equals nothing in SQL and therefore leads to an insert.
QJsonObject SandboxDatabase::upsert(const QString &table, const QJsonObject &values, const QStringList &conflictColumns)
{
    const TableInfo &info = tableOrThrow(table);
    QStringList where;
    QVariantList keyBinds;
    for (const QString &k : conflictColumns) {
        const ColumnInfo *c = info.column(k);
        if (!c || !values.contains(k))
            throw std::invalid_argument(QStringLiteral("upsert needs a value for %1").arg(k).toStdString());
        QVariant v;
        QString error;
        if (!TableCatalog::toSql(*c, values.value(k), &v, &error))
            throw std::invalid_argument(error.toStdString());
        where.append(quoted(k) + QStringLiteral(" = ?"));
        keyBinds.append(v);
    }
    const QString whereSql = where.join(QStringLiteral(" AND "));
    if (count(table, whereSql, keyBinds) == 0)
        return insert(table, values);
    // The key columns already hold these values in the matched row. If nothing else was given, the
    // row is returned as it stands and no change is reported.
    QJsonObject changes = values;
    for (const QString &k : conflictColumns)
        changes.remove(k);
    if (changes.isEmpty())
        return selectOne(table, whereSql, keyBinds).value_or(QJsonObject());
    return update(table, changes, whereSql, keyBinds).value(0);
}

QList<QJsonObject> SandboxDatabase::update(const QString &table, const QJsonObject &changes, const QString &where,
                                           const QVariantList &binds)
{
    const TableInfo &info = tableOrThrow(table);
    QStringList columns;
    QVariantList setBinds;
    bindJson(info, changes, &columns, &setBinds);

    QList<qint64> rowids;
    QList<QJsonObject> oldRows;
    {
        // The rowids are fixed before anything is written, because the change may undo its own
        // condition: after setting status to "done" where it was "open", the same WHERE would no
        // longer find the rows.
        QString sql = QStringLiteral("SELECT rowid AS __rowid, * FROM ") + quoted(table);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        QSqlQuery q = exec(sql, binds);
        while (q.next()) {
            QSqlRecord rec = q.record();
            rowids.append(rec.value(0).toLongLong());
            // The rowid was put in front by the query and is no column of the table, so it is
            // taken out before the conversion.
            rec.remove(0);
            oldRows.append(TableCatalog::recordToJson(info, rec));
        }
    }
    // With nothing to set, the matching rows are returned untouched and unreported; with no match
    // the list is empty.
    if (rowids.isEmpty() || columns.isEmpty())
        return columns.isEmpty() ? oldRows : QList<QJsonObject>();

    QStringList sets;
    for (const auto &c : columns)
        sets.append(quoted(c) + QStringLiteral(" = ?"));
    // The time is an SQL expression, not a placeholder, so the bind order stays the set values
    // followed by the rowid. A caller that passes its own `updated_at` keeps it.
    if (info.hasColumn(QStringLiteral("updated_at")) && !changes.contains(QStringLiteral("updated_at")))
        sets.append(QStringLiteral("\"updated_at\" = ") + TableCatalog::nowDefaultSql());
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(table), sets.join(QStringLiteral(", ")));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwSqlError(q.lastError(), sql);
    // One statement runs per row, and the set values are bound anew for each. Callers that need
    // all rows changed or none open a transaction around the call.
    for (qint64 id : rowids) {
        for (const QVariant &v : setBinds)
            q.addBindValue(v);
        q.addBindValue(id);
        if (!q.exec())
            throwSqlError(q.lastError(), sql);
    }
    const QList<QJsonObject> newRows = selectByRowids(info, rowids);
    // Old and new versions are paired by position, which works because selectByRowids() follows
    // the order of `rowids`.
    for (int i = 0; i < newRows.size() && i < oldRows.size(); ++i)
        reportChange({table, QStringLiteral("UPDATE"), newRows.at(i), oldRows.at(i)});
    return newRows;
}

QList<QJsonObject> SandboxDatabase::remove(const QString &table, const QString &where, const QVariantList &binds)
{
    const TableInfo &info = tableOrThrow(table);
    QList<qint64> rowids;
    QList<QJsonObject> oldRows;
    {
        QString sql = QStringLiteral("SELECT rowid AS __rowid, * FROM ") + quoted(table);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        // The full rows are read before the delete, since the events and the return value need
        // them afterwards.
        QSqlQuery q = exec(sql, binds);
        while (q.next()) {
            QSqlRecord rec = q.record();
            rowids.append(rec.value(0).toLongLong());
            rec.remove(0);
            oldRows.append(TableCatalog::recordToJson(info, rec));
        }
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwSqlError(q.lastError(), sql);
    for (qint64 id : rowids) {
        q.addBindValue(id);
        if (!q.exec())
            throwSqlError(q.lastError(), sql);
    }
    for (const auto &row : oldRows)
        reportChange({table, QStringLiteral("DELETE"), {}, row});
    return oldRows;
}

void SandboxDatabase::begin()
{
    if (!m_savepoints.isEmpty() || m_inTransaction) {
        // Nested: a savepoint, remembering how many changes were pending at this level.
        const QString name = QStringLiteral("sp_%1").arg(m_savepoints.size() + 1);
        // The level is recorded only once SQLite has accepted the savepoint, so the list and the
        // database agree on the depth. The outer begin() has no savepoint; the second makes sp_1
        // and the third sp_2.
        exec(QStringLiteral("SAVEPOINT ") + name);
        m_savepoints.append(m_pending.size());
        return;
    }
    if (!connection().transaction())
        throwSqlError(connection().lastError(), QStringLiteral("BEGIN"));
    m_inTransaction = true;
    m_pending.clear();
}

void SandboxDatabase::commit()
{
    if (!m_savepoints.isEmpty()) {
        // The changes of this level stay in m_pending: they now belong to the enclosing level,
        // which may still roll back.
        exec(QStringLiteral("RELEASE sp_%1").arg(m_savepoints.size()));
        m_savepoints.removeLast();
        return;
    }
    if (!m_inTransaction)
        return;
    // Cleared before the changes are handed on, or reportChange() would queue them again instead
    // of publishing.
    m_inTransaction = false;
    if (!connection().commit()) {
        const QSqlError err = connection().lastError();
        // A failed COMMIT can leave the transaction open in SQLite, which would make the next
        // begin() fail. Its changes are dropped, as they never took effect.
        connection().rollback();
        m_pending.clear();
        throwSqlError(err, QStringLiteral("COMMIT"));
    }
    // The list is emptied before publishing, so a write or a new transaction started by a receiver
    // does not disturb the loop.
    const QList<RowChange> pending = std::exchange(m_pending, {});
    for (const auto &change : pending)
        reportChange(change);
}

void SandboxDatabase::rollback()
{
    if (!m_savepoints.isEmpty()) {
        const QString name = QStringLiteral("sp_%1").arg(m_savepoints.size());
        exec(QStringLiteral("ROLLBACK TO ") + name);
        // ROLLBACK TO undoes the work but keeps the savepoint on SQLite's stack, so it has to be
        // released as well.
        exec(QStringLiteral("RELEASE ") + name);
        // Drops only the changes queued since this level began: with 3 pending at begin() and 2
        // added since, the list goes back to 3.
        m_pending.resize(m_savepoints.takeLast());
        return;
    }
    // Doing nothing without a transaction lets error handlers call this after a commit() that
    // already rolled back.
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_pending.clear();
    connection().rollback();
}

// Holds changes back while a transaction is open, so the feed does not announce rows that a
// rollback takes away. Without a feed they are dropped.
void SandboxDatabase::reportChange(const RowChange &change)
{
    if (m_inTransaction) {
        m_pending.append(change);
        return;
    }
    if (m_feed)
        m_feed->publish(change);
}

QString SandboxDatabase::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString SandboxDatabase::nowIso()
{
    // UTC with a fixed number of digits, so comparing two such strings as text also compares their
    // times.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace tarvexa::sandbox
