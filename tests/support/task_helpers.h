#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

// Tests only: these spin a nested event loop until the task ends.
//
// Use these rather than QCoro::waitFor: in QCoro 0.8 waitFor never returns
// when the task throws.

namespace task_helpers_detail {

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, QEventLoop &loop, bool &done, std::optional<T> &result,
                    std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, QEventLoop &loop, bool &done, std::optional<bool> &result,
                           std::exception_ptr &error)
{
    try {
        co_await std::move(task);
        result.emplace(true);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace task_helpers_detail

// Runs the task to its end and returns its result, or rethrows its error.
// Throws std::runtime_error (which fails the test) when it has not ended
// within timeoutMs.
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Slot> result;
    auto driver = task_helpers_detail::drive(std::move(task), loop, done, result, error);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs the task to its end and returns the error of type E it threw, or none
// when it succeeded. Errors of other types propagate (and fail the test).
template <typename E, typename T>
std::optional<E> errorOf(QCoro::Task<T> task, int timeoutMs = 30000)
{
    try {
        awaitTask(std::move(task), timeoutMs);
    } catch (const E &error) {
        return error;
    }
    return std::nullopt;
}
