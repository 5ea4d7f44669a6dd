#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs the task to completion in a nested event loop (tests only) and
// returns its value or rethrows its exception. QCoro::waitFor alone never
// returns when the task throws.
template<class T>
T awaitTask(QCoro::Task<T> task)
{
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr failure;
    };
    auto wrapper = [](QCoro::Task<T> t) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                outcome.value.emplace(true);
            } else {
                outcome.value.emplace(co_await t);
            }
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        co_return outcome;
    };
    Outcome outcome = QCoro::waitFor(wrapper(std::move(task)));
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
