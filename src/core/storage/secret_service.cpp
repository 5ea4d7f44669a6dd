/*
 * Talks D-Bus to the desktop's Secret Service to look up, store and remove one credential entry
 * per call. The three operations at the end each build an Exchange, whose constructor registers
 * the argument types and requires a session bus, then await its calls one after another. All of
 * these calls draw on one deadline, and error replies become exceptions carrying a small set of
 * codes. A secret travels only within an open Session, which closes itself when the operation's
 * scope ends. Whenever the service answers with a prompt path, the operation waits for the user
 * through PromptWaiter before it goes on.
 */
#include "core/storage/secret_service.h"

#include "core/storage/credential_store_error.h"

#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>

#include <string>

namespace secret_service::detail {

// The (oayays) of the protocol: a secret as one session carries it.
struct Secret
{
    QDBusObjectPath session;
    // Left empty when storing, because a "plain" session has no cipher parameters to pass along.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The field order and the enclosing structure produce the signature (oayays). Reordering a field,
// or dropping the begin or end call, changes the signature and the service would no longer accept
// the argument.
QDBusArgument &operator<<(QDBusArgument &out, const Secret &secret)
{
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

// Must read the fields in exactly the order the operator above writes them.
const QDBusArgument &operator>>(const QDBusArgument &in, Secret &secret)
{
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

// Turns the prompt's D-Bus signal into a Qt signal a coroutine can await.
class PromptWaiter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void completed(bool dismissed);
public slots:
    // Connected by its text signature in completePrompt, so a rename or a changed parameter
    // compiles there but fails to connect at run time. The prompt's result variant is dropped;
    // only the dismissed flag is passed on.
    void onCompleted(bool dismissed, const QDBusVariant &) { emit completed(dismissed); }
};

} // namespace secret_service::detail

// Lets a Secret travel inside a QVariant, which is how message arguments are held. It has to stand
// at global scope and before the first QVariant::fromValue of a Secret.
Q_DECLARE_METATYPE(secret_service::detail::Secret)

namespace secret_service {
namespace {

using detail::Secret;
using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

const QString kBusName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kDefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
// The path the service sends where a reply has room for a prompt but none is needed.
const QString kNoObject = QStringLiteral("/");

// QtKeychain's form of an entry.
const QString kSchema = QStringLiteral("org.qt.keychain");
const QString kPlainText = QStringLiteral("plaintext");
const QString kBase64 = QStringLiteral("base64");

// The QKeychain::Error values CredentialStoreError carries, whichever
// backend failed.
enum Code { EntryNotFound = 1, AccessDeniedByUser = 3, AccessDenied = 4, NoBackendAvailable = 5, OtherError = 7 };

// QtDBus can marshal a custom type only once it is registered, so this must run before the first
// call. The static initialiser does the work once, however many Exchange objects are made.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The service matches items that carry at least the attributes given, so leaving out the type
// widens the search: user and server alone find both the "plaintext" and the "base64" item of an
// entry.
Attributes lookupAttributes(const Entry &entry, const QString &type)
{
    Attributes attributes{{QStringLiteral("user"), entry.key}, {QStringLiteral("server"), entry.service}};
    if (!type.isEmpty())
        attributes.insert(QStringLiteral("type"), type);
    return attributes;
}

// Search results by lock state. These are object paths only; a locked item must go through unlock
// before its secret can be fetched.
struct Found
{
    Paths unlocked;
    Paths locked;
    bool isEmpty() const { return unlocked.isEmpty() && locked.isEmpty(); }
};

// One operation's calls, all against one deadline; every failure names the
// operation ("read", "store", "remove") and never the secret.
class Exchange
{
public:
    // Throws when there is no session bus. The operations construct it inside their coroutine, so
    // the failure reaches whoever awaits the task.
    Exchange(const Entry &entry, Deadline deadline, const char *operation)
        : m_entry(entry), m_deadline(deadline), m_operation(operation), m_bus(QDBusConnection::sessionBus())
    {
        registerTypes();
        if (!m_bus.isConnected())
            fail(NoBackendAvailable, "no session bus to reach the Secret Service");
    }

