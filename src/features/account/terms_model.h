#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace legal {

// The terms of service, one entry per line (an empty entry is a blank line).
const QStringList &termsLines();
// The lines joined by line feeds, with a line feed after the last.
QString termsText();

} // namespace legal

// Texts of the terms dialog.
class TermsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    // Height of the scrolling text box at scale 1.
    Q_PROPERTY(qreal boxHeight READ boxHeight CONSTANT)

public:
    using QObject::QObject;

    QString title() const { return QStringLiteral("Terms of Service"); }
    QString text() const { return legal::termsText(); }
    QString closeLabel() const { return QStringLiteral("Close"); }
    qreal boxHeight() const { return 360; }
};
