/*
 * Publishes the note as a StatusNotifierItem on D-Bus. watch() takes the session bus and asks the
 * watcher whether a host is registered. It asks again on each host signal and each change of the
 * watcher's owner, and emits hostChanged() when the answer changes. setPublished(true) opens a bus
 * connection of its own that carries the item adaptor and the menu exporter. registerWhenReady()
 * tells the watcher about the item only once it is published, has pixmaps and has a menu. Calls
 * from the tray reach the adaptor and come back out as StatusNotifier signals from the event loop.
 */
#include "platform/StatusNotifier.h"

#include "platform/DBusMenu_dbus.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QtEndian>

namespace {

// The watcher's name, path and interface; askWatcher sends every call here with auto-start off, so
// a missing watcher makes the call fail instead of being launched.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// Object paths on the item's own connection; the Menu property points hosts to MenuPath.
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");

} // namespace

// One picture of the item: width, height and ARGB32 pixels in network byte order.
struct NotifierPixmap // (iiay)
{
    // pixmapsOf fills data with width*height*4 bytes: one big-endian 32-bit ARGB word per pixel.
    int width = 0;
    int height = 0;
    QByteArray data;
};
using NotifierPixmaps = QList<NotifierPixmap>;
// toolTip() fills only title, from setToolTip; the icon name, the pixmaps and the body text stay
// empty.
struct NotifierToolTip // (sa(iiay)ss)
{
    QString iconName;
    NotifierPixmaps pixmaps;
    QString title;
    QString text;
};
// Declared so QVariant and Q_PROPERTY can carry these types; their D-Bus marshalling is registered
// once, in the constructor.
Q_DECLARE_METATYPE(NotifierPixmap)
Q_DECLARE_METATYPE(NotifierPixmaps)
Q_DECLARE_METATYPE(NotifierToolTip)

const QDBusArgument &operator<<(QDBusArgument &argument, const NotifierPixmap &pixmap)
{
    // The field order must match the (iiay) signature, and the >> operator below reads the fields
    // in the same order.
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, NotifierPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.data;
    argument.endStructure();
    return argument;
}

