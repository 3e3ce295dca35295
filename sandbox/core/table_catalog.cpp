#include "core/table_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlField>
#include <QSqlRecord>

namespace tarvexa::sandbox {

namespace {

// A tiny builder so that each table reads as a list of columns.
class TableBuilder
{
public:
    explicit TableBuilder(const QString &name, bool exposed)
    {
        m_table.name = name;
        m_table.exposed = exposed;
    }

    TableBuilder &col(const QString &name, ColumnKind kind, const QString &pgType,
                      const QString &defaultSql = {}, bool notNull = false)
    {
        m_table.columns.append(ColumnInfo{name, kind, notNull, defaultSql, pgType});
        return *this;
    }
    TableBuilder &uuidKey(const QString &name = QStringLiteral("id"))
    {
        col(name, ColumnKind::Text, QStringLiteral("uuid"), TableCatalog::uuidDefaultSql(), true);
        m_table.primaryKey = {name};
        return *this;
    }
    TableBuilder &text(const QString &name, const QString &def = {}, bool notNull = false)
    {
        return col(name, ColumnKind::Text, QStringLiteral("text"), def, notNull);
    }
    TableBuilder &textNotNull(const QString &name) { return text(name, {}, true); }
    TableBuilder &integer(const QString &name, const QString &def = {})
    {
        return col(name, ColumnKind::Integer, QStringLiteral("int8"), def);
    }
    TableBuilder &boolean(const QString &name, bool def = false)
    {
        return col(name, ColumnKind::Boolean, QStringLiteral("bool"), def ? QStringLiteral("1") : QStringLiteral("0"), true);
    }
    TableBuilder &json(const QString &name, const QString &def = {}, const QString &pgType = QStringLiteral("jsonb"))
    {
        return col(name, ColumnKind::Json, pgType, def.isEmpty() ? QString() : QLatin1Char('\'') + def + QLatin1Char('\''));
    }
    TableBuilder &textList(const QString &name)
    {
        return col(name, ColumnKind::Json, QStringLiteral("_text"), QStringLiteral("'[]'"));
    }
    TableBuilder &time(const QString &name, bool defaultNow = false)
    {
        return col(name, ColumnKind::Timestamp, QStringLiteral("timestamptz"),
                   defaultNow ? TableCatalog::nowDefaultSql() : QString());
    }
    TableBuilder &blob(const QString &name)
    {
        return col(name, ColumnKind::Blob, QStringLiteral("bytea"));
    }
    TableBuilder &timestamps()
    {
        time(QStringLiteral("created_at"), true);
        return time(QStringLiteral("updated_at"), true);
    }
    TableBuilder &key(const QStringList &columns)
    {
        m_table.primaryKey = columns;
        return *this;
    }
    TableBuilder &unique(const QStringList &columns)
    {
        m_table.uniques.append({m_table.name + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QStringLiteral("_key"), columns});
        return *this;
    }
    TableBuilder &fk(const QString &column, const QString &refTable, const QString &refColumn,
                     const QString &onDelete = QStringLiteral("CASCADE"))
    {
        m_table.foreignKeys.append({m_table.name + QLatin1Char('_') + column + QStringLiteral("_fkey"),
                                    column, refTable, refColumn, onDelete});
        return *this;
    }
    TableBuilder &ownedBy(const QString &column)
    {
        m_table.owner.ownerColumn = column;
        return *this;
    }
    TableBuilder &ownedVia(const QString &column, const QString &table, const QString &key = QStringLiteral("id"))
    {
        m_table.owner.viaColumn = column;
        m_table.owner.viaTable = table;
        m_table.owner.viaKey = key;
        return *this;
    }
    TableBuilder &readableByAll()
    {
        m_table.owner.readableByAll = true;
        return *this;
    }
    TableBuilder &customScope()
    {
        m_table.owner.custom = true;
        return *this;
    }
    TableBuilder &index(const QString &name, const QString &columns)
    {
        m_table.indexSql.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(name, m_table.name, columns));
        return *this;
    }
    TableInfo build() { return m_table; }

private:
    TableInfo m_table;
};

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace

QString columnKindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("text");
    case ColumnKind::Integer: return QStringLiteral("integer");
    case ColumnKind::Boolean: return QStringLiteral("boolean");
    case ColumnKind::Json: return QStringLiteral("json");
    case ColumnKind::Timestamp: return QStringLiteral("timestamp");
    case ColumnKind::Blob: return QStringLiteral("blob");
    }
    return QStringLiteral("text");
}

