#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tarvexa {

// Stores columns' card orders after drags. Requests for one column within 100 ms become one
// write; requests while that column is being written become one more write after it, since
// the order may have changed since it was read. Different columns save independently.
class PositionSaves : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{100};

    // The column's e-mail ids in the order they stand; nothing when the column has no grid.
    using OrderReader = std::function<std::optional<QStringList>(const QString &boardId)>;
    using Writer = std::function<QCoro::Task<>(QString boardId, QStringList emailIds)>;

    PositionSaves(OrderReader reader, Writer writer, QObject *parent = nullptr);
    // Releases every caller still waiting, those of a write still running included, so no one
    // waits on a page that is gone, even for a write that never answers.
    ~PositionSaves() override;

    // Finishes when the save this request joined has finished.
    QCoro::Task<void> save(QString boardId);
    bool saving(const QString &boardId) const;
    // Tests widen the window so that "within it" never depends on how busy the machine is.
    void setDebounce(std::chrono::milliseconds debounce) { m_debounce = debounce; }

private:
    class Batch;
    struct Column
    {
        QTimer *timer = nullptr;
        std::shared_ptr<Batch> pending;
        // The callers of the write running now.
        std::shared_ptr<Batch> writing;
        bool saving = false;
    };

    QCoro::Task<void> write(QString boardId);

    OrderReader m_reader;
    Writer m_writer;
    QHash<QString, Column> m_columns;
    std::chrono::milliseconds m_debounce = kDebounce;
};

} // namespace tarvexa
