// File storage tools over an in-sandbox drive: a root with a few folders and files. Uploading an
// e-mail attachment copies the real stored file of the user's mailbox.

#include "agent/mailbox_view.h"
#include "agent/mcp_tool.h"
#include "agent/tool_fakes.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// Answers file storage calls from one table per user, in which folders and files are rows of the
// same shape and this MIME type is what tells a folder apart. The tree exists only as parent_id
// values, so moving rewrites one field and listing is a filter over the table. driveTools() maps
// tool names to handlers; they find rows through requireFile, check target folders through
// folderId and add rows through store. Rows describe files without holding their content, and an
// unknown id ends the call with a ToolError.
const QString kFolder = QStringLiteral("application/vnd.google-apps.folder");

// The single place that fixes the shape of a row. Folders leave size at its default of 0, and
// permissions start empty until share adds to them.
QJsonObject file(const QString &id, const QString &name, const QString &mime, const QString &parent, qint64 size = 0)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("mime_type"), mime},
                       {QStringLiteral("parent_id"), parent}, {QStringLiteral("size"), size}, {QStringLiteral("permissions"), QJsonArray()}};
}

// The starting tree: two folders under the root and two files in Projects. The id "root" is relied
// on elsewhere, as folderId's default, as the row list leaves out and as the one
// gdrive_delete_file refuses. Its own parent is empty, which ends the chain.
QList<QJsonObject> initialFiles()
{
    return {file(QStringLiteral("root"), QStringLiteral("My Drive"), kFolder, QString()),
            file(QStringLiteral("fld_invoices"), QStringLiteral("Invoices"), kFolder, QStringLiteral("root")),
            file(QStringLiteral("fld_projects"), QStringLiteral("Projects"), kFolder, QStringLiteral("root")),
            file(QStringLiteral("fil_budget"), QStringLiteral("Budget 2026.xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), QStringLiteral("fld_projects"), 18432),
            file(QStringLiteral("fil_notes"), QStringLiteral("Meeting notes.txt"), QStringLiteral("text/plain"), QStringLiteral("fld_projects"), 512)};
}

// Returns the user's live table, so changes through the reference stick. Files and folders share
// it, so one id lookup serves both.
ToolFakes::Rows &files(const ToolCall &call)
{
    return call.fakes.rows(call.userId, QStringLiteral("files"), initialFiles);
}

// Finds the row named by an argument and returns it by reference, so share, move and rename edit
// the stored row directly. It accepts folders too; where only a folder will do, folderId is the
// check to use.
QJsonObject &requireFile(const ToolCall &call, const QString &key = QStringLiteral("file_id"))
{
    ToolFakes::Rows &rows = files(call);
    const auto it = rows.find(call.requiredText(key));
    if (it == rows.end())
        throw ToolError(QStringLiteral("No file or folder with the id \"%1\"").arg(call.text(key)));
    return it.value();
}

// Resolves a folder argument to an id that exists and is a folder, with the root standing in when
// the argument is left out. "fld_invoices" passes; "fil_notes" is refused because its type is
// text/plain. Callers use the returned id as a parent_id without checking again.
QString folderId(const ToolCall &call, const QString &key)
{
    const QString id = call.text(key, QStringLiteral("root"));
    const auto it = files(call).constFind(id);
    // The test against the end has to come first, since the iterator may only be dereferenced once
    // a row was found.
    if (it == files(call).constEnd() || it->value(QStringLiteral("mime_type")).toString() != kFolder)
        throw ToolError(QStringLiteral("No folder with the id \"%1\"").arg(id));
    return id;
}

// Adds a finished entry under its own id and returns it as the tool's reply. Callers pass ids
// fresh from newId; an id already in the table would have its row replaced.
QJsonObject store(const ToolCall &call, QJsonObject entry)
{
    files(call).insert(entry.value(QStringLiteral("id")).toString(), entry);
    return success({{QStringLiteral("file"), entry}});
}

// Creates a drive entry from an attachment in the user's mailbox. Only the file name, type and
// size are read from the database, so the entry describes the attachment and carries none of its
// bytes.
QJsonObject uploadAttachment(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const QString emailId = call.requiredText(QStringLiteral("email_id"));
    // Called for its check alone; the returned e-mail is not used.
    MailboxView(db, call.userId).requireEmail(emailId);
    // The attachment must match its id, the e-mail and the user together, so an id belonging to
    // another message or another mailbox gives no row and ends in the error below.
    QSqlQuery q = db.exec(QStringLiteral("SELECT filename, mime_type, size FROM email_attachments WHERE id = ? AND email_id = ? AND user_id = ?"),
                          {call.requiredText(QStringLiteral("attachment_id")), emailId, call.userId});
    if (!q.next())
        throw ToolError(QStringLiteral("No such attachment on this e-mail"));
    // folderId runs while the arguments are being built, so a wrong folder throws before store is
    // reached and no entry appears.
    return store(call, file(call.fakes.newId(QStringLiteral("fil")), q.value(0).toString(), q.value(1).toString(),
                            folderId(call, QStringLiteral("folder_id")), q.value(2).toLongLong()));
}

// Grants access by appending a permission with an id of its own, which is what removePermission
// later takes. Sharing twice with one address gives two permissions, each removable separately.
// The role falls back to "reader".
QJsonObject share(const ToolCall &call)
{
    QJsonObject &entry = requireFile(call);
    // Lower-cased so that the same address is stored one way whatever its typing. The test below
    // only asks for an @ sign.
    const QString address = call.requiredText(QStringLiteral("email")).toLower();
    if (!address.contains(u'@'))
        throw ToolError(QStringLiteral("email: not a valid e-mail address"));
    const QJsonObject permission{{QStringLiteral("id"), call.fakes.newId(QStringLiteral("perm"))}, {QStringLiteral("email"), address},
                                 {QStringLiteral("role"), call.text(QStringLiteral("role"), QStringLiteral("reader"))}};
    QJsonArray permissions = entry.value(QStringLiteral("permissions")).toArray();
    permissions.append(permission);
    // permissions is a copy, so the grown array must be put back into the row to be kept.
    entry.insert(QStringLiteral("permissions"), permissions);
    return success({{QStringLiteral("permission"), permission}, {QStringLiteral("file_id"), entry.value(QStringLiteral("id"))}});
}

// Rebuilds the permission list without the given id and writes it back only if something was
// dropped.
QJsonObject removePermission(const ToolCall &call)
{
    QJsonObject &entry = requireFile(call);
    const QString id = call.requiredText(QStringLiteral("permission_id"));
    QJsonArray kept;
    for (const QJsonValue &p : entry.value(QStringLiteral("permissions")).toArray()) {
        if (p.toObject().value(QStringLiteral("id")).toString() != id)
            kept.append(p);
    }
    // An unchanged length means no permission had that id. With two permissions, removing a known
    // one leaves 1 against 2 and goes on; an unknown id leaves 2 against 2 and throws before the
    // row is touched.
    if (kept.size() == entry.value(QStringLiteral("permissions")).toArray().size())
        throw ToolError(QStringLiteral("No permission with the id \"%1\" on this file").arg(id));
    entry.insert(QStringLiteral("permissions"), kept);
    return success({{QStringLiteral("file_id"), entry.value(QStringLiteral("id"))}, {QStringLiteral("removed_permission_id"), id}});
}

// Shared by search and folder listing: walks the whole table and keeps the rows the predicate
// accepts. The predicate is called only during this walk, so the callers' lambdas may capture
// their locals by reference.
QJsonObject list(const ToolCall &call, const std::function<bool(const QJsonObject &)> &wanted)
{
    QJsonArray found;
    for (const QJsonObject &f : files(call)) {
        // The root is left out here, ahead of the predicate, so neither a search nor a listing
        // reports it as an ordinary entry.
        if (f.value(QStringLiteral("id")).toString() != QLatin1String("root") && wanted(f))
            found.append(f);
    }
    return success({{QStringLiteral("files"), found}, {QStringLiteral("count"), found.size()}});
}

} // namespace

// Builds the tool table. Schema pieces used by several tools are made once at the top, and
// handlers that fit in a few lines sit next to their schema.
QList<McpTool> driveTools()
{
    const QJsonObject fileId = string(QStringLiteral("The file's or folder's id"));
    const QJsonObject folder = string(QStringLiteral("Folder id (default: the root)"));
    return {
        {QStringLiteral("gdrive_search_files"), QStringLiteral("Search files by name and type."),
         object({{QStringLiteral("query"), string(QStringLiteral("Part of the name"))},
                 {QStringLiteral("mime_type"), string(QStringLiteral("Only this type"))}}),
         [](const ToolCall &call) {
             const QString query = call.text(QStringLiteral("query"));
             const QString mime = call.text(QStringLiteral("mime_type"));
             return list(call, [&](const QJsonObject &f) {
                 // An empty query is contained in every name, so leaving it out filters by type
                 // alone. The type, unlike the name, must match exactly.
                 return f.value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive)
                        && (mime.isEmpty() || f.value(QStringLiteral("mime_type")).toString() == mime);
             });
         }},
        {QStringLiteral("gdrive_get_file"), QStringLiteral("Read a file's details."), object({{QStringLiteral("file_id"), fileId}}, {QStringLiteral("file_id")}),
         [](const ToolCall &call) { return success({{QStringLiteral("file"), requireFile(call)}}); }},
        {QStringLiteral("gdrive_list_folder"), QStringLiteral("List a folder."), object({{QStringLiteral("folder_id"), folder}}),
         [](const ToolCall &call) {
             // Checked first, so an unknown folder is an error rather than an empty listing. Only
             // direct children are listed: for the root that gives Invoices and Projects, not the
             // files inside Projects.
             const QString id = folderId(call, QStringLiteral("folder_id"));
             return list(call, [&](const QJsonObject &f) { return f.value(QStringLiteral("parent_id")).toString() == id; });
         }},
        {QStringLiteral("gdrive_create_folder"), QStringLiteral("Create a folder."),
         object({{QStringLiteral("name"), string(QStringLiteral("Folder name"))}, {QStringLiteral("parent_id"), folder}}, {QStringLiteral("name")}),
         [](const ToolCall &call) {
             return store(call, file(call.fakes.newId(QStringLiteral("fld")), call.requiredText(QStringLiteral("name")), kFolder,
                                     folderId(call, QStringLiteral("parent_id"))));
         }},
        {QStringLiteral("gdrive_create_file"), QStringLiteral("Create a text file."),
         object({{QStringLiteral("name"), string(QStringLiteral("File name"))}, {QStringLiteral("content"), string(QStringLiteral("Text content"))},
                 {QStringLiteral("mime_type"), string(QStringLiteral("Type"), {QStringLiteral("text/plain"), QStringLiteral("text/csv"), QStringLiteral("text/markdown")})},
                 {QStringLiteral("parent_id"), folder}},
                {QStringLiteral("name"), QStringLiteral("content")}),
         [](const ToolCall &call) {
             // The text is used only for its length and is not stored. The size counts UTF-8
             // bytes, not characters: "Grüße" has 5 characters but a size of 7.
             return store(call, file(call.fakes.newId(QStringLiteral("fil")), call.requiredText(QStringLiteral("name")),
                                     call.text(QStringLiteral("mime_type"), QStringLiteral("text/plain")), folderId(call, QStringLiteral("parent_id")),
                                     call.text(QStringLiteral("content")).toUtf8().size()));
         }},
        {QStringLiteral("gdrive_upload_email_attachment"), QStringLiteral("Save an e-mail's attachment to the drive."),
         object({{QStringLiteral("email_id"), string(QStringLiteral("The e-mail's id"))},
                 {QStringLiteral("attachment_id"), string(QStringLiteral("The attachment's id"))}, {QStringLiteral("folder_id"), folder}},
                {QStringLiteral("email_id"), QStringLiteral("attachment_id")}),
         uploadAttachment},
        {QStringLiteral("gdrive_delete_file"), QStringLiteral("Delete a file or an empty folder."), object({{QStringLiteral("file_id"), fileId}}, {QStringLiteral("file_id")}),
         [](const ToolCall &call) {
             // Copied out because the row is removed below while the id is still needed for the
             // reply.
             const QString id = requireFile(call).value(QStringLiteral("id")).toString();
             // A row whose parent is this id means the folder still has content. Deleting it
             // anyway would leave children pointing at a parent that no longer exists. An ordinary
             // file has no children and passes.
             for (const QJsonObject &f : files(call)) {
                 if (f.value(QStringLiteral("parent_id")).toString() == id)
                     throw ToolError(QStringLiteral("The folder is not empty"));
             }
             // Comes after the content check, so a root with entries reports "not empty"; this
             // test protects the root once it has been emptied. Without the root, folderId's
             // default would stop resolving.
             if (id == QLatin1String("root"))
                 throw ToolError(QStringLiteral("The root folder cannot be deleted"));
             files(call).remove(id);
             return success({{QStringLiteral("deleted_file_id"), id}});
         }},
        {QStringLiteral("gdrive_move_file"), QStringLiteral("Move a file to another folder."),
         object({{QStringLiteral("file_id"), fileId}, {QStringLiteral("folder_id"), folder}}, {QStringLiteral("file_id"), QStringLiteral("folder_id")}),
         [](const ToolCall &call) {
             // The target is settled before the row is changed, so a wrong folder leaves the file
             // where it was.
             const QString target = folderId(call, QStringLiteral("folder_id"));
             QJsonObject &entry = requireFile(call);
             // Only this field changes. Children of a moved folder refer to it by id, so they move
             // along without being rewritten.
             entry.insert(QStringLiteral("parent_id"), target);
             return success({{QStringLiteral("file"), entry}});
         }},
        {QStringLiteral("gdrive_rename_file"), QStringLiteral("Rename a file or folder."),
         object({{QStringLiteral("file_id"), fileId}, {QStringLiteral("name"), string(QStringLiteral("New name"))}}, {QStringLiteral("file_id"), QStringLiteral("name")}),
         [](const ToolCall &call) {
             QJsonObject &entry = requireFile(call);
             // The id stays the same, so the parent_id of entries inside a renamed folder remains
             // valid.
             entry.insert(QStringLiteral("name"), call.requiredText(QStringLiteral("name")));
             return success({{QStringLiteral("file"), entry}});
         }},
        {QStringLiteral("gdrive_share_file"), QStringLiteral("Share a file with someone."),
         object({{QStringLiteral("file_id"), fileId}, {QStringLiteral("email"), string(QStringLiteral("Address to share with"))},
                 {QStringLiteral("role"), string(QStringLiteral("Access"), {QStringLiteral("reader"), QStringLiteral("commenter"), QStringLiteral("writer")})}},
                {QStringLiteral("file_id"), QStringLiteral("email")}),
         share},
        {QStringLiteral("gdrive_remove_permission"), QStringLiteral("Take back someone's access to a file."),
         object({{QStringLiteral("file_id"), fileId}, {QStringLiteral("permission_id"), string(QStringLiteral("From gdrive_share_file or gdrive_get_file"))}},
                {QStringLiteral("file_id"), QStringLiteral("permission_id")}),
         removePermission},
    };
}

} // namespace tarvexa::sandbox