const ColumnInfo *TableInfo::column(const QString &columnName) const
{
    if (!columnIndex.isEmpty()) {
        const auto it = columnIndex.constFind(columnName);
        return it == columnIndex.constEnd() ? nullptr : &columns.at(*it);
    }
    for (const auto &c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const auto &c : columns)
        names.append(c.name);
    return names;
}

QString TableCatalog::uuidDefaultSql()
{
    return QStringLiteral(
        "(lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))");
}

QString TableCatalog::nowDefaultSql()
{
    return QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
}

const TableCatalog &TableCatalog::instance()
{
    static const TableCatalog catalog;
    return catalog;
}

TableCatalog::TableCatalog()
{
    const auto T = ColumnKind::Text;
    Q_UNUSED(T);

    // ---- Public tables, reached through /rest/v1 and realtime ----------------------

    m_tables.append(TableBuilder(QStringLiteral("boards"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("name"))
        .text(QStringLiteral("slug"), QStringLiteral("''"), true)
        .text(QStringLiteral("color"), QStringLiteral("'#3B82F6'"))
        .text(QStringLiteral("description"))
        .integer(QStringLiteral("display_order"), QStringLiteral("0"))
        .boolean(QStringLiteral("is_default"))
        .boolean(QStringLiteral("is_preprocessing"))
        .boolean(QStringLiteral("is_hidden"))
        .timestamps()
        .ownedBy(QStringLiteral("user_id"))
        .index(QStringLiteral("boards_user_idx"), QStringLiteral("user_id, display_order"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("emails"), true)
        .uuidKey()
        .text(QStringLiteral("provider_message_id"))
        .text(QStringLiteral("thread_id"))
        .text(QStringLiteral("subject"))
        .text(QStringLiteral("snippet"))
        .text(QStringLiteral("from_email"))
        .text(QStringLiteral("from_name"))
        .textList(QStringLiteral("to_emails"))
        .textList(QStringLiteral("cc_emails"))
        .textList(QStringLiteral("bcc_emails"))
        .time(QStringLiteral("date"))
        .integer(QStringLiteral("internal_date"))
        .textList(QStringLiteral("labels"))
        .boolean(QStringLiteral("is_read_server"))
        .boolean(QStringLiteral("is_read_internal"))
        .boolean(QStringLiteral("is_starred"))
        .boolean(QStringLiteral("is_inbox"))
        .boolean(QStringLiteral("is_draft"))
        .boolean(QStringLiteral("is_sent"))
        .boolean(QStringLiteral("is_autopilot"))
        .boolean(QStringLiteral("created_internal"))
        .text(QStringLiteral("in_reply_to"))
        .boolean(QStringLiteral("has_attachments"))
        .integer(QStringLiteral("attachment_count"), QStringLiteral("0"))
        .json(QStringLiteral("attachments"), QStringLiteral("[]"))
        .time(QStringLiteral("synced_at"), true)
        .text(QStringLiteral("board_id"))
        .integer(QStringLiteral("board_position"), QStringLiteral("0"))
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("provider"))
        .text(QStringLiteral("send_status"))
        .text(QStringLiteral("send_error"))
        .time(QStringLiteral("send_attempted_at"))
        .text(QStringLiteral("body_text"))
        .text(QStringLiteral("body_html"))
        .timestamps()
        .ownedBy(QStringLiteral("user_id"))
        .index(QStringLiteral("emails_board_idx"), QStringLiteral("user_id, board_id, board_position"))
        .index(QStringLiteral("emails_thread_idx"), QStringLiteral("user_id, thread_id"))
        .index(QStringLiteral("emails_date_idx"), QStringLiteral("user_id, internal_date"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("tags"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("name"))
        .text(QStringLiteral("color"), QStringLiteral("'#3B82F6'"))
        .text(QStringLiteral("description"))
        .boolean(QStringLiteral("is_system_tag"))
        .timestamps()
        .ownedBy(QStringLiteral("user_id"))
        .index(QStringLiteral("tags_user_idx"), QStringLiteral("user_id, name"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("email_tags"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("email_id"))
        .textNotNull(QStringLiteral("tag_id"))
        .time(QStringLiteral("created_at"), true)
        .unique({QStringLiteral("email_id"), QStringLiteral("tag_id")})
        .fk(QStringLiteral("email_id"), QStringLiteral("emails"), QStringLiteral("id"))
        .fk(QStringLiteral("tag_id"), QStringLiteral("tags"), QStringLiteral("id"))
        .ownedVia(QStringLiteral("email_id"), QStringLiteral("emails"))
        .index(QStringLiteral("email_tags_tag_idx"), QStringLiteral("tag_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("user_states"), true)
        .textNotNull(QStringLiteral("user_id"))
        .key({QStringLiteral("user_id")})
        .text(QStringLiteral("focused_suggestion_id"))
        .time(QStringLiteral("focused_at"))
        .json(QStringLiteral("action_buttons"))
        .time(QStringLiteral("updated_at"), true)
        .ownedBy(QStringLiteral("user_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("suggestions"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("status"), QStringLiteral("'pending'"), true)
        .text(QStringLiteral("title"))
        .text(QStringLiteral("description"))
        .text(QStringLiteral("reasoning"))
        .text(QStringLiteral("category"))
        .json(QStringLiteral("tool_calls"), QStringLiteral("[]"))
        .time(QStringLiteral("resolved_at"))
        .timestamps()
        .ownedBy(QStringLiteral("user_id"))
        .index(QStringLiteral("suggestions_user_idx"), QStringLiteral("user_id, status"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("suggestion_emails"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("suggestion_id"))
        .textNotNull(QStringLiteral("email_id"))
        .boolean(QStringLiteral("is_excluded"))
        .time(QStringLiteral("created_at"), true)
        .unique({QStringLiteral("suggestion_id"), QStringLiteral("email_id")})
        .fk(QStringLiteral("suggestion_id"), QStringLiteral("suggestions"), QStringLiteral("id"))
        .fk(QStringLiteral("email_id"), QStringLiteral("emails"), QStringLiteral("id"))
        .ownedVia(QStringLiteral("suggestion_id"), QStringLiteral("suggestions"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("users"), true)
        .textNotNull(QStringLiteral("email"))
        .key({QStringLiteral("email")})
        .text(QStringLiteral("display_name"))
        .text(QStringLiteral("language"), QStringLiteral("'en'"))
        .text(QStringLiteral("agent_language"), QStringLiteral("'en'"))
        .text(QStringLiteral("timezone"), QStringLiteral("'Europe/Stockholm'"))
        .text(QStringLiteral("time_format"), QStringLiteral("'24h'"))
        .text(QStringLiteral("theme"), QStringLiteral("'light'"))
        .text(QStringLiteral("mail_provider"))
        .boolean(QStringLiteral("initial_fetch_complete"), true)
        .integer(QStringLiteral("initial_fetch_total"), QStringLiteral("0"))
        .integer(QStringLiteral("initial_fetch_progress"), QStringLiteral("0"))
        .boolean(QStringLiteral("onboarding_initial_form_complete"))
        .boolean(QStringLiteral("onboarding_set_new_emails_complete"))
        .time(QStringLiteral("last_active_at"))
        .timestamps()
        .ownedBy(QStringLiteral("email"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("plans"), true)
        .textNotNull(QStringLiteral("id"))
        .key({QStringLiteral("id")})
        .textNotNull(QStringLiteral("name"))
        .text(QStringLiteral("description"))
        .integer(QStringLiteral("monthly_price_cents"), QStringLiteral("0"))
        .time(QStringLiteral("created_at"), true)
        .readableByAll()
        .build());

    m_tables.append(TableBuilder(QStringLiteral("user_plans"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("plan_id"))
        .time(QStringLiteral("created_at"), true)
        .unique({QStringLiteral("user_id")})
        .fk(QStringLiteral("plan_id"), QStringLiteral("plans"), QStringLiteral("id"), QString())
        .ownedBy(QStringLiteral("user_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("tonality"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("personality"))
        .text(QStringLiteral("vocabulary_rules"))
        .text(QStringLiteral("formatting_and_grammar"))
        .timestamps()
        .unique({QStringLiteral("user_id")})
        .ownedBy(QStringLiteral("user_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("tonality_examples"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("tonality_id"))
        .textNotNull(QStringLiteral("example"))
        .time(QStringLiteral("created_at"), true)
        .fk(QStringLiteral("tonality_id"), QStringLiteral("tonality"), QStringLiteral("id"))
        .ownedVia(QStringLiteral("tonality_id"), QStringLiteral("tonality"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("tonality_dos_donts"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .boolean(QStringLiteral("is_do"), true)
        .textNotNull(QStringLiteral("rule"))
        .time(QStringLiteral("created_at"), true)
        .ownedBy(QStringLiteral("user_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("user_notifications"), true)
        .textNotNull(QStringLiteral("user_id"))
        .key({QStringLiteral("user_id")})
        .integer(QStringLiteral("emails_version"), QStringLiteral("0"))
        .integer(QStringLiteral("suggestions_version"), QStringLiteral("0"))
        .integer(QStringLiteral("user_state_version"), QStringLiteral("0"))
        .integer(QStringLiteral("autopilot_version"), QStringLiteral("0"))
        .time(QStringLiteral("updated_at"), true)
        .ownedBy(QStringLiteral("user_id"))
        .build());

    // ---- Backend tables (not exposed) --------------------------------------------------------

    m_tables.append(TableBuilder(QStringLiteral("teams"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("name"))
        .text(QStringLiteral("company_name"))
        .text(QStringLiteral("company_address"))
        .text(QStringLiteral("company_city"))
        .text(QStringLiteral("company_postal_code"))
        .text(QStringLiteral("company_country"))
        .text(QStringLiteral("company_vat_number"))
        .text(QStringLiteral("invoice_email"))
        .text(QStringLiteral("created_by"))
        .timestamps()
        .build());

    m_tables.append(TableBuilder(QStringLiteral("team_members"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("team_id"))
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("role"), QStringLiteral("'member'"), true)
        .time(QStringLiteral("joined_at"), true)
        .unique({QStringLiteral("team_id"), QStringLiteral("user_id")})
        .fk(QStringLiteral("team_id"), QStringLiteral("teams"), QStringLiteral("id"))
        .index(QStringLiteral("team_members_user_idx"), QStringLiteral("user_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("invitations"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("team_id"))
        .textNotNull(QStringLiteral("email"))
        .text(QStringLiteral("role"), QStringLiteral("'member'"), true)
        .textNotNull(QStringLiteral("token"))
        .text(QStringLiteral("invited_by"))
        .text(QStringLiteral("status"), QStringLiteral("'pending'"), true)
        .time(QStringLiteral("created_at"), true)
        .time(QStringLiteral("expires_at"))
        .time(QStringLiteral("accepted_at"))
        .unique({QStringLiteral("token")})
        .fk(QStringLiteral("team_id"), QStringLiteral("teams"), QStringLiteral("id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("shared_boards"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("team_id"))
        .textNotNull(QStringLiteral("name"))
        .text(QStringLiteral("slug"))
        .text(QStringLiteral("color"), QStringLiteral("'#3B82F6'"))
        .text(QStringLiteral("description"))
        .text(QStringLiteral("access_type"), QStringLiteral("'team'"), true)
        .text(QStringLiteral("permission"), QStringLiteral("'write'"), true)
        .text(QStringLiteral("created_by"))
        .timestamps()
        .fk(QStringLiteral("team_id"), QStringLiteral("teams"), QStringLiteral("id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("shared_board_members"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("shared_board_id"))
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("added_by"))
        .time(QStringLiteral("created_at"), true)
        .unique({QStringLiteral("shared_board_id"), QStringLiteral("user_id")})
        .fk(QStringLiteral("shared_board_id"), QStringLiteral("shared_boards"), QStringLiteral("id"))
        .build());

    // Exposed, but after shared_boards because it references it.
    m_tables.append(TableBuilder(QStringLiteral("shared_board_emails"), true)
        .uuidKey()
        .textNotNull(QStringLiteral("shared_board_id"))
        .textNotNull(QStringLiteral("email_id"))
        .text(QStringLiteral("added_by"))
        .time(QStringLiteral("created_at"), true)
        .unique({QStringLiteral("shared_board_id"), QStringLiteral("email_id")})
        .fk(QStringLiteral("shared_board_id"), QStringLiteral("shared_boards"), QStringLiteral("id"))
        .fk(QStringLiteral("email_id"), QStringLiteral("emails"), QStringLiteral("id"))
        .customScope()
        .build());

    m_tables.append(TableBuilder(QStringLiteral("autopilot_settings"), false)
        .textNotNull(QStringLiteral("user_id"))
        .key({QStringLiteral("user_id")})
        .boolean(QStringLiteral("enabled"))
        .json(QStringLiteral("integration_settings"), QStringLiteral("{}"))
        .text(QStringLiteral("autopilot_instructions"), QStringLiteral("''"))
        .json(QStringLiteral("integration_instructions"), QStringLiteral("{}"))
        .time(QStringLiteral("updated_at"), true)
        .build());

    // One row per tool execution; a group is the executions sharing a suggestion_id.
    m_tables.append(TableBuilder(QStringLiteral("autopilot_activity"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("suggestion_id"))
        .text(QStringLiteral("email_id"))
        .text(QStringLiteral("kind"), QStringLiteral("'executed'"), true)   // "executed" or "skipped"
        .text(QStringLiteral("suggestion_status"))
        .text(QStringLiteral("triage_reasoning"))
        .text(QStringLiteral("tool_name"))
        .json(QStringLiteral("tool_args"), QStringLiteral("{}"))
        .json(QStringLiteral("tool_result"))
        .text(QStringLiteral("status"))
        .text(QStringLiteral("error_message"))
        .text(QStringLiteral("summary"))
        .time(QStringLiteral("executed_at"), true)
        .integer(QStringLiteral("duration_ms"))
        .boolean(QStringLiteral("is_reviewed"))
        .index(QStringLiteral("autopilot_activity_user_idx"), QStringLiteral("user_id, executed_at"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("integrations"), false)
        .uuidKey()
        .text(QStringLiteral("user_id"))
        .text(QStringLiteral("team_id"))
        .textNotNull(QStringLiteral("name"))                 // identifier, e.g. "google_calendar"
        .text(QStringLiteral("display_name"))
        .text(QStringLiteral("status"), QStringLiteral("'active'"), true)
        .text(QStringLiteral("activated_by"), QStringLiteral("'user'"), true)
        .json(QStringLiteral("settings"), QStringLiteral("{}"))
        .time(QStringLiteral("connected_at"), true)
        .build());

    m_tables.append(TableBuilder(QStringLiteral("usage"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("model_name"))
        .integer(QStringLiteral("input_tokens"), QStringLiteral("0"))
        .integer(QStringLiteral("output_tokens"), QStringLiteral("0"))
        .text(QStringLiteral("usage_type"))
        .time(QStringLiteral("created_at"), true)
        .index(QStringLiteral("usage_user_idx"), QStringLiteral("user_id, created_at"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("provider_credentials"), false)
        .textNotNull(QStringLiteral("user_id"))
        .key({QStringLiteral("user_id")})
        .text(QStringLiteral("provider"))
        .text(QStringLiteral("provider_token"))
        .text(QStringLiteral("provider_refresh_token"))
        .time(QStringLiteral("updated_at"), true)
        .build());

    m_tables.append(TableBuilder(QStringLiteral("mail_server_credentials"), false)
        .textNotNull(QStringLiteral("user_id"))
        .key({QStringLiteral("user_id")})
        .text(QStringLiteral("imap_host"))
        .integer(QStringLiteral("imap_port"), QStringLiteral("993"))
        .text(QStringLiteral("smtp_host"))
        .integer(QStringLiteral("smtp_port"), QStringLiteral("587"))
        .text(QStringLiteral("username"))
        .text(QStringLiteral("password"))
        .time(QStringLiteral("connected_at"), true)
        .build());

    m_tables.append(TableBuilder(QStringLiteral("email_attachments"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("email_id"))
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("filename"))
        .text(QStringLiteral("mime_type"))
        .integer(QStringLiteral("size"), QStringLiteral("0"))
        .blob(QStringLiteral("content"))
        .time(QStringLiteral("created_at"), true)
        .fk(QStringLiteral("email_id"), QStringLiteral("emails"), QStringLiteral("id"))
        .index(QStringLiteral("email_attachments_email_idx"), QStringLiteral("email_id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("activity_events"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("activity_type"))
        .time(QStringLiteral("created_at"), true)
        .build());

    // ---- Auth service (GoTrue) -----------------------------------------------------------------

    m_tables.append(TableBuilder(QStringLiteral("auth_users"), false)
        .uuidKey()
        .text(QStringLiteral("email"))                       // may be null (Microsoft without e-mail)
        .text(QStringLiteral("encrypted_password"))          // "pbkdf2-sha256$iterations$salt$hash"
        .time(QStringLiteral("email_confirmed_at"))
        .time(QStringLiteral("confirmation_sent_at"))
        .time(QStringLiteral("last_sign_in_at"))
        .json(QStringLiteral("app_metadata"), QStringLiteral("{}"))
        .json(QStringLiteral("user_metadata"), QStringLiteral("{}"))
        .boolean(QStringLiteral("is_anonymous"))
        .time(QStringLiteral("banned_until"))
        .timestamps()
        .index(QStringLiteral("auth_users_email_idx"), QStringLiteral("email"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("auth_identities"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("provider"))
        .textNotNull(QStringLiteral("provider_id"))
        .json(QStringLiteral("identity_data"), QStringLiteral("{}"))
        .text(QStringLiteral("email"))
        .time(QStringLiteral("last_sign_in_at"))
        .timestamps()
        .unique({QStringLiteral("provider"), QStringLiteral("provider_id")})
        .fk(QStringLiteral("user_id"), QStringLiteral("auth_users"), QStringLiteral("id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("auth_sessions"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("user_id"))
        .text(QStringLiteral("aal"), QStringLiteral("'aal1'"))
        .text(QStringLiteral("amr_method"), QStringLiteral("'password'"))
        .integer(QStringLiteral("amr_timestamp"))
        .timestamps()
        .fk(QStringLiteral("user_id"), QStringLiteral("auth_users"), QStringLiteral("id"))
        .build());

    m_tables.append(TableBuilder(QStringLiteral("auth_refresh_tokens"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("token"))
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("session_id"))
        .text(QStringLiteral("parent"))
        .boolean(QStringLiteral("revoked"))
        .timestamps()
        .unique({QStringLiteral("token")})
        .fk(QStringLiteral("session_id"), QStringLiteral("auth_sessions"), QStringLiteral("id"))
        .build());

    // PKCE flow states: the auth code handed to redirect_to and what the exchange needs.
    m_tables.append(TableBuilder(QStringLiteral("auth_flow_states"), false)
        .uuidKey()                                           // the auth code
        .textNotNull(QStringLiteral("user_id"))
        .textNotNull(QStringLiteral("provider"))
        .textNotNull(QStringLiteral("code_challenge"))
        .textNotNull(QStringLiteral("code_challenge_method"))
        .text(QStringLiteral("provider_token"))
        .text(QStringLiteral("provider_refresh_token"))
        .text(QStringLiteral("auth_method"))
        .boolean(QStringLiteral("used"))
        .time(QStringLiteral("created_at"), true)
        .build());

    // An /authorize request waiting on the local consent page.
    m_tables.append(TableBuilder(QStringLiteral("auth_oauth_requests"), false)
        .uuidKey()
        .textNotNull(QStringLiteral("provider"))
        .text(QStringLiteral("redirect_to"))
        .text(QStringLiteral("scopes"))
        .text(QStringLiteral("code_challenge"))
        .text(QStringLiteral("code_challenge_method"))
        .json(QStringLiteral("passthrough"), QStringLiteral("{}"))
        .time(QStringLiteral("created_at"), true)
        .build());

    for (TableInfo &t : m_tables) {
        for (qsizetype i = 0; i < t.columns.size(); ++i)
            t.columnIndex.insert(t.columns.at(i).name, i);
    }
}

const TableInfo *TableCatalog::table(const QString &name) const
{
    for (const auto &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

QStringList TableCatalog::exposedTableNames() const
{
    QStringList names;
    for (const auto &t : m_tables) {
        if (t.exposed)
            names.append(t.name);
    }
    return names;
}

QStringList TableCatalog::ddl() const
{
    QStringList statements;
    for (const auto &t : m_tables) {
        QStringList parts;
        for (const auto &c : t.columns) {
            QString type;
            switch (c.kind) {
            case ColumnKind::Integer:
            case ColumnKind::Boolean: type = QStringLiteral("INTEGER"); break;
            case ColumnKind::Blob: type = QStringLiteral("BLOB"); break;
            default: type = QStringLiteral("TEXT"); break;
            }
            QString def = quoted(c.name) + QLatin1Char(' ') + type;
            if (c.notNull)
                def += QStringLiteral(" NOT NULL");
            if (!c.defaultSql.isEmpty())
                def += QStringLiteral(" DEFAULT ") + c.defaultSql;
            parts.append(def);
        }
        QStringList pk;
        for (const auto &k : t.primaryKey)
            pk.append(quoted(k));
        parts.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quoted(t.primaryKeyConstraintName()), pk.join(QStringLiteral(", "))));
        for (const auto &u : t.uniques) {
            QStringList cols;
            for (const auto &k : u.columns)
                cols.append(quoted(k));
            parts.append(QStringLiteral("CONSTRAINT %1 UNIQUE (%2)").arg(quoted(u.name), cols.join(QStringLiteral(", "))));
        }
        for (const auto &f : t.foreignKeys) {
            QString fk = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                             .arg(quoted(f.name), quoted(f.column), quoted(f.refTable), quoted(f.refColumn));
            if (!f.onDelete.isEmpty())
                fk += QStringLiteral(" ON DELETE ") + f.onDelete;
            parts.append(fk);
        }
        statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(quoted(t.name), parts.join(QStringLiteral(",\n  "))));
        statements.append(t.indexSql);
    }
    return statements;
}

SqlCondition TableCatalog::rowScope(const TableInfo &table, const QString &userId, const QString &qualifier)
{
    const QString q = quoted(qualifier.isEmpty() ? table.name : qualifier) + QLatin1Char('.');
    const auto &o = table.owner;
    if (o.readableByAll)
        return {};
    if (!o.ownerColumn.isEmpty())
        return {q + quoted(o.ownerColumn) + QStringLiteral(" = ?"), {userId}};
    if (!o.viaColumn.isEmpty()) {
        const TableInfo *parent = instance().table(o.viaTable);
        const QString parentOwner = parent ? parent->owner.ownerColumn : QStringLiteral("user_id");
        return {QStringLiteral("%1%2 IN (SELECT %3 FROM %4 WHERE %5 = ?)")
                    .arg(q, quoted(o.viaColumn), quoted(o.viaKey), quoted(o.viaTable), quoted(parentOwner)),
                {userId}};
    }
    if (o.custom && table.name == QLatin1String("shared_board_emails")) {
        // A member sees a shared board when they created it, are listed on it, or belong to its
        // team and the board is open to the whole team.
        return {q + QStringLiteral(
                    "\"shared_board_id\" IN (SELECT sb.id FROM shared_boards sb WHERE sb.created_by = ? "
                    "OR sb.id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
                    "OR (sb.access_type = 'team' AND sb.team_id IN (SELECT team_id FROM team_members WHERE user_id = ?)) "
                    "OR sb.team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin'))"),
                {userId, userId, userId, userId}};
    }
    // Tables without a rule are invisible through the table API.
    return {QStringLiteral("0"), {}};
}

QJsonValue TableCatalog::toJson(const ColumnInfo &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    switch (column.kind) {
    case ColumnKind::Integer:
        return QJsonValue(value.toLongLong());
    case ColumnKind::Boolean:
        return QJsonValue(value.toLongLong() != 0);
    case ColumnKind::Json: {
        const QByteArray bytes = value.toByteArray();
        QJsonParseError err;
        // Wrap so that scalars (a JSON string or number stored in a json column) parse too.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &err);
        if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().isEmpty())
            return QJsonValue(QString::fromUtf8(bytes));
        return doc.array().first();
    }
    case ColumnKind::Blob:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        break;
    }
    return QJsonValue(value.toString());
}

QJsonObject TableCatalog::recordToJson(const TableInfo &table, const QSqlRecord &record)
{
    QJsonObject obj;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const QVariant v = record.value(i);
        if (const ColumnInfo *c = table.column(name)) {
            obj.insert(name, toJson(*c, v));
        } else if (v.isNull()) {
            obj.insert(name, QJsonValue::Null);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            obj.insert(name, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            obj.insert(name, v.toDouble());
        } else {
            obj.insert(name, v.toString());
        }
    }
    return obj;
}

bool TableCatalog::toSql(const ColumnInfo &column, const QJsonValue &value, QVariant *out, QString *error)
{
    if (value.isNull() || value.isUndefined()) {
        *out = QVariant(QMetaType::fromType<QString>());
        if (column.kind == ColumnKind::Integer || column.kind == ColumnKind::Boolean)
            *out = QVariant(QMetaType::fromType<qlonglong>());
        return true;
    }
    switch (column.kind) {
    case ColumnKind::Integer: {
        if (value.isDouble()) {
            const double d = value.toDouble();
            if (d != static_cast<double>(static_cast<qint64>(d))) {
                if (error)
                    *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"").arg(d);
                return false;
            }
            *out = static_cast<qlonglong>(d);
            return true;
        }
        if (value.isString()) {
            bool ok = false;
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"").arg(value.toString());
                return false;
            }
            *out = n;
            return true;
        }
        if (value.isBool()) {
            if (error)
                *error = QStringLiteral("column \"%1\" is of type bigint but expression is of type boolean").arg(column.name);
            return false;
        }
        if (error)
            *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1)));
        return false;
    }
    case ColumnKind::Boolean: {
        if (value.isBool()) {
            *out = static_cast<qlonglong>(value.toBool() ? 1 : 0);
            return true;
        }
        if (value.isString()) {
            const QString s = value.toString().trimmed().toLower();
            static const QStringList yes = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"),
                                            QStringLiteral("y"), QStringLiteral("on"), QStringLiteral("1")};
            static const QStringList no = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"),
                                           QStringLiteral("n"), QStringLiteral("off"), QStringLiteral("0")};
            if (yes.contains(s)) {
                *out = qlonglong(1);
                return true;
            }
            if (no.contains(s)) {
                *out = qlonglong(0);
                return true;
            }
            if (error)
                *error = QStringLiteral("invalid input syntax for type boolean: \"%1\"").arg(value.toString());
            return false;
        }
        if (error)
            *error = QStringLiteral("column \"%1\" is of type boolean but expression is of type %2")
                         .arg(column.name, value.isDouble() ? QStringLiteral("integer") : QStringLiteral("jsonb"));
        return false;
    }
    case ColumnKind::Json: {
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        *out = QString::fromUtf8(text.mid(1).chopped(1));
        return true;
    }
    case ColumnKind::Blob:
        *out = QByteArray::fromBase64(value.toString().toLatin1());
        return true;
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        if (value.isString()) {
            *out = value.toString();
            return true;
        }
        if (value.isDouble()) {
            *out = QString::number(value.toDouble(), 'g', 17);
            return true;
        }
        if (value.isBool()) {
            *out = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            return true;
        }
        *out = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
        return true;
    }
    return false;
}

} // namespace tarvexa::sandbox