// Nests the pixmap list, so the NotifierPixmap operators must also be registered for this to
// marshal.
const QDBusArgument &operator<<(QDBusArgument &argument, const NotifierToolTip &tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, NotifierToolTip &tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

namespace {

// Every size the icon holds, so a tray of any size scales from the nearest.
NotifierPixmaps pixmapsOf(const QIcon &icon)
{
    NotifierPixmaps pixmaps;
    // An icon that lists no sizes yields an empty list, and registerWhenReady() then holds the
    // registration back.
    for (const QSize &size : icon.availableSizes()) {
        // Scale 1.0 keeps device pixels equal to the size; ARGB32 makes each scan line a row of
        // native 32-bit 0xAARRGGBB words.
        const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        NotifierPixmap pixmap{image.width(), image.height(), QByteArray()};
        // Example: a 16x16 size gives 16*16*4 = 1024 bytes.
        pixmap.data.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<uchar *>(pixmap.data.data());
        for (int y = 0; y < image.height(); ++y) {
            // Each native word is stored big-endian, so the bytes go out as A, R, G, B whatever
            // the machine's byte order.
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian<quint32>(row[x], out);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

} // namespace

// The item as seen on the bus, exported from itemObject on the item connection. Most properties
// are constant; only IconPixmap and ToolTip change, through the two fields StatusNotifier writes.
class NotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(NotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(NotifierPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(NotifierPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(NotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    NotifierItemAdaptor(QObject *object, StatusNotifier *notifier) : QDBusAbstractAdaptor(object), m_notifier(notifier)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return QCoreApplication::applicationName(); }
    QString status() const { return QStringLiteral("Active"); }
    // 0: no window is tied to the item.
    int windowId() const { return 0; }
    // Serves every name-valued property, so the icon reaches hosts only as pixels.
    QString empty() const { return {}; }
    NotifierPixmaps iconPixmap() const { return m_pixmaps; }
    NotifierPixmaps noPixmaps() const { return {}; }
    NotifierToolTip toolTip() const { return {QString(), {}, m_toolTip, QString()}; }
    // False: a primary click is reported as Activate rather than opening the menu.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(MenuPath); }

    // Written by setIcon and setToolTip, read by hosts through the properties above.
    NotifierPixmaps m_pixmaps;
    QString m_toolTip;

public slots:
    // Each returns at once; the note acts from the event loop.
    void Activate(int, int) { later(&StatusNotifier::activateRequested); }
    // Both activations raise the same signal; the position the tray gives is ignored.
    void SecondaryActivate(int, int) { later(&StatusNotifier::activateRequested); }
    // The place a tray gives is where it wants the menu; (0, 0) means it gave none.
    void ContextMenu(int x, int y)
    {
        // Queued, so the bus call is answered before any menu opens; the point is captured by
        // value.
        QMetaObject::invokeMethod(
            m_notifier, [notifier = m_notifier, at = QPoint(x, y)] { emit notifier->menuRequested(at); },
            Qt::QueuedConnection);
    }
    // Scrolling is accepted and ignored.
    void Scroll(int, const QString &) {}

signals:
    // Hosts re-read properties when these are emitted; only NewIcon and NewToolTip are ever
    // emitted, by setIcon and setToolTip.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    // Takes a pointer to a StatusNotifier signal and emits it later from the notifier's event
    // loop, so the bus caller gets its reply at once.
    void later(void (StatusNotifier::*signal)())
    {
        QMetaObject::invokeMethod(
            m_notifier, [notifier = m_notifier, signal] { emit(notifier->*signal)(); }, Qt::QueuedConnection);
    }

    // Not owned: the adaptor lives inside the notifier's Private, so it never outlives the
    // notifier.
    StatusNotifier *m_notifier;
};

// Receives the watcher's signals (the bus delivers them to slots only).
class NotifierWatcherLink : public QObject
{
    Q_OBJECT

public:
    // changed is the ask closure from watch(), so each host signal starts a fresh query.
    explicit NotifierWatcherLink(std::function<void()> changed) : m_changed(std::move(changed)) {}

public slots:
    void hostsChanged() { m_changed(); }

private:
    std::function<void()> m_changed;
};

struct StatusNotifier::Private
{
    // Starts unconnected; watch() replaces it with the session bus.
    QDBusConnection bus{QString()};
    // False makes setPublished() do nothing.
    bool connected = false;
    bool watching = false;
    bool answered = false;
    bool host = false;
    bool published = false;
    bool registered = false; // told the current watcher about the item
    // A connection with its own unique name, which leaves the bus when closeItemConnection() shuts
    // it.
    QDBusConnection itemBus{QString()};
    QString itemConnection; // the name of itemBus while the item is published
    // Plain objects that only carry the adaptors, registered on itemBus at ItemPath and MenuPath.
    QObject itemObject;
    QObject menuObject;
    // Adaptor parented to itemObject, so it goes with Private.
    NotifierItemAdaptor *item = nullptr;
    DBusMenuExporter *menu = nullptr;
    // Kept while watching, since the bus's signal connections deliver to it.
    std::unique_ptr<NotifierWatcherLink> link;
    // Parented to the notifier.
    QDBusServiceWatcher *serviceWatcher = nullptr;
    // Example: a host signal raises query to 3; an answer tagged 2 that arrives afterwards is
    // dropped.
    quint64 query = 0; // the latest question to the watcher; older answers are stale
};

StatusNotifier::StatusNotifier(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    // A function-local static, so the D-Bus types are registered once per process however many
    // notifiers are made.
    static const bool registered = [] {
        qDBusRegisterMetaType<NotifierPixmap>();
        qDBusRegisterMetaType<NotifierPixmaps>();
        qDBusRegisterMetaType<NotifierToolTip>();
        DBusMenuExporter::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
    // The adaptor must exist before setPublished() registers itemObject with ExportAdaptors.
    d->item = new NotifierItemAdaptor(&d->itemObject, this);
    d->menu = new DBusMenuExporter(&d->menuObject);
}

StatusNotifier::~StatusNotifier()
{
    // Closes the item connection, so hosts drop the item before the objects in Private are
    // destroyed.
    setPublished(false);
}

namespace {

// Sends an asynchronous call to the watcher. answer, if given, runs in context's thread when the
// reply comes; the pending watcher is a child of context and goes with it.
void askWatcher(QDBusConnection &bus, const QString &interfaceName, const QString &method,
                const QVariantList &arguments, QObject *context, std::function<void(const QDBusMessage &)> answer = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, interfaceName, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context, [pending, answer = std::move(answer)] {
        // deleteLater, because the pending watcher is still inside its finished emission.
        pending->deleteLater();
        if (answer)
            answer(pending->reply());
    });
}

} // namespace

void StatusNotifier::watch()
{
    // Only the first call does anything.
    if (d->watching)
        return;
    d->watching = true;
    d->bus = QDBusConnection::sessionBus();
    d->connected = d->bus.isConnected();
    // No session bus: it counts as answered with no host, so callers waiting on answered() go
    // ahead at once.
    if (!d->connected) {
        d->answered = true;
        emit hostChanged();
        return;
    }
    const auto ask = [this] {
        // Each question gets a new number, so an older reply cannot overwrite a newer one.
        const quint64 query = ++d->query;
        askWatcher(d->bus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {WatcherInterface, QStringLiteral("IsStatusNotifierHostRegistered")}, this,
                   [this, query](const QDBusMessage &reply) {
                       if (query != d->query)
                           return;
                       // Get wraps the property in a variant; an error or an empty reply counts as
                       // no host.
                       const bool host = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
                       // The first answer always signals, even "no host", so code waiting for
                       // answered() hears of it.
                       const bool changed = !d->answered || host != d->host;
                       d->answered = true;
                       d->host = host;
                       if (changed)
                           emit hostChanged();
                   });
    };
    // Both host signals lead to a fresh Get instead of being taken at face value.
    d->link = std::make_unique<NotifierWatcherLink>(ask);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        d->bus.connect(WatcherService, WatcherPath, WatcherInterface, QLatin1String(signal), d->link.get(),
                       SLOT(hostsChanged()));
    // Reports the watcher's name leaving the bus or being taken by a new process.
    d->serviceWatcher = new QDBusServiceWatcher(WatcherService, d->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(d->serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this, ask](const QString &, const QString &, const QString &owner) {
                // An empty new owner means the watcher left; bumping query discards replies still
                // in flight.
                if (owner.isEmpty()) {
                    ++d->query;
                    const bool changed = d->host;
                    d->host = false;
                    if (changed)
                        emit hostChanged();
                    return;
                }
                // A new watcher (a tray host restarted) knows nothing of the
                // item published to the old one.
                d->registered = false;
                // Registers the published item with the new watcher, then asks it about hosts
                // afresh.
                registerWhenReady();
                ask();
            });
    ask();
}

bool StatusNotifier::answered() const
{
    return d->answered;
}

bool StatusNotifier::hostPresent() const
{
    return d->host;
}

void StatusNotifier::setIcon(const QIcon &icon)
{
    // Replaces all the pixmaps; a first icon may complete what registerWhenReady() waits for.
    d->item->m_pixmaps = pixmapsOf(icon);
    emit d->item->NewIcon();
    registerWhenReady();
}

void StatusNotifier::setToolTip(const QString &text)
{
    // Registration does not wait for a tooltip; hosts re-read it on NewToolTip.
    d->item->m_toolTip = text;
    emit d->item->NewToolTip();
}

void StatusNotifier::setMenu(QMenu *menu)
{
    // A menu is one of the conditions that registerWhenReady() waits for.
    d->menu->setMenu(menu);
    registerWhenReady();
}

void StatusNotifier::setPublished(bool published)
{
    // Without a session bus, publishing is ignored and published() stays false.
    if (published == d->published || !d->connected)
        return;
    if (published) {
        // The item lives on a connection of its own, so withdrawing it is
        // closing that connection: every host drops an item whose unique
        // name leaves the bus.
        static int connections = 0;
        // A new name for each publish, e.g. notavo-item-1, then notavo-item-2 after a withdrawal
        // and a second publish.
        d->itemConnection = QStringLiteral("notavo-item-%1").arg(++connections);
        d->itemBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, d->itemConnection);
        // Both objects answer from here on; the watcher hears of the item
        // only after this (registerWhenReady).
        if (!d->itemBus.isConnected() ||
            !d->itemBus.registerObject(ItemPath, &d->itemObject, QDBusConnection::ExportAdaptors) ||
            !d->itemBus.registerObject(MenuPath, &d->menuObject, QDBusConnection::ExportAdaptors)) {
            // Leaves published false and undoes whatever part of the connection was made.
            closeItemConnection();
            return;
        }
        d->published = true;
        registerWhenReady();
    } else {
        closeItemConnection();
        d->published = false;
    }
}

void StatusNotifier::closeItemConnection()
{
    // Cleared even when nothing is open, so a later publish registers afresh.
    d->registered = false;
    if (d->itemConnection.isEmpty())
        return;
    // Unregisters the objects, releases the stored handle, then closes the named connection; its
    // unique name leaving the bus withdraws the item from every host.
    d->itemBus.unregisterObject(MenuPath);
    d->itemBus.unregisterObject(ItemPath);
    d->itemBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(d->itemConnection);
    d->itemConnection.clear();
}

void StatusNotifier::registerWhenReady()
{
    // A host reads the item's properties (Id, Menu, the icon) the moment the
    // item is registered and drops an item that answers them empty, so the
    // item registers once it has its picture and its menu.
    if (!d->published || d->registered || d->item->m_pixmaps.isEmpty() || !d->menu->hasMenu())
        return;
    // Set before any reply: a failed registration is not retried until the watcher changes or the
    // item is published again.
    d->registered = true;
    // By the item's object path: the watcher takes the caller's unique name
    // with it. Registering a well-known name instead makes GNOME's
    // AppIndicator extension watch that name too, and its watch racing with
    // its first reads drops the item; KDE's and XFCE's watchers take both.
    askWatcher(d->itemBus, WatcherInterface, QStringLiteral("RegisterStatusNotifierItem"), {ItemPath}, this);
}

bool StatusNotifier::published() const
{
    return d->published;
}

#include "StatusNotifier_dbus.moc"
