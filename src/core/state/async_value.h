#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

// Text form of a failure: what() for a std::exception, a fixed text otherwise.
QString describeException(const std::exception_ptr &error);

// A value that arrives later: loading, data or error.
//
// A loading or error value carries the last data the cell held (valueOrNull()
// keeps answering with it), and a loading value also remembers the previous
// error. A restart is either a refresh (the cell was invalidated: screens keep
// showing what they showed) or a reload (a watched input changed: screens show
// loading); shown() makes that choice for a screen that renders all three.
template<class T>
class AsyncValue
{
public:
    enum class Status { Loading, Data, Error };

    AsyncValue() = default; // loading, nothing before it

    static AsyncValue loading() { return AsyncValue(); }

    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::Data;
        v.m_value.emplace(std::move(value));
        return v;
    }

    static AsyncValue error(std::exception_ptr error)
    {
        return AsyncValue::error(error, describeException(error));
    }

    static AsyncValue error(std::exception_ptr error, QString text)
    {
        AsyncValue v;
        v.m_status = Status::Error;
        v.m_error = std::move(error);
        v.m_errorText = std::move(text);
        return v;
    }

    // This value as the successor of `previous`: loading keeps the previous
    // data and error (as a refresh or a reload), an error keeps the previous
    // data, data keeps nothing.
    AsyncValue copyWithPrevious(const AsyncValue &previous, bool isRefresh = true) const
    {
        AsyncValue v = *this;
        switch (m_status) {
        case Status::Data:
            break;
        case Status::Loading:
            if (!v.m_value && previous.m_value)
                v.m_value = previous.m_value;
            if (!v.m_error && previous.m_error) {
                v.m_error = previous.m_error;
                v.m_errorText = previous.m_errorText;
            }
            v.m_restart = isRefresh ? Restart::Refresh : Restart::Reload;
            break;
        case Status::Error:
            if (!v.m_value && previous.m_value)
                v.m_value = previous.m_value;
            break;
        }
        return v;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasData() const { return m_status == Status::Data; }
    bool hasError() const { return static_cast<bool>(m_error); }
    // Current or previous data.
    bool hasValue() const { return m_value.has_value(); }

    // Loading again after an invalidation, with something to keep showing.
    bool isRefreshing() const
    {
        return isLoading() && m_restart == Restart::Refresh && (hasValue() || hasError());
    }
    // Loading again after a watched input changed, with something from before.
    bool isReloading() const
    {
        return isLoading() && m_restart == Restart::Reload && (hasValue() || hasError());
    }

    // What a screen that renders the three states shows now: during a refresh
    // the previous error or data, during a reload or a first load: loading.
    Status shown() const
    {
        if (isLoading() && !isRefreshing())
            return Status::Loading;
        if (hasError())
            return Status::Error;
        return hasValue() ? Status::Data : Status::Loading;
    }

    // The data, or the last data while loading or after a failure.
    std::optional<T> valueOrNull() const { return m_value; }
    const T *valuePtr() const { return m_value ? &*m_value : nullptr; }

    // The data (current or previous); with none, rethrows the error, or throws
    // std::logic_error while still loading.
    const T &value() const
    {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw std::logic_error("AsyncValue: no data yet");
    }

    // The current error (or the previous one while refreshing); null if none.
    std::exception_ptr error() const { return m_error; }
    QString errorText() const { return m_errorText; }

private:
    enum class Restart { None, Refresh, Reload };

    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_errorText;
    Restart m_restart = Restart::None;
};