    [[noreturn]] void fail(int code, const QString &reason) const
    {
        throwCredentialStoreError(code, m_operation, reason.toStdString());
    }

    // Carries the entry's whole time limit for the message, not the part of it the last call had
    // left.
    [[noreturn]] void timedOut() const { throwCredentialStoreTimeout(OtherError, m_operation, m_entry.timeLimit); }

    // The reply as it came, an error reply too.
    QCoro::Task<QDBusMessage> send(const QString &path, const QString &interface, const QString &method,
                                   QList<QVariant> arguments)
    {
        // The path, interface and method are references, so they are used up here, before the
        // coroutine first suspends.
        QDBusMessage message = QDBusMessage::createMethodCall(kBusName, path, interface, method);
        message.setArguments(arguments);
        // Each call gets only what is left of the shared deadline: with 5000 ms in all and 1200 ms
        // already spent, this one may take 3800 ms. With nothing left, remainingMs throws and no
        // message is sent.
        QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, remainingMs()));
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_return watcher.reply();
    }

    // The arguments of the reply; throws on an error reply.
    QCoro::Task<QList<QVariant>> call(const QString &path, const QString &interface, const QString &method,
                                      QList<QVariant> arguments = {})
    {
        const QDBusMessage reply = co_await send(path, interface, method, std::move(arguments));
        if (reply.type() == QDBusMessage::ErrorMessage)
            failWith(reply.errorName(), reply.errorMessage());
        co_return reply.arguments();
    }

    // A session open for as long as this lives: sessions otherwise last as
    // long as the bus connection, which is the console's.
    class Session
    {
    public:
        Session(QDBusConnection bus, QDBusObjectPath path) : m_bus(std::move(bus)), m_path(std::move(path)) { }
        // A copy would send Close a second time for the same session.
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;
        // Sends Close without waiting for a reply, since a destructor cannot await. It runs on
        // exceptions too, so a failed operation does not leave its session behind.
        ~Session()
        {
            m_bus.send(QDBusMessage::createMethodCall(kBusName, m_path.path(), kSessionInterface,
                                                      QStringLiteral("Close")));
        }
        const QDBusObjectPath &path() const { return m_path; }

    private:
        QDBusConnection m_bus;
        QDBusObjectPath m_path;
    };

    // "plain" agrees on no encryption, so Secret::value holds the bytes as they are. The reply is
    // the algorithm's output followed by the session path, hence index 1.
    QCoro::Task<QDBusObjectPath> openSession()
    {
        const QList<QVariant> arguments{QString::fromLatin1("plain"), QVariant::fromValue(QDBusVariant(QString()))};
        const auto reply = co_await call(kServicePath, kServiceInterface, QString::fromLatin1("OpenSession"), arguments);
        co_return pathAt(reply, 1);
    }

    QDBusConnection bus() const { return m_bus; }

    // The reply lists the unlocked matches first and the locked ones second. Searching raises no
    // prompt.
    QCoro::Task<Found> search(const Attributes &attributes)
    {
        const QList<QVariant> arguments{QVariant::fromValue(attributes)};
        const auto reply = co_await call(kServicePath, kServiceInterface, QString::fromLatin1("SearchItems"), arguments);
        co_return Found{pathsAt(reply, 0), pathsAt(reply, 1)};
    }

    // Unlocks what is locked, through the keyring's prompt where it asks.
    QCoro::Task<Paths> unlock(const Paths &objects)
    {
        // erase passes its locked list unchecked, so an empty one ends here without a call.
        if (objects.isEmpty())
            co_return Paths{};
        const QList<QVariant> arguments{QVariant::fromValue(objects)};
        const auto reply = co_await call(kServicePath, kServiceInterface, QString::fromLatin1("Unlock"), arguments);
        // The reply holds the paths unlocked at once, then the prompt. With "/" as prompt the
        // first list is the full answer; otherwise the user has to be asked first.
        const QDBusObjectPath prompt = pathAt(reply, 1);
        if (prompt.path() == kNoObject)
            co_return pathsAt(reply, 0);
        co_await completePrompt(prompt);
        // What a prompt unlocked comes in its result; the objects asked for
        // are the same ones.
        co_return objects;
    }

