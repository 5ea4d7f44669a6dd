#pragma once

#include "core/network/response_body.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// A response with a success status (2xx).
struct ApiResponse
{
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    ResponseBody body;

    // The first header of that name, compared without regard to case; empty
    // when there is none.
    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};
