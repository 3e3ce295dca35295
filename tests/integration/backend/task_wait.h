#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

// Blocks on a task in a nested event loop and rethrows what it threw. QCoro::waitFor (0.8)
// cannot be used for failing tasks: the exception ends its helper coroutine before the loop
// is told to quit, and the test hangs.
template<typename T>
T awaitTask(QCoro::Task<T> &&task, int timeoutMs = 30000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto run = [&](QCoro::Task<T> pending) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await pending;
            else
                value = co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !done)
            throw std::runtime_error("task did not finish in time");
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}
