#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace terms {

// The terms of service, one entry per line (an empty entry is a blank line).
const QStringList &termsLines();
// The lines joined by line feeds, with a line feed after the last.
QString termsText();

} // namespace terms

// The terms dialog's texts, and the height of its text box at scale 1;
// QML reads them as `terms.view`.
struct TermsView
{
    Q_GADGET
    QML_VALUE_TYPE(termsView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString closeLabel MEMBER closeLabel)
    Q_PROPERTY(qreal boxHeight MEMBER boxHeight)

public:
    QString title = QStringLiteral("Terms of Service");
    QString text = terms::termsText();
    QString closeLabel = QStringLiteral("Close");
    qreal boxHeight = 360;

    bool operator==(const TermsView &) const = default;
};

class TermsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TermsView view READ view CONSTANT)

public:
    using QObject::QObject;

    TermsView view() const { return {}; }
};