    // Waits for the user's answer to a prompt ("/" is none).
    QCoro::Task<void> completePrompt(const QDBusObjectPath &prompt)
    {
        if (prompt.path() == kNoObject || prompt.path().isEmpty())
            co_return;
        detail::PromptWaiter waiter;
        // Subscribed before Prompt is called. The other way round, a quick answer could arrive
        // before anyone listens, and the wait would run to the deadline.
        m_bus.connect(kBusName, prompt.path(), kPromptInterface, QStringLiteral("Completed"), &waiter,
                      SLOT(onCompleted(bool, QDBusVariant)));
        // Started here but awaited only after the Prompt call, for the same reason. The time the
        // user takes to answer counts against the operation's deadline.
        auto answered = qCoro(&waiter, &detail::PromptWaiter::completed, remaining());
        const QList<QVariant> noWindow{QString()};
        co_await call(prompt.path(), kPromptInterface, QString::fromLatin1("Prompt"), noWindow);
        // Empty when the time ran out, true when the user dismissed the prompt, false when it was
        // completed. Only the last lets this method return normally; the other two throw.
        const auto dismissed = co_await std::move(answered);
        m_bus.disconnect(kBusName, prompt.path(), kPromptInterface, QStringLiteral("Completed"), &waiter,
                         SLOT(onCompleted(bool, QDBusVariant)));
        if (!dismissed.has_value()) {
            // Take the dialog away rather than leave it asking for nothing.
            m_bus.send(QDBusMessage::createMethodCall(kBusName, prompt.path(), kPromptInterface,
                                                      QStringLiteral("Dismiss")));
            timedOut();
        }
        if (*dismissed)
            fail(AccessDeniedByUser, QStringLiteral("the keyring stayed locked (its prompt was dismissed)"));
    }

    // The item must be unlocked and the session still open when this is called.
    QCoro::Task<Secret> secretOf(const QDBusObjectPath &item, const QDBusObjectPath &session)
    {
        const QList<QVariant> arguments{QVariant::fromValue(session)};
        const auto reply = co_await call(item.path(), kItemInterface, QString::fromLatin1("GetSecret"), arguments);
        if (reply.isEmpty())
            fail(OtherError, QStringLiteral("the Secret Service sent no secret"));
        // The structure arrives still marshalled; qdbus_cast unpacks it through the operator>>
        // above.
        co_return qdbus_cast<Secret>(reply.at(0));
    }

    // The collection new entries go to, unlocked; made (through the
    // keyring's prompt) where the user has none yet, as libsecret did.
    QCoro::Task<QDBusObjectPath> defaultCollection()
    {
        const QDBusObjectPath collection(kDefaultCollection);
        const QList<QVariant> property{kCollectionInterface, QString::fromLatin1("Locked")};
        // Uses send rather than call because an error reply is a useful answer here: a missing
        // object means the collection has yet to be made.
        const QDBusMessage reply = co_await send(kDefaultCollection, QString::fromLatin1("org.freedesktop.DBus.Properties"),
                                                 QString::fromLatin1("Get"), property);
        if (reply.type() != QDBusMessage::ErrorMessage) {
            // A reply without arguments counts as unlocked.
            const bool locked = !reply.arguments().isEmpty()
                && qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
            if (locked) {
                const Paths objects{collection};
                // The returned paths are not needed: a dismissed or unanswered prompt throws, so
                // the next line is not reached then.
                co_await unlock(objects);
            }
            co_return collection;
        }
        // Only a missing collection leads on to creating one; any other error ends the operation.
        if (!isMissingObject(reply.errorName()))
            failWith(reply.errorName(), reply.errorMessage());
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Default keyring")}};
        // The second argument is the alias. It makes the alias path in kDefaultCollection lead to
        // the new collection, so that path can be returned whatever path the reply names.
        const QList<QVariant> arguments{properties, QString::fromLatin1("default")};
        const auto made = co_await call(kServicePath, kServiceInterface, QString::fromLatin1("CreateCollection"), arguments);
        co_await completePrompt(pathAt(made, 1));
        co_return collection;
    }

private:
    // Returns at least 1 ms or throws. The cast truncates, so 0.4 ms left already counts as timed
    // out. This also keeps negative values from QtDBus, which takes -1 as its own default timeout.
    std::chrono::milliseconds remaining() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            timedOut();
        return left;
    }

