/*
 * Converts the dbusmenu wire structures to and from D-Bus arguments and serves one flat QMenu to a
 * tray through the exporter. Every query and event maps an id to the menu's action list by
 * position, with 0 as the root, and properties() builds all of an item's properties before
 * trimming them to the names asked for. setMenu raises the revision and emits LayoutUpdated so
 * trays fetch the layout again. registerTypes must run before any of these types crosses the bus.
 * A click is queued to the event loop rather than run inside the call.
 */
#include "platform/DBusMenu_dbus.h"

#include <QAction>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMenu>

namespace {

// Toolkit mnemonics ("&File", "&&") in the menu protocol's form ("_File", "&").
QString protocolLabel(const QString &text)
{
    QString label;
    label.reserve(text.size());
    // Example: "&File" becomes "_File", "a&&b" becomes "a&b", "x_y" becomes "x__y", and a lone "&"
    // at the end becomes "_".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A literal underscore is doubled so the protocol does not read it as a mnemonic.
        if (c == QLatin1Char('_')) {
            label += QLatin1String("__");
        } else if (c == QLatin1Char('&')) {
            // "&&" is the toolkit's escaped ampersand: one "&" is written and the second character
            // is skipped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += c;
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else {
            label += c;
        }
    }
    return label;
}

} // namespace

const QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayout &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is named explicitly because even an empty array needs its "av" signature.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayout &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayout &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // The item may be reused, so earlier children are dropped first.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // qdbus_cast runs this operator again for each nested layout.
        item.children.append(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument << keys.id << keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event)
{
    argument.beginStructure();
    // The field order must match the (isvu) signature and the reading operator below.
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

DBusMenuExporter::DBusMenuExporter(QObject *object) : QDBusAbstractAdaptor(object) {}

void DBusMenuExporter::registerTypes()
{
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuItemList>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    qDBusRegisterMetaType<QList<int>>();
}

void DBusMenuExporter::setMenu(QMenu *menu)
{
    // Setting the same menu again changes nothing and emits nothing.
    if (m_menu == menu)
        return;
    m_menu = menu;
    // The pre-increment gives a revision no tray holds yet; parent 0 marks the whole tree as
    // changed.
    emit LayoutUpdated(++m_revision, 0);
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QAction *DBusMenuExporter::action(int id) const
{
    if (!m_menu)
        return nullptr;
    const QList<QAction *> actions = m_menu->actions();
    // Example: with three actions, ids 1 to 3 map to indices 0 to 2, and 0, 4 or a negative id
    // give null. Inserting an action therefore shifts every later id.
    return id >= 1 && id <= actions.size() ? actions.at(id - 1) : nullptr;
}

bool DBusMenuExporter::known(int id) const
{
    // The root counts as known even when no menu is set.
    return id == 0 || action(id);
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction *entry = action(id)) {
        if (entry->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), protocolLabel(entry->text()));
            all.insert(QStringLiteral("enabled"), entry->isEnabled());
        }
        // Separators and normal entries both report visibility.
        all.insert(QStringLiteral("visible"), entry->isVisible());
    }
    // An empty name list asks for every property.
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString &name : names) {
        // Names the item lacks are skipped, not reported.
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    }
    return wanted;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                 DBusMenuLayout &layout)
{
    // layout is an out parameter, so any earlier content is cleared.
    layout = DBusMenuLayout();
    layout.id = parentId;
    layout.properties = properties(parentId, propertyNames);
    // The menu is flat: only the root has children.
    if (parentId == 0 && recursionDepth != 0 && m_menu) {
        const int count = int(m_menu->actions().size());
        for (int id = 1; id <= count; ++id)
            layout.children.append({id, properties(id, propertyNames), {}});
    }
    // The returned revision lets a tray compare it with the one sent by LayoutUpdated.
    return m_revision;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    QList<int> wanted = ids;
    // An empty id list means every item: with three actions that is 0, 1, 2 and 3.
    if (wanted.isEmpty() && m_menu) {
        for (int id = 0; id <= int(m_menu->actions().size()); ++id)
            wanted.append(id);
    }
    DBusMenuItemList items;
    for (int id : std::as_const(wanted)) {
        // Unknown ids are dropped silently.
        if (known(id))
            items.append({id, properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    // An unknown id or name gives an empty variant.
    return QDBusVariant(properties(id, {}).value(name));
}

bool DBusMenuExporter::handleEvent(int id, const QString &eventId)
{
    QAction *entry = action(id);
    // An unknown id returns false, which EventGroup reports; the root is accepted but triggers
    // nothing.
    if (id != 0 && !entry)
        return false;
    // Other event ids, and clicks on disabled entries or separators, are accepted and ignored.
    if (entry && eventId == QLatin1String("clicked") && entry->isEnabled() && !entry->isSeparator()) {
        // From the event loop: the command may open a modal window, and the
        // tray waits for this call to return. An entry deleted before then
        // takes the call with it.
        QMetaObject::invokeMethod(entry, &QAction::trigger, Qt::QueuedConnection);
    }
    return true;
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    handleEvent(id, eventId);
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList &events)
{
    QList<int> errors;
    for (const DBusMenuEvent &event : events) {
        // The ids that failed become the returned error list.
        if (!handleEvent(event.id, event.eventId))
            errors.append(event.id);
    }
    return errors;
}

bool DBusMenuExporter::AboutToShow(int)
{
    // false tells the tray that no layout update is needed.
    return false; // the entries never change while the menu is open
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    // idErrors is an out parameter, so it is cleared before unknown ids are added.
    idErrors.clear();
    for (int id : ids) {
        if (!known(id))
            idErrors.append(id);
    }
    // No item ever needs an update; problems go out through idErrors.
    return {};
}
