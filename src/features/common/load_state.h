#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/state/async_value.h"

// Which of its three views a page shows for a feed it renders whole; QML
// reads it as LoadState.Loading / Data / Error.
namespace LoadState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Loading, Data, Error };
Q_ENUM_NS(Value)

// During a restart by invalidation the previous data or error stays; during
// one caused by a changed input the page shows loading.
template<class T>
Value of(const AsyncValue<T> &value)
{
    switch (value.shown()) {
    case AsyncValue<T>::Status::Data:
        return Data;
    case AsyncValue<T>::Status::Error:
        return Error;
    case AsyncValue<T>::Status::Loading:
        break;
    }
    return Loading;
}

} // namespace LoadState
