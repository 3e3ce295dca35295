#pragma once

#include <QList>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tarvexa {

// Awaits every read, all of them started before the first is awaited so they run side by
// side; the first failure is kept in *failure, to be reported once all have finished.
template<typename T>
QCoro::Task<QList<std::optional<T>>> awaitAll(std::vector<QCoro::Task<T>> reads, std::exception_ptr *failure)
{
    QList<std::optional<T>> results;
    for (auto &read : reads) {
        try {
            results.append(co_await std::move(read));
        } catch (...) {
            results.append(std::nullopt);
            if (!*failure)
                *failure = std::current_exception();
        }
    }
    co_return results;
}

} // namespace tarvexa