    int remainingMs() const { return static_cast<int>(std::min<qint64>(remaining().count(), INT_MAX)); }

    // Decides two things: whether defaultCollection goes on to create the collection, and whether
    // failWith reports EntryNotFound, which erase tolerates.
    static bool isMissingObject(const QString &errorName)
    {
        return errorName == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
    }

    // Translates D-Bus error names into the codes above. Callers act on the code, so moving a name
    // to another group changes behaviour, not just the message. An unrecognised error becomes
    // OtherError, with its name standing in for an empty message.
    [[noreturn]] void failWith(const QString &errorName, const QString &message) const
    {
        if (errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            timedOut();
        if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
            || errorName == QLatin1String("org.freedesktop.DBus.Error.NoServer"))
            fail(NoBackendAvailable, QStringLiteral("no Secret Service on the session bus (%1)").arg(message));
        if (errorName == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
            fail(AccessDenied, QStringLiteral("the keyring is locked"));
        if (isMissingObject(errorName))
            fail(EntryNotFound, message);
        fail(OtherError, message.isEmpty() ? errorName : message);
    }

    // Checks the length first, since QList::at must not be called past the end. A value of another
    // type yields an empty path, which completePrompt treats as no prompt.
    QDBusObjectPath pathAt(const QList<QVariant> &reply, int index) const
    {
        if (index >= reply.size())
            fail(OtherError, QStringLiteral("the Secret Service sent a reply of another form"));
        return qvariant_cast<QDBusObjectPath>(reply.at(index));
    }

    // Unlike a single path, a list of paths arrives still marshalled, hence qdbus_cast instead of
    // qvariant_cast.
    Paths pathsAt(const QList<QVariant> &reply, int index) const
    {
        if (index >= reply.size())
            fail(OtherError, QStringLiteral("the Secret Service sent a reply of another form"));
        return qdbus_cast<Paths>(reply.at(index));
    }

    Entry m_entry;
    Deadline m_deadline;
    // Not owned; the operations pass string literals, which outlive the exchange.
    const char *m_operation;
    QDBusConnection m_bus;
};

} // namespace

// The first matching test decides, so the order matters: a desktop of "GNOME" wins even if the
// session says "plasma". With none of these variables set, the last line answers true.
bool isPreferredStore()
{
    // QtKeychain's own test: KDE sessions keep their secrets in the wallet.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    if (desktop == "GNOME" || desktop == "Unity")
        return true;
    if (desktop == "KDE" || session == "kde" || session == "kde4" || session == "plasma")
        return false;
    if (session == "gnome" || session.contains("xfce") || session == "xubuntu"
        || !qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID"))
        return true;
    return qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

// Gives no value when neither form of the entry exists; every failure throws. The entry is taken
// by value so that it stays alive in the coroutine across its suspensions.
QCoro::Task<std::optional<QString>> read(Entry entry, Deadline deadline)
{
    Exchange exchange(entry, deadline, "read");
    bool encoded = false;
    const Attributes plain = lookupAttributes(entry, kPlainText);
    Found found = co_await exchange.search(plain);
    if (found.isEmpty()) {
        // QtKeychain kept binary data base64-encoded under another type.
        const Attributes binary = lookupAttributes(entry, kBase64);
        found = co_await exchange.search(binary);
        encoded = true;
    }
    if (found.isEmpty())
        co_return std::nullopt;
    // An unlocked match is preferred, so the user is not prompted for a locked duplicate.
    Paths items = found.unlocked;
    if (items.isEmpty())
        items = co_await exchange.unlock(found.locked);
    // Unlock may answer with neither a prompt nor any unlocked path. This check also guarantees
    // that items.first() below has an element.
    if (items.isEmpty())
        exchange.fail(AccessDenied, QStringLiteral("the keyring is locked"));
    // Held in a local until the return, because GetSecret needs the session open.
    const Exchange::Session session(exchange.bus(), co_await exchange.openSession());
    const Secret secret = co_await exchange.secretOf(items.first(), session.path());
    co_return QString::fromUtf8(encoded ? QByteArray::fromBase64(secret.value) : secret.value);
}

QCoro::Task<void> write(Entry entry, QString value, Deadline deadline)
{
    Exchange exchange(entry, deadline, "store");
    // Comes first, so that any unlocking or creating prompt is settled before the session opens
    // and the secret is sent.
    const QDBusObjectPath collection = co_await exchange.defaultCollection();
    const Exchange::Session session(exchange.bus(), co_await exchange.openSession());
    Attributes attributes = lookupAttributes(entry, kPlainText);
    // libsecret adds its schema's name; with it, replacing finds the entry
    // an earlier console stored.
    attributes.insert(QStringLiteral("xdg:schema"), kSchema);
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), entry.service},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    // Must name the session opened above, as the service interprets the value in that session's
    // terms.
    const Secret secret{session.path(), {}, value.toUtf8(), QStringLiteral("text/plain")};
    // The final true asks for replacement: an item with the same attributes is overwritten instead
    // of gaining a twin.
    const QList<QVariant> arguments{properties, QVariant::fromValue(secret), true};
    const auto reply = co_await exchange.call(collection.path(), kCollectionInterface,
                                              QString::fromLatin1("CreateItem"), arguments);
    // The reply is the new item followed by a prompt. Until a prompt is completed the item is not
    // stored, so the task must not finish before it.
    if (reply.size() > 1)
        co_await exchange.completePrompt(qvariant_cast<QDBusObjectPath>(reply.at(1)));
}

// Removing an entry that does not exist succeeds: both lists are empty and the loop does not run.
QCoro::Task<void> erase(Entry entry, Deadline deadline)
{
    Exchange exchange(entry, deadline, "remove");
    // Every type of the entry goes, as QtKeychain cleared them.
    const Attributes anyType = lookupAttributes(entry, QString());
    const Found found = co_await exchange.search(anyType);
    Paths items = found.unlocked;
    // Locked matches are unlocked first, possibly through a prompt. If that prompt is dismissed
    // this throws before any item is deleted, the unlocked ones included.
    items += co_await exchange.unlock(found.locked);
    for (const QDBusObjectPath &item : items) {
        QList<QVariant> reply;
        try {
            reply = co_await exchange.call(item.path(), kItemInterface, QString::fromLatin1("Delete"));
        } catch (const CredentialStoreError &error) {
            // Only an item that has disappeared since the search is passed over. Any other failure
            // stops the loop, leaving the remaining items in place while those already deleted
            // stay deleted.
            if (error.code() != EntryNotFound)
                throw;
            continue; // gone meanwhile
        }
        // Delete replies with the prompt alone, so it sits at index 0, not 1 as in the other
        // calls. It is awaited outside the try block, so a dismissed prompt ends the removal.
        if (!reply.isEmpty())
            co_await exchange.completePrompt(qvariant_cast<QDBusObjectPath>(reply.at(0)));
    }
}

} // namespace secret_service

#include "secret_service.moc"
