/*
 * Runs one statement straight through the SQLite C API on a connection that Qt opened. The
 * constructor prepares it and binds the values, next() moves from row to row, and the accessors
 * read the current row, so next() must have returned true before they are used. SQLite errors go
 * through fail(), which reads them from the connection. The connection must stay open as long as
 * the object lives.
 */
#include "rest/sqlite_rows.h"

#include "core/sandbox_database.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace tarvexa::sandbox {

SqliteRows::SqliteRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &binds)
{
    const QVariant handle = connection.driver()->handle();
    // The cast below relies on the variant really holding an `sqlite3*`, so another driver is
    // refused here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("not an SQLite connection"), {}, {});
    auto *database = *static_cast<sqlite3 *const *>(handle.constData());
    // Set before the prepare call because fail() needs it if that call goes wrong.
    m_connection = database;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        fail(sql);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &value = binds.at(i);
        int status = SQLITE_OK;
        if (value.isNull()) {
            // SQLite numbers parameters from 1, the list from 0.
            status = sqlite3_bind_null(m_statement, i + 1);
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                   || value.typeId() == QMetaType::Bool) {
            status = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            status = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, since `bytes` is gone when this
            // block ends.
            status = sqlite3_bind_blob64(m_statement, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            status = sqlite3_bind_text64(m_statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (status != SQLITE_OK)
            fail(sql);
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

void SqliteRows::fail(const QString &what) const
{
    auto *database = static_cast<sqlite3 *>(m_connection);
    // The message belongs to the latest call on the connection, so no other SQLite call may come
    // in between.
    const QString message = QString::fromUtf8(sqlite3_errmsg(database));
    throw DatabaseError(QStringLiteral("%1 (in: %2)").arg(message, what.left(200)),
                        QString::number(sqlite3_extended_errcode(database)), message);
}

bool SqliteRows::next()
{
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status == SQLITE_DONE)
        return false;
    fail(QString::fromUtf8(sqlite3_sql(m_statement)));
}

bool SqliteRows::isNull(int column) const
{
    // Ask this before reading the column in another form: once SQLite has converted a value, the
    // type it reports is undefined.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView SqliteRows::text(int column) const
{
    // The text call must come first: it converts the value to UTF-8, and the byte count then
    // refers to that form.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SqliteRows::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

} // namespace tarvexa::sandbox
