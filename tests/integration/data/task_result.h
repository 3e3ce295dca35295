#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tarvexa::testing {

// Runs a task to its end in a nested event loop and rethrows its exception. QCoro 0.8's
// waitFor never returns for a task that throws, which would turn every expected failure
// into a hung test.
template<typename T>
T taskResult(QCoro::Task<T> &&task, int timeoutMs = 30000)
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto drive = [&](QCoro::Task<T> pending) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await pending;
            else
                value = co_await pending;
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    QCoro::Task<> driver = drive(std::move(task));
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !finished)
            throw std::runtime_error("task did not finish in time");
    }
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace tarvexa::testing
