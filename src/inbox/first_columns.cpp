#include "inbox/first_columns.h"

#include "board/board_data.h"
#include "core/startup_trace.h"
#include "inbox/await_all.h"

#include <utility>
#include <vector>

namespace tarvexa {

namespace {

// Calls its function once: when told to, or at the latest when the read ends, failed or not.
class OnceCall
{
public:
    explicit OnceCall(std::function<void()> call) : m_call(std::move(call)) {}
    ~OnceCall() { now(); }
    void now()
    {
        if (auto call = std::exchange(m_call, {}))
            call();
    }

private:
    std::function<void()> m_call;
};

} // namespace

QCoro::Task<FirstColumns> readFirstColumns(std::shared_ptr<BoardData> data, bool forReview,
                                           std::function<void()> sent)
{
    OnceCall columnsSent(std::move(sent));
    FirstColumns first;
    first.boards = co_await data->boards.fetchBoards(true);
    startup_trace::mark(startup_trace::Milestone::BoardsRead);
    first.plan = planColumnLoads(first.boards, forReview);

    // Every read starts before the first is awaited, so they run side by side.
    std::vector<QCoro::Task<data::ColumnPage>> reads;
    for (const ColumnLoad &load : std::as_const(first.plan)) {
        if (!load.deferred)
            reads.push_back(data->emails.fetchEmailsByBoard(load.board.id, 0, load.options));
    }
    columnsSent.now();
    first.pages = co_await awaitAll(std::move(reads), &first.failure);
    co_return first;
}

} // namespace tarvexa
