#pragma once

#include "core/table_catalog.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tarvexa::sandbox {

class ChangeFeed;

// A failed SQL statement. `nativeCode` is SQLite's extended result code as text ("2067" for a
// UNIQUE violation, "787" for a foreign key, "1555" for a primary key, "1299" for NOT NULL),
// `driverText` the SQLite message ("UNIQUE constraint failed: email_tags.email_id, …").
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString &message, const QString &nativeCode, const QString &driverText)
        : std::runtime_error(message.toStdString()), m_nativeCode(nativeCode), m_driverText(driverText)
    {
    }
    QString nativeCode() const { return m_nativeCode; }
    QString driverText() const { return m_driverText; }
    bool isUniqueViolation() const { return m_nativeCode == QLatin1String("2067") || m_nativeCode == QLatin1String("1555"); }
    bool isForeignKeyViolation() const { return m_nativeCode == QLatin1String("787"); }
    bool isNotNullViolation() const { return m_nativeCode == QLatin1String("1299"); }

private:
    QString m_nativeCode;
    QString m_driverText;
};

// One change of one row, as handed to the change feed.
struct RowChange
{
    QString table;
    QString type;          // "INSERT", "UPDATE", "DELETE"
    QJsonObject record;    // new row (INSERT/UPDATE), empty for DELETE
    QJsonObject oldRecord; // full old row (UPDATE/DELETE), empty for INSERT
};

// The sandbox's one SQLite file. Opens its own named connection, creates the schema from the
// TableCatalog and offers row helpers that speak JSON (catalog conversions) and report every
// change to the ChangeFeed. Raw exec() does not report changes; use the helpers for rows that
// realtime subscribers may care about.
class SandboxDatabase
{
public:
    explicit SandboxDatabase(const QString &filePath,
                             const QString &connectionName = QStringLiteral("tarvexa-sandbox"));
    ~SandboxDatabase();
    SandboxDatabase(const SandboxDatabase &) = delete;
    SandboxDatabase &operator=(const SandboxDatabase &) = delete;

    // Opens the file and creates missing tables; false with a one-line error otherwise.
    bool open(QString *error);
    void close();

    QSqlDatabase connection() const;
    QString filePath() const { return m_filePath; }
    const TableCatalog &catalog() const { return TableCatalog::instance(); }

    void setChangeFeed(ChangeFeed *feed);
    ChangeFeed *changeFeed() const { return m_feed; }

    // Runs a statement with positional binds (`?`). Throws DatabaseError.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});

    // Reads whole rows of a catalog table as JSON objects.
    QList<QJsonObject> select(const QString &table, const QString &where = {}, const QVariantList &binds = {},
                              const QString &orderBy = {}, int limit = -1);
    std::optional<QJsonObject> selectOne(const QString &table, const QString &where, const QVariantList &binds = {});
    qint64 count(const QString &table, const QString &where = {}, const QVariantList &binds = {});

    // Writes with catalog conversion and change reporting. Unknown keys or values of the wrong
    // kind throw std::invalid_argument; SQL failures throw DatabaseError.
    QJsonObject insert(const QString &table, const QJsonObject &values);
    // INSERT … ON CONFLICT(conflictColumns) DO UPDATE SET the given columns; reports INSERT or UPDATE.
    QJsonObject upsert(const QString &table, const QJsonObject &values, const QStringList &conflictColumns);
    // Returns the new rows.
    QList<QJsonObject> update(const QString &table, const QJsonObject &changes, const QString &where,
                              const QVariantList &binds = {});
    // Returns the deleted rows.
    QList<QJsonObject> remove(const QString &table, const QString &where, const QVariantList &binds = {});

    // Transactions. Changes made inside one are reported on commit and dropped on rollback.
    // Nested begin() calls open savepoints, so helpers that use a Transaction compose.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // A random UUID v4 text.
    static QString newId();
    // Current UTC time as ISO 8601 with milliseconds and "Z".
    static QString nowIso();

    // Reports a change (used by the helpers above; also for code with its own SQL).
    void reportChange(const RowChange &change);

private:
    const TableInfo &tableOrThrow(const QString &table) const;
    void bindJson(const TableInfo &info, const QJsonObject &values, QStringList *columns, QVariantList *binds) const;
    QList<QJsonObject> selectByRowids(const TableInfo &info, const QList<qint64> &rowids);
    // A prepared statement kept for reuse; only for statements run to completion inside one
    // helper call (never handed out), so that reuse cannot disturb a caller's iteration.
    QSqlQuery &cachedStatement(const QString &sql);

    QString m_filePath;
    QString m_connectionName;
    ChangeFeed *m_feed = nullptr;   // detaches itself in ~ChangeFeed
    bool m_inTransaction = false;
    QList<qsizetype> m_savepoints;   // pending-change count at each open savepoint
    QList<RowChange> m_pending;
    QHash<QString, QSqlQuery> m_statements;
};

// Commits on scope exit unless dismissed or an exception is unwinding (then rolls back).
class Transaction
{
public:
    explicit Transaction(SandboxDatabase &db) : m_db(db), m_exceptions(std::uncaught_exceptions()) { m_db.begin(); }
    ~Transaction()
    {
        if (m_done)
            return;
        try {
            if (std::uncaught_exceptions() > m_exceptions)
                m_db.rollback();
            else
                m_db.commit();
        } catch (...) {
            // A destructor must not throw; a failed commit leaves the data as SQLite rolled it back.
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    void rollback()
    {
        m_db.rollback();
        m_done = true;
    }

private:
    SandboxDatabase &m_db;
    int m_exceptions;
    bool m_done = false;
};

} // namespace tarvexa::sandbox
