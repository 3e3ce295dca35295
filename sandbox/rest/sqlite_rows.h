#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariantList>

class QSqlDatabase;
struct sqlite3_stmt;

namespace tarvexa::sandbox {

// A read statement run on the sandbox's own SQLite connection without QVariant: a list read
// answers ten thousand rows of thirty columns, and converting each value to UTF-16 and back
// costs more than the query itself.
class SqliteRows
{
public:
    // Prepares and binds; throws DatabaseError when SQLite refuses the statement.
    SqliteRows(const QSqlDatabase &connection, const QString &sql, const QVariantList &binds);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Steps to the next row; false at the end. Throws DatabaseError on failure.
    bool next();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The value as UTF-8 text (numbers in their text form); valid until next().
    QByteArrayView text(int column) const;
    QByteArrayView blob(int column) const;

private:
    [[noreturn]] void fail(const QString &what) const;

    void *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace tarvexa::sandbox
