#include "thinclient/syswin/notify_window.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_services.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/format_manager.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/grid/gui_calendar_window.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/net/connection_io_thread.h"
#include "thinclient/net/server_connection.h"

namespace notify {

const adt::LongString NOTIFY_LIST_TOPIC_NAME("NotifyListTopic");
const adt::LongString POSTPONED_TOPIC_NAME("PostponedNotifyTopic");

namespace {

NotifyView* theView = nullptr;

constexpr double NotifyListNode = 1.0;
constexpr double PostponedListNode = 0.0;
constexpr size_t MaxHistory = 20;

// A notification and its topic hold each other: a notification that leaves
// its topic, or a topic that leaves the centre, lets go of the pair.
void detachNotify(Notify& n)
{
    n._topic = nullptr;
    for (auto& h : n._history)
        h->_topic = nullptr;
}

void detachTopic(Topic& t)
{
    for (auto& n : t._notifications)
        detachNotify(*n);
}

void detachAll(TopicList& topics)
{
    for (auto& t : topics)
        detachTopic(*t);
}

bool sameBytes(const adt::MemoryBuffer& a, const adt::MemoryBuffer& b)
{
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

bool sameText(const adt::LongString& a, const adt::LongString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), size_t(a.Length())) == 0;
}

double readDouble(adt::TaggedReader& r)
{
    return r.GetDouble();
}

// Image ids come from the server as doubles and are drawn as ints: 0, or one
// no int can hold (NaN included), stands for the kind's own image.
double imageIdOr(double id, double ownImage)
{
    const bool fits = id >= double(INT_MIN) && id <= double(INT_MAX);
    return id == 0 || !fits ? ownImage : id;
}

void putDouble(adt::TaggedWriter& w, adt::Tag tag, double v)
{
    w.PutRaw(tag, &v, sizeof v);
}

void toBuffer(adt::MemoryTaggedWriter& w, adt::MemoryBuffer& out)
{
    w.AssignTo(out);
}

} // namespace

adt::SharedPtr<Notify> Notify::getNotifyWithoutHistory() const
{
    auto n = adt::makeShared<Notify>();
    n->_id = _id;
    n->_topic = _topic;
    n->_imageId = _imageId;
    n->_extra = _extra;
    n->_received = _received;
    n->_state = _state;
    n->_postponedTo = _postponedTo;
    n->_text = _text;
    n->_activationName = _activationName;
    n->_nodeId = _nodeId;
    n->_params.Assign(_params.Data(), _params.Size());
    return n;
}

bool Topic::hasAnyPostponedNotify() const
{
    for (const auto& n : _notifications)
        if (n->_state == nsPostponed)
            return true;
    return false;
}

bool Topic::hasNotAnyPostponedNotify() const
{
    for (const auto& n : _notifications)
        if (n->_state != nsPostponed)
            return true;
    return false;
}

// --- The view ---------------------------------------------------------------

namespace {
adt::ServiceSlot<NotifyButtonServices> notifyButtonServices;
}

const NotifyButtonServices* installNotifyButtonServices(const NotifyButtonServices* services)
{
    return notifyButtonServices.install(services);
}

NotifyView::NotifyView() : core::Configuration(serverConnection) {}

void NotifyView::setState(bool blink, bool active, int unreadImage)
{
    _viewState = blink ? vsBlink : active ? vsActive : vsIdle;
    _buttonImageId = unreadImage;
    _unreadCount = active ? 1 : 0;
}

void NotifyView::updateButtonImages()
{
    if (!_notifyButton)
        return;
    adt::Array<int> images;
    for (const auto& t : _topics)
        images.pushBack(t->_buttonImageId > 0 ? int(t->_buttonImageId) : 3497);
    notifyButtonServices.get().setNewNotifications(_notifyButton, images, getHintText());
}

NotifyView::~NotifyView()
{
    delete _window;
    detachAll(_topics);
}

NotifyView& NotifyView::instance()
{
    if (!theView)
        theView = new NotifyView();
    return *theView;
}

void NotifyView::resetForTests()
{
    delete theView;
    theView = nullptr;
}

void NotifyView::initConfig()
{
    load(core::ConfigurationType(11), nullptr, 0);
}

void NotifyView::checkNotifies()
{
    if (!_listLoaded && configLoaded()) {
        loadNotifyList();
        _listLoaded = true;
    }
}

void NotifyView::checkPostponedNotifies()
{
    if (!_postponedLoaded && configLoaded()) {
        loadPostponedNotifyList();
        _postponedLoaded = true;
    }
}

void NotifyView::check()
{
    if (!_listLoaded) {
        if (!configLoaded()) {
            showPostponedNotify();
            return;
        }
        loadNotifyList();
        _listLoaded = true;
    }
    checkPostponedNotifies();
    showPostponedNotify();
}

void NotifyView::checkNotificationMessage(const ImMessage* message)
{
    if (!message || message->data.Size() == 0)
        return;
    adt::TaggedBufferReader reader(message->data);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 13)
            continue;
        adt::MemoryBuffer block;
        reader.Get(block);
        showNotifyIcon(block);
        storeNotifyList();
    }
}

void NotifyView::showNotifyIcon(adt::MemoryBuffer& block)
{
    TopicList incoming;
    getTopicsList(block, incoming, false);
    clearEmptyTopics(incoming);
    if (_topics.count() == 0)
        _topics = incoming;
    else
        findAndCompareNotify(incoming);
    updateButtonImages();
    if (_viewState == vsActive && _window && _window->visible()) {
        refreshWindow();
        return;
    }
    _viewState = vsBlink;
}

void NotifyView::getTopicsList(adt::MemoryBuffer& block, TopicList& out, bool ownList)
{
    TopicList read;
    try {
        readTopics(block, read, ownList);
    } catch (...) {
        // A block cut short leaves pairs read so far that hold each other.
        detachAll(read);
        throw;
    }
    // Whatever the target held goes; the topics read replace it whole.
    if (&out == &_topics)
        detachAll(_topics);
    out = read;
}

void NotifyView::readTopics(adt::MemoryBuffer& block, TopicList& read, bool ownList)
{
    adt::TaggedBufferReader reader(block);
    adt::SharedPtr<Topic> topic;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            topic = adt::makeShared<Topic>();
            topic->_received = adt::CurrentDateTime();
            topic->_id = readDouble(reader);
            read.pushBack(topic);
            continue;
        }
        // Fields before the first topic have nothing to fill.
        if (!topic)
            continue;
        switch (tag) {
        case 2:
            reader.GetUtf8(topic->_caption);
            break;
        case 3:
            reader.Get(topic->_params);
            break;
        case 4:
            topic->_nodeId = readDouble(reader);
            break;
        case 5: {
            adt::MemoryBuffer nested;
            reader.Get(nested);
            adt::TaggedBufferReader items(nested);
            getNotificationsList(items, topic->_notifications, topic, ownList, false);
            break;
        }
        case 6:
            reader.GetUtf8(topic->_activationName);
            break;
        case 7:
            topic->_imageId = imageIdOr(readDouble(reader), 3492);
            break;
        case 8:
            topic->_buttonImageId = imageIdOr(readDouble(reader), 3497);
            break;
        case 9:
            topic->_extra = readDouble(reader);
            break;
        case 10:
            topic->_notStored = true;
            break;
        case 11:
            if (ownList)
                topic->_received = readDouble(reader);
            break;
        default:
            break;
        }
    }
}

void NotifyView::getNotificationsList(adt::TaggedReader& reader, NotifyList& out, adt::SharedPtr<Topic> topic,
                                      bool ownList, bool isHistory)
{
    adt::SharedPtr<Notify> n;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            n = adt::makeShared<Notify>();
            n->_topic = topic;
            n->_received = adt::CurrentDateTime();
            n->_nodeId = topic->_nodeId;
            n->_activationName = topic->_activationName;
            n->_params.Assign(topic->_params.Data(), topic->_params.Size());
            out.pushBack(n);
            continue;
        }
        if (!n)
            continue;
        switch (tag) {
        case 2:
            reader.GetUtf8(n->_id);
            break;
        case 3:
            reader.GetUtf8(n->_text);
            break;
        case 4:
            reader.Get(n->_params);
            break;
        case 5:
            n->_imageId = imageIdOr(readDouble(reader), 3490);
            break;
        case 6:
            n->_extra = readDouble(reader);
            break;
        case 7:
            n->_nodeId = readDouble(reader);
            break;
        case 8:
            reader.GetUtf8(n->_activationName);
            break;
        case 10:
            n->_postponedTo = readDouble(reader);
            n->_state = nsPostponed;
            break;
        case 11:
            if (ownList)
                n->_received = readDouble(reader);
            break;
        case 12:
            if (ownList) {
                const int32_t s = reader.GetInt32();
                n->_state = s >= 0 && s <= 4 ? NotifyState(s) : nsUnknown;
            }
            break;
        case 13:
            if (ownList && !isHistory) {
                adt::MemoryBuffer nested;
                reader.Get(nested);
                adt::TaggedBufferReader items(nested);
                getNotificationsList(items, n->_history, topic, ownList, true);
            }
            break;
        default:
            break;
        }
    }
}

void NotifyView::findAndCompareNotify(TopicList incoming)
{
    if (incoming.count() == 0) {
        detachAll(_topics);
        _topics.clear();
        return;
    }
    for (auto& t : incoming) {
        Topic* existing = nullptr;
        for (auto& e : _topics) {
            if (e->sameTopic(*t)) {
                existing = e.get();
                break;
            }
        }
        if (!existing) {
            _topics.pushBack(t);
            continue;
        }
        Topic& e = *existing;
        e._caption = t->_caption;
        e._params.Assign(t->_params.Data(), t->_params.Size());
        e._received = t->_received;
        e._imageId = t->_imageId;
        e._buttonImageId = t->_buttonImageId;
        e._extra = t->_extra;
        e._activationName = t->_activationName;
        e._nodeId = t->_nodeId;
        if (t->_notifications.count() == 0) {
            detachTopic(e);
            e._notifications.clear();
            continue;
        }
        for (auto& n : t->_notifications) {
            Notify* match = nullptr;
            for (auto& m : e._notifications) {
                if (sameText(m->_id, n->_id)) {
                    match = m.get();
                    break;
                }
            }
            if (!match) {
                // The topic read from the block goes with the merge; its twin
                // in the centre becomes the notification's topic.
                n->_topic = adt::SharedPtr<Topic>(existing);
                e._notifications.pushBack(n);
                continue;
            }
            Notify& m = *match;
            const bool changed = !sameText(m._text, n->_text) || !sameBytes(m._params, n->_params) ||
                                 m._imageId != n->_imageId || m._extra != n->_extra ||
                                 !sameText(m._activationName, n->_activationName);
            detachNotify(*n);
            if (!changed)
                continue;
            m._history.pushBack(m.getNotifyWithoutHistory());
            if (m._history.count() > MaxHistory) {
                m._history[0]->_topic = nullptr;
                m._history.deleteAt(0);
            }
            m._state = nsNew;
            m._received = adt::CurrentDateTime();
            m._text = n->_text;
            m._params.Assign(n->_params.Data(), n->_params.Size());
            m._imageId = n->_imageId;
            m._extra = n->_extra;
            m._activationName = n->_activationName;
        }
    }
}

void NotifyView::clearEmptyTopics(TopicList& topics)
{
    for (size_t i = 0; i < topics.count();) {
        if (topics[i]->_notifications.count() == 0)
            topics.deleteAt(i);
        else
            ++i;
    }
}

void NotifyView::loadNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer stored;
    getTopic(NotifyListNode, NOTIFY_LIST_TOPIC_NAME, stored);
    if (stored.Size() == 0)
        return;
    getTopicsList(stored, _topics, true);
    clearEmptyTopics(_topics);
    if (_topics.count() > 0) {
        updateButtonImages();
        _viewState = vsActive;
        int topics = 0, total = 0, unread = 0;
        getCommonInfo(topics, total, unread);
    }
}

void NotifyView::loadPostponedNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer stored;
    getTopic(PostponedListNode, POSTPONED_TOPIC_NAME, stored);
    if (stored.Size() == 0)
        return;
    TopicList postponed;
    getTopicsList(stored, postponed, false);
    findAndCompareNotify(postponed);
}

namespace {

void writeTopicHead(adt::MemoryTaggedWriter& w, const Topic& t)
{
    putDouble(w, 1, t._id);
    w.PutAnsiUtf8(2, t._caption);
    w.Put(3, t._params);
    putDouble(w, 4, t._nodeId);
    w.PutAnsiUtf8(6, t._activationName);
    putDouble(w, 7, t._imageId);
    putDouble(w, 8, t._buttonImageId);
    putDouble(w, 9, t._extra);
}

void writeNotifyHead(adt::MemoryTaggedWriter& w, const Notify& n)
{
    w.PutFlag(1);
    w.PutAnsiUtf8(2, n._id);
    w.PutAnsiUtf8(3, n._text);
    w.Put(4, n._params);
    putDouble(w, 7, n._nodeId);
    w.PutAnsiUtf8(8, n._activationName);
    putDouble(w, 5, n._imageId);
    putDouble(w, 10, n._postponedTo);
    putDouble(w, 6, n._extra);
}

} // namespace

void NotifyView::writeNotifyList(adt::MemoryBuffer& out) const
{
    adt::MemoryTaggedWriter w;
    for (const auto& t : _topics) {
        if (t->_notStored)
            continue;
        writeTopicHead(w, *t);
        putDouble(w, 11, t->_received);
        for (const auto& n : t->_notifications) {
            adt::MemoryTaggedWriter item;
            writeNotifyHead(item, *n);
            putDouble(item, 11, n->_received);
            item.PutInt32(12, n->_state);
            for (const auto& h : n->_history) {
                adt::MemoryTaggedWriter old;
                old.PutFlag(1);
                old.PutAnsiUtf8(2, h->_id);
                old.PutAnsiUtf8(3, h->_text);
                putDouble(old, 5, h->_imageId);
                putDouble(old, 11, h->_received);
                old.PutInt32(12, h->_state);
                item.Put(13, old);
            }
            w.Put(5, item);
        }
    }
    toBuffer(w, out);
}

void NotifyView::writePostponedNotifyList(adt::MemoryBuffer& out) const
{
    adt::MemoryTaggedWriter w;
    for (const auto& t : _topics) {
        if (!t->hasAnyPostponedNotify())
            continue;
        writeTopicHead(w, *t);
        if (t->_notStored)
            w.PutFlag(10);
        for (const auto& n : t->_notifications) {
            if (n->_state != nsPostponed)
                continue;
            adt::MemoryTaggedWriter item;
            writeNotifyHead(item, *n);
            w.Put(5, item);
        }
    }
    toBuffer(w, out);
}

void NotifyView::storeNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer out;
    writeNotifyList(out);
    setTopic(NotifyListNode, NOTIFY_LIST_TOPIC_NAME, out);
    store();
}

void NotifyView::storePostponedNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer out;
    writePostponedNotifyList(out);
    setTopic(PostponedListNode, POSTPONED_TOPIC_NAME, out);
    store();
}

void NotifyView::deleteTopic(adt::SharedPtr<Topic> topic)
{
    for (size_t i = 0; i < _topics.count(); ++i) {
        if (_topics[i]->sameTopic(*topic)) {
            detachTopic(*_topics[i]);
            _topics.deleteAt(i);
            return;
        }
    }
}

void NotifyView::deleteNotification(adt::SharedPtr<Notify> n)
{
    if (!n->_topic)
        return;
    const double topicId = n->_topic->_id;
    for (size_t i = 0; i < _topics.count(); ++i) {
        Topic& t = *_topics[i];
        if (t._id != topicId)
            continue;
        for (size_t k = 0; k < t._notifications.count(); ++k) {
            if (!sameText(t._notifications[k]->_id, n->_id))
                continue;
            const NotifyState was = n->_state;
            detachNotify(*t._notifications[k]);
            t._notifications.deleteAt(k);
            if (t._notifications.count() == 0)
                _topics.deleteAt(i);
            if (was == nsPostponed)
                storePostponedNotifyList();
            return;
        }
    }
}

void NotifyView::showPostponedNotify()
{
    if (_topics.count() == 0)
        return;
    const adt::DateTime now = adt::CurrentDateTime();
    bool changed = false;
    for (auto& t : _topics) {
        for (auto& n : t->_notifications) {
            if (n->_state == nsPostponed && n->_postponedTo < now) {
                n->_state = nsNew;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    refreshWindow();
    _viewState = _window && _window->visible() ? vsActive : vsBlink;
    if (_notifyButton)
        notifyButtonServices.get().setHint(_notifyButton, getHintText());
    storePostponedNotifyList();
    storeNotifyList();
}

void NotifyView::getCommonInfo(int& topics, int& total, int& unread)
{
    topics = int(_topics.count());
    total = 0;
    unread = 0;
    int firstWithAny = 0, firstUnread = 0;
    bool haveAny = false, haveUnread = false;
    for (const auto& t : _topics) {
        if (!haveAny && t->_notifications.count() > 0) {
            firstWithAny = int(t->_buttonImageId);
            haveAny = true;
        }
        for (const auto& n : t->_notifications) {
            ++total;
            if (n->_state != nsRead) {
                ++unread;
                if (!haveUnread) {
                    firstUnread = int(t->_buttonImageId);
                    haveUnread = true;
                }
            }
        }
    }
    if (firstUnread != 0)
        _buttonImageId = firstUnread;
    else if (_buttonImageId == 0)
        _buttonImageId = firstWithAny;
    _unreadCount = unread;
}

bool NotifyView::existNonReadedNotifications(int& imageId) const
{
    imageId = _buttonImageId;
    return _unreadCount > 0;
}

adt::LongString NotifyView::getHintText() const
{
    int total = 0, unread = 0;
    const adt::LongString* firstUnread = nullptr;
    for (const auto& t : _topics) {
        for (const auto& n : t->_notifications) {
            ++total;
            if (n->_state != nsRead) {
                ++unread;
                if (!firstUnread)
                    firstUnread = &n->_text;
            }
        }
    }
    std::string text;
    if (unread == 1)
        text = std::string("Новое сообщение: ") + firstUnread->c_str();
    else
        text = "Новых сообщений: " + std::to_string(unread);
    text += "\nВсего: " + std::to_string(total);
    return adt::LongString(text.c_str(), int(text.size()));
}

} // namespace notify

// --- The view's window ------------------------------------------------------

namespace notify {

void NotifyView::refreshWindow()
{
    if (_window)
        _window->updateTree();
}

void NotifyView::showWindow()
{
    ++_windowShows;
    int x = -1, y = -1, w = -1, h = -1;
    if (_window) {
        if (_window->visible()) {
            _window->hide();
            return;
        }
        x = _window->x();
        y = _window->y();
        w = _window->w();
        h = _window->h();
        delete _window;
        _window = nullptr;
    }
    _window = new gui::NotifyWindow(adt::LongString("Оповещения"), x, y, w, h);
    _window->show(static_cast<Fl_Group*>(nullptr));
}

void NotifyView::removeWindow(Fl_Window* parent)
{
    if (_window && parent && _window->parent() == reinterpret_cast<Fl_Group*>(parent))
        reinterpret_cast<Fl_Group*>(parent)->remove(*_window);
}

} // namespace notify

// --- The tree ---------------------------------------------------------------


namespace gui {

namespace {

adt::ServiceSlot<NotifyExecuteServices> notifyExecuteServices;

void alignTo(Fl_Widget& w, unsigned align)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
}

const adt::LongString& lineText(const NotifyLine& line)
{
    return line._notify ? line._notify->_text : line._topic->_caption;
}

} // namespace

namespace {

MenuItem record(int32_t id, const char* caption, int32_t shortcut, int32_t image)
{
    MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.shortcut = shortcut;
    m.image = image;
    return m;
}

MenuItem miExecute = record(1, "Выполнить", 0xffc6, 19);
MenuItem miDelete = record(2, "Удалить оповещение", 0xffff, 107);
MenuItem miSeparator = MenuItem::separator();
MenuItem miPostponed = record(4, "Отложить оповещение", 0, 3591);
MenuItem miShowPostponed = record(5, "Показать/скрыть отложенные оповещения", 0, 3502);
MenuItem miHistory = record(3, "История оповещения", 0, 0);
MenuItem miRead = record(6, "Прочитано", 0, 0);
MenuItem miPostponedOneMinute = record(7, "1 мин", 0, 0);
MenuItem miPostponedTenMinutes = record(8, "10 мин", 0, 0);
MenuItem miPostponedThirtyMinutes = record(9, "30 мин", 0, 0);
MenuItem miPostponedOneHour = record(10, "1 час", 0, 0);
MenuItem miPostponedRegular = record(11, "Установить вручную", 0, 0);

MenuItem toolbarRecord(int id, const char* caption, int shortcut, int image, uint8_t flags, const char* hint)
{
    MenuItem m = record(id, caption, shortcut, image);
    m.flags = flags;
    m.tooltip = hint;
    return m;
}

const MenuItem miTBarExecute = toolbarRecord(1, "Выполнить", 0xffc6, 19, 0, "Выполнить (F9)");
const MenuItem miTBarDelete = toolbarRecord(2, "Удалить оповещение", 0xffff, 107, 0, "Удалить оповещение (Del)");
const MenuItem miTBarPostponed = toolbarRecord(4, "Отложить оповещение", 0, 3591, 4, "Отложить оповещение");
const MenuItem miTBarShowPostponed = toolbarRecord(5, "Показать/скрыть отложенные оповещения", 0, 3502, 0,
                                                   "Показать/скрыть отложенные оповещения");
const MenuItem miTBarHistory = toolbarRecord(3, "История оповещения", 0, 3541, 4, "История оповещения");

} // namespace

const DynamicMenuItem POSTPONED_TIME[] = {
    {&miPostponedOneMinute, nullptr}, {&miPostponedTenMinutes, nullptr}, {&miPostponedThirtyMinutes, nullptr},
    {&miPostponedOneHour, nullptr},   {&miSeparator, nullptr},           {&miPostponedRegular, nullptr},
    {nullptr, nullptr},
};

const DynamicMenuItem STD_MENU[] = {
    {&miExecute, nullptr},   {&miDelete, nullptr},    {&miSeparator, nullptr}, {&miPostponed, POSTPONED_TIME},
    {&miShowPostponed, nullptr}, {&miSeparator, nullptr}, {&miHistory, nullptr}, {&miSeparator, nullptr},
    {&miRead, nullptr},      {nullptr, nullptr},
};

const char* const NAME_TOOLBAR = "Общие";

const NotifyExecuteServices* installNotifyExecuteServices(const NotifyExecuteServices* services)
{
    return notifyExecuteServices.install(services);
}

adt::LongString getTimeStr(adt::DateTime time, bool received)
{
    adt::TimeInfo t, today;
    time.Decode(&t);
    adt::DateTime(adt::CurrentDateTime()).Decode(&today);
    char buf[64];
    if (t.year == today.year && t.month == today.month && t.day == today.day)
        std::snprintf(buf, sizeof buf, "сегодня в %02d:%02d", t.hour, t.minute);
    else
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
    std::string text = received ? std::string("Получено: ") + buf : std::string(buf);
    return adt::LongString(text.c_str(), int(text.size()));
}

NotifyPanel::NotifyPanel() : Grid(nullptr, true), _menuItems(STD_MENU)
{
    _column = addColumn();
    _column->rangable(true);
    _column->rangingWidth(1);
    options(0x11c);
    _menu._beforePopupSignal.attach(this, &NotifyPanel::beforePopupMenuCallback);
    _menu._afterPopupSignal.attach(this, &NotifyPanel::afterPopupMenuCallback);
}

void NotifyPanel::beforePopupMenuCallback(core::Signal& signal)
{
    auto* p = static_cast<NotifyPanel*>(signal.receiver);
    const bool notification = p->isCurrentNotification();
    p->_menuItems.invalidate();
    MenuItem* items = p->_menuItems.items();
    // The shared records stay as they are: the built copy carries the states.
    for (MenuItem* m = items; m && !m->is_end(); ++m) {
        switch (m->id) {
        case 1:
        case 3:
        case 4:
            m->enabled(notification);
            break;
        case 2:
            m->enabled(true);
            break;
        case 6:
            m->enabled(notification && !p->isCurrentNotificationReaded());
            break;
        default:
            break;
        }
    }
    p->_menu.items(items);
    p->_menu.doAfterAsync();
}

void NotifyPanel::afterPopupMenuCallback(core::Signal& signal)
{
    auto* item = static_cast<MenuItem*>(signal.data);
    if (item)
        static_cast<NotifyPanel*>(signal.receiver)->menuChoice(item->id);
}

void NotifyPanel::menuChoice(int id)
{
    NotifyWindow* w = parentWnd();
    switch (id) {
    case 1:
        executeRow();
        break;
    case 2:
        deleteRow();
        break;
    case 3:
        historyRow();
        break;
    case 5:
        if (w)
            w->toggleShowPostponed();
        else
            toggleShowPostponedNotifications();
        break;
    case 6:
        readRow();
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        if (w)
            w->postponeByChoice(id);
        break;
    default:
        break;
    }
}

NotifyPanel::~NotifyPanel()
{
    Fl::remove_timeout(executeRowTimeout, this);
    delete _findWnd;
    delete _historyWnd;
}

void NotifyPanel::updateColRows()
{
    _lines.clear();
    rowCount(0);
    row(0);
    const notify::TopicList& topics = notify::NotifyView::instance().topics();
    for (const auto& topic : topics) {
        NotifyLine line;
        line._index = int32_t(_lines.count());
        line._parent = -1;
        line._level = 1;
        line._expanded = true;
        line._topic = topic;
        _lines.pushBack(line);
        const size_t at = _lines.count() - 1;
        const int c = addNotification(topic, int(at));
        _lines[at]._hasChildren = _lines.count() > at + 1;
        _lines[at]._childCount = c;
    }
    for (size_t i = _lines.count(); i-- > 0;) {
        if (_lines[i]._level == 1) {
            _lines[i]._isLast = true;
            break;
        }
    }
    _rowLines.clear();
    changeExpand(false);
}

int NotifyPanel::addNotification(adt::SharedPtr<notify::Topic> topic, int parentIndex)
{
    int count = 0;
    for (const auto& n : topic->_notifications) {
        if (n->_state == notify::nsPostponed && !_showPostponed)
            continue;
        NotifyLine line;
        line._index = int32_t(_lines.count());
        line._parent = parentIndex;
        line._level = 2;
        line._notify = n;
        _lines.pushBack(line);
        ++count;
    }
    if (count > 0)
        _lines[_lines.count() - 1]._isLast = true;
    return count;
}

bool NotifyPanel::isParentExpanded(int line) const
{
    if (line < 0)
        return true;
    for (int i = line; i >= 0 && size_t(i) < _lines.count(); i = _lines[size_t(i)]._parent)
        if (!_lines[size_t(i)]._expanded)
            return false;
    return true;
}

void NotifyPanel::changeExpand(bool keepCurrent)
{
    bool changed = false;
    int next = 0;
    for (auto& line : _lines) {
        const int r = isParentExpanded(line._parent) ? next++ : -1;
        if (line._row != r) {
            line._row = r;
            changed = true;
        }
    }
    if (!changed)
        return;
    const int remembered = idxByRow(row());
    _rowLines.clear();
    for (const auto& line : _lines)
        if (line._row >= 0)
            _rowLines.pushBack(line._index);
    rowCount(int(_rowLines.count()));
    if (keepCurrent) {
        int r = 0;
        if (remembered >= 0) {
            if (_lines[size_t(remembered)]._row >= 0) {
                r = _lines[size_t(remembered)]._row;
            } else {
                for (int p = _lines[size_t(remembered)]._parent; p >= 0; p = _lines[size_t(p)]._parent) {
                    if (_lines[size_t(p)]._row >= 0) {
                        r = _lines[size_t(p)]._row;
                        break;
                    }
                }
            }
        }
        if (r < 0)
            r = 0;
        if (r >= rowCount())
            r = rowCount() - 1;
        changeRow(r < 0 ? 0 : r, 0);
    }
    if (visible())
        updateVertScroll(true);
}

int NotifyPanel::idxByRow(int r) const
{
    if (r < 0 || size_t(r) >= _rowLines.count())
        return -1;
    const int idx = _rowLines[size_t(r)];
    return size_t(idx) < _lines.count() ? idx : -1;
}

NotifyLine* NotifyPanel::currentLine()
{
    const int idx = idxByRow(row());
    return idx < 0 ? nullptr : &_lines[size_t(idx)];
}

bool NotifyPanel::isCurrentNotification() const
{
    const int idx = idxByRow(row());
    return idx >= 0 && _lines[size_t(idx)]._notify;
}

bool NotifyPanel::isCurrentTopic() const
{
    const int idx = idxByRow(row());
    return idx >= 0 && !_lines[size_t(idx)]._notify;
}

adt::SharedPtr<notify::Notify> NotifyPanel::getCurrentNotification() const
{
    const int idx = idxByRow(row());
    return idx < 0 ? adt::SharedPtr<notify::Notify>() : _lines[size_t(idx)]._notify;
}

bool NotifyPanel::isCurrentNotificationReaded() const
{
    adt::SharedPtr<notify::Notify> n = getCurrentNotification();
    return n && n->_state == notify::nsRead;
}

NotifyWindow* NotifyPanel::parentWnd() const
{
    for (Fl_Group* p = parent(); p; p = p->parent())
        if (auto* w = dynamic_cast<NotifyWindow*>(p))
            return w;
    return nullptr;
}

void NotifyPanel::updateSelectedCellInWnd()
{
    NotifyWindow* w = parentWnd();
    if (!w)
        return;
    w->updateToolbars();
    adt::SharedPtr<notify::Notify> n = getCurrentNotification();
    if (n)
        w->updateTimeInfo(true, getTimeStr(n->_received, true));
    else
        w->updateTimeInfo(false, adt::LongString());
}

void NotifyPanel::executeRowTimeout(void* data)
{
    static_cast<NotifyPanel*>(data)->executeRow();
}

void NotifyPanel::executeRow()
{
    adt::SharedPtr<notify::Notify> n = getCurrentNotification();
    if (!n)
        return;
    n->_state = notify::nsRead;
    if (NotifyWindow* w = parentWnd())
        w->updateStatusBar();
    notify::NotifyView::instance().storeNotifyList();
    if (n->_nodeId <= 0)
        return;
    const NotifyExecuteServices& s = notifyExecuteServices.get();
    if (n->_activationName.Length() == 0) {
        s.executeNode(n->_nodeId, 0);
        if (NotifyWindow* w = parentWnd())
            w->modalResult(8);
        return;
    }
    core::NodeInfo info;
    if (core::globalNodeInfoCache.getNodeInfo(n->_nodeId, info) == 1 ||
        s.executeWithActivatorNode(n->_nodeId, n->_activationName, n->_params) == 1) {
        // The node or its form is not ready: the whole step comes again.
        Fl::add_timeout(0, executeRowTimeout, this);
        return;
    }
    if (NotifyWindow* w = parentWnd())
        w->modalResult(8);
}

void NotifyPanel::readRow()
{
    adt::SharedPtr<notify::Notify> n = getCurrentNotification();
    if (!n)
        return;
    if (n->_state != notify::nsPostponed)
        n->_state = notify::nsRead;
    if (NotifyWindow* w = parentWnd())
        w->updateStatusBar();
    notify::NotifyView::instance().storeNotifyList();
}

void NotifyPanel::deleteRow()
{
    NotifyLine* line = currentLine();
    if (!line)
        return;
    const int r = row();
    notify::NotifyView& view = notify::NotifyView::instance();
    NotifyWindow* w = parentWnd();
    if (!line->_notify) {
        adt::SharedPtr<notify::Topic> topic = line->_topic;
        view.deleteTopic(topic);
        updateColRows();
        if (w)
            w->updateStatusBar();
        view.storePostponedNotifyList();
        view.storeNotifyList();
    } else {
        adt::SharedPtr<notify::Notify> n = line->_notify;
        view.deleteNotification(n);
        updateColRows();
        if (w)
            w->updateStatusBar();
        view.storeNotifyList();
    }
    const int rows = rowCount();
    row(rows == 0 ? 0 : (r >= rows ? rows - 1 : r));
    updateSelectedCellInWnd();
}

void NotifyPanel::historyRow()
{
    adt::SharedPtr<notify::Notify> n = getCurrentNotification();
    if (!n)
        return;
    if (n->hasHistory()) {
        delete _historyWnd;
        _historyWnd = new NotifyHistoryWindow(n);
        _historyWnd->showModal(this, nullptr);
        return;
    }
    confirm("Оповещения пользователя", "История пуста", true, "ОК", nullptr, core::IconType(4), 3, 0, nullptr,
            nullptr);
}

bool NotifyPanel::searchText(const adt::LongString& text, int startRow)
{
    if (text.Length() == 0)
        return false;
    for (int r = startRow < 0 ? 0 : startRow; r < rowCount(); ++r) {
        const int idx = idxByRow(r);
        if (idx < 0)
            continue;
        const adt::LongString& t = lineText(_lines[size_t(idx)]);
        if (t.Length() == 0)
            continue;
        if (core::containsText(adt::StringView(text.c_str(), size_t(text.Length())),
                               adt::StringView(t.c_str(), size_t(t.Length())))) {
            changeRow(r, 0);
            _searchRow = r;
            return true;
        }
    }
    return false;
}

void NotifyPanel::searchTextChange(const char* chars, int length)
{
    if (_searchRow != row())
        clearSearch();
    std::string candidate(_searchText.c_str(), size_t(_searchText.Length()));
    candidate.append(chars, size_t(length));
    adt::LongString c(candidate.c_str(), int(candidate.size()));
    if (searchText(c, row()))
        _searchText = c;
}

void NotifyPanel::clearSearch()
{
    _searchText = adt::LongString();
    _searchRow = -1;
}

void NotifyPanel::afterFindPrompt()
{
    if (!searchText(_searchText, row() + 1)) {
        clearSearch();
        alert_dialog("Не найдено.", nullptr);
    }
}

void NotifyPanel::checkSearchText(bool fromPrompt)
{
    if (fromPrompt && _findWnd)
        getPromptBuffer(_findWnd, _searchText);
    afterFindPrompt();
}

void NotifyPanel::createFindWnd()
{
    delete _findWnd;
    _findWnd = createPrompt("Поиск в дереве", "введите текст", "", false, 56, 0);
    _findWnd->showModal(this, &NotifyPanel::promptFindWndCallback);
}

void NotifyPanel::promptFindWndCallback(core::Signal& signal)
{
    auto* p = static_cast<NotifyPanel*>(signal.receiver);
    Fl::focus(p);
    if (signal.intData != 1 || !p->_findWnd)
        return;
    getPromptBuffer(p->_findWnd, p->_searchText);
    if (p->_searchText.Length() == 0)
        return;
    p->afterFindPrompt();
}

int NotifyPanel::handle(int event)
{
    if (event == FL_SHOW)
        Fl::focus(this);
    if (event == FL_KEYBOARD && handle_key(Fl::event_key()))
        return 1;
    if (event == FL_PUSH && Fl::event_clicks() > 0 && Fl::event_button() == FL_LEFT_MOUSE)
        return handle_doubleClick();
    if (event == FL_PUSH && handle_mouse(event))
        return 1;
    if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
        _menu.popupAsync(Fl::event_x(), Fl::event_y());
        return 1;
    }
    return Grid::handle(event);
}

void NotifyPanel::drawRow(DrawInfo& info)
{
    const int idx = idxByRow(info.row);
    if (idx >= 0) {
        const NotifyLine& line = _lines[size_t(idx)];
        const bool read = line._notify && line._notify->_state == notify::nsRead;
        const bool postponed = line._notify && line._notify->_state == notify::nsPostponed;
        fl_font(labelfont() | (line._notify && !read ? (postponed ? 2 : 1) : 0), labelsize());
        info.selectionLeft = line._level > 0 ? 16 * line._level + 4 : 2;
        if (line._notify && line._notify->hasHistory())
            info.selectionLeft += 18;
        info.selectionWidth = postponed ? -1 : int(fl_width(lineText(line).c_str())) + 4;
    }
    Grid::drawRow(info);
}

void NotifyPanel::showCellHint(int col, int r, int, int, int x, int y, int w, int h)
{
    hintArea = HintArea{x, y, w, h};
    beginShowCellHint(col, r);
}

void NotifyPanel::beginShowCellHint(int col, int r)
{
    if (hintArea.w <= 0 || hintArea.h <= 0)
        return;
    if (col >= columnCount()) {
        Fl_Tooltip::enter_area(this, 0, 0, 0, 0, "");
        return;
    }
    if (col == _hintCol && r == _hintRow)
        return;
    _hintCol = col;
    _hintRow = r;
    const int idx = idxByRow(r);
    if (idx < 0)
        return;
    _hintText = lineText(_lines[size_t(idx)]);
    if (_hintText.Length() > 0)
        Fl_Tooltip::enter_area(this, hintArea.x, hintArea.y, hintArea.w, hintArea.h, _hintText.c_str());
}

int NotifyPanel::handle_mouse(int event)
{
    if (event != FL_PUSH || Fl::event_button() != FL_LEFT_MOUSE)
        return 0;
    int col = 0, r = 0;
    if (!mouseToCell(col, r) || col != 0)
        return 0;
    const int idx = idxByRow(r);
    if (idx < 0 || _lines[size_t(idx)]._childCount <= 0)
        return 0;
    int cx, cy, cw, ch;
    cellRect(0, r, cx, cy, cw, ch);
    NotifyLine& line = _lines[size_t(idx)];
    const int rh = rowHeight(r);
    const int sx = cx + 16 * line._level - 15, sy = cy + (rh - 11) / 2 - 1;
    const int mx = Fl::event_x(), my = Fl::event_y();
    if (mx < sx || mx >= sx + 14 || my < sy || my >= sy + 14)
        return 0;
    line._expanded = !line._expanded;
    changeExpand(true);
    redraw();
    return 1;
}

void NotifyPanel::onoff_rect(int level, int& X, int& Y, int& W)
{
    W = 11;
    X += 16 * level - 14;
    Y += (rowHeight(0) - 11) / 2;
}

void NotifyPanel::check_rect(int level, int& X, int& Y, int& W)
{
    W = 16;
    X += 16 * level;
    Y += (rowHeight(0) - 16) / 2;
}

void NotifyPanel::drawTreeInterior(const NotifyLine& line, int x, int y, int w, int h)
{
    (void)w;
    const int rh = rowHeight(0);
    const int bx = x + 16 * line._level - 14, by = y + (rh - 11) / 2;
    const int mx = bx + 5, my = by + 5;
    fl_color(232, 232, 232);
    int column = bx - 11;
    for (int p = line._parent; p >= 0 && column >= x; p = _lines[size_t(p)]._parent, column -= 16) {
        const NotifyLine& ancestor = _lines[size_t(p)];
        if (ancestor._parent >= 0 && !ancestor._isLast)
            fl_line(column, y, column, y + h + 1);
    }
    if (line._childCount > 0) {
        fl_line(mx, y, mx, by - 1);
        if (!line._isLast)
            fl_line(mx, by + 11, mx, y + h + 1);
        fl_line(bx + 11, my, x + 16 * line._level, my);
        const bool hover = Fl::event_x() >= bx - 1 && Fl::event_x() < bx + 13 && Fl::event_y() >= by - 1 &&
                           Fl::event_y() < by + 13;
        draw_expanded_node_icon(bx, by, line._expanded, hover);
    } else if (line._level >= 1) {
        fl_line(mx, y, mx, line._isLast ? my : y + h + 1);
        fl_line(mx, my, bx + 13, my);
    }
}

int NotifyPanel::handle_doubleClick()
{
    executeRow();
    return 1;
}

int NotifyPanel::handle_key(int key)
{
    NotifyLine* line = currentLine();
    switch (key) {
    case FL_Right:
    case FL_Left:
        if (line) {
            line->_expanded = key == FL_Right;
            changeExpand(false);
        }
        return 0;
    case FL_Enter:
    case FL_F + 9:
        executeRow();
        return 0;
    case FL_Delete:
        deleteRow();
        return 0;
    case FL_Escape:
        if (NotifyWindow* w = parentWnd()) {
            // Shown without modality: the result is only recorded.
            w->modalResult(2);
            return 1;
        }
        return 0;
    case FL_F + 3:
        if (!is_modifier_key(false, false, false))
            return 0;
        if (_searchText.Length() == 0)
            createFindWnd();
        else
            checkSearchText(false);
        return 1;
    default:
        break;
    }
    if ((key == 'f' || key == 'F') && is_modifier_key(false, false, true)) {
        createFindWnd();
        return 1;
    }
    if (Fl::event_length() > 0 && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)))
        searchTextChange(Fl::event_text(), Fl::event_length());
    return 0;
}

void NotifyPanel::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int r, int x, int y, int w, int h)
{
    const int idx = idxByRow(r);
    if (idx < 0)
        return;
    const NotifyLine& line = _lines[size_t(idx)];
    drawTreeInterior(line, x, y, w, h);
    if (w - 4 <= 0 || h - 4 <= 0)
        return;
    int left = x + 16 * line._level + 6;
    int room = w - 4;
    const int indent = 16 * line._level + 4;
    const bool read = line._notify && line._notify->_state == notify::nsRead;
    const bool postponed = line._notify && line._notify->_state == notify::nsPostponed;
    const int icon = int(line._notify ? line._notify->_imageId : line._topic->_imageId);
    if (icon > 0) {
        draw_image(icon, 0, left, y + 2, read);
        room -= 20;
        if (room <= 0)
            return;
        left += 20;
    }
    if (line._notify && line._notify->hasHistory()) {
        draw_image(3541, 0, left, y + 2, read);
        room -= 20;
        if (room <= 0)
            return;
        left += 20;
    }
    const int font = line._notify && !read ? (postponed ? 2 : 1) : 0;
    fl_font(labelfont() | font, labelsize());
    fl_color(56);
    adt::LongString time;
    int tw = 0;
    if (postponed) {
        time = getTimeStr(line._notify->_postponedTo, false);
        int th = 0;
        fl_measure(time.c_str(), tw, th);
    }
    int textW = postponed ? room - indent - (tw + 20) : room - indent;
    if (textW <= 0)
        textW = room;
    fl_push_clip(left, y, textW, h);
    fl_draw(lineText(line).c_str(), left, y + 2, textW, h - 4, Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_TOP));
    fl_pop_clip();
    if (postponed && time.Length() > 0 && indent + tw + 20 < room) {
        fl_font(labelfont(), labelsize());
        const int end = left + room - indent;
        fl_draw(time.c_str(), end - tw, y + 2, tw, h - 4, Fl_Align(FL_ALIGN_RIGHT | FL_ALIGN_TOP));
        draw_image(3494, 0, end - tw - 18, y + 2, false);
    }
}

// --- The window -------------------------------------------------------------

NotifyWindow::NotifyWindow(const adt::LongString& caption, int x, int y, int w, int h)
    : Window(caption, 0x224),
      _panelHost(nullptr, ws320x240),
      _timeLine(nullptr, ws320x240),
      _statusLine(nullptr, ws320x240),
      _timeLabel("", ws120x20),
      _statusLabel("", ws120x20),
      _menuItems(POSTPONED_TIME)
{
    const int vw = viewport_w(), vh = viewport_h();
    const int width = w < 0 ? vw * 5 / 16 : w;
    const int height = h < 0 ? vh * 2 / 3 : h;
    resize(x < 0 ? vw - width - 2 : x, y < 0 ? (vh - height) / 3 : y, width, height);

    alignTo(_panelHost, waClient);
    alignTo(_panel, waClient);
    _panelHost << _panel;
    *this << _panelHost;
    _panel.updateColRows();

    fl_font(labelfont(), labelsize());
    const int lineH = 2 * fl_height();
    for (auto [group, label] : {std::pair<Group*, Label*>{&_statusLine, &_statusLabel}, {&_timeLine, &_timeLabel}}) {
        alignTo(*group, waBottom);
        group->size(group->w(), lineH);
        alignTo(*label, waClient);
        label->align(Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE));
        label->labelsize(labelsize());
        *group << *label;
        *this << *group;
    }
    _statusLine.layoutBottom = 1;
    _timeLine.layoutBottom = 2;
    _timeLine.hide();
    updateStatusBar();
    initToolbars();
    _menu._beforePopupSignal.attach(this, &NotifyWindow::beforePopupMenuPostponedTimeCallback);
    _menu._afterPopupSignal.attach(this, &NotifyWindow::afterPopupMenuPostponedTimeCallback);
}

void NotifyWindow::initToolbars()
{
    if (_toolbar.children() == 0) {
        ToolbarItem* item = _toolbar.newItem(NAME_TOOLBAR);
        _executeBtn = item->newButton(&miTBarExecute, 0);
        _deleteBtn = item->newButton(&miTBarDelete, 0);
        _postponeBtn = item->newButton(&miTBarPostponed, 0);
        _showPostponedBtn = item->newButton(&miTBarShowPostponed, 0);
        _historyBtn = item->newButton(&miTBarHistory, 0);
        alignTo(_toolbar, waTop);
        _toolbar.commandSignal.attach(this, &NotifyWindow::toolbarCallback);
        _toolbar.update();
        *this << _toolbar;
    }
    if (_toolbar.children() > 0)
        updateToolbars();
}

void NotifyWindow::updateToolbars()
{
    if (_toolbar.children() == 0)
        return;
    const bool notification = _panel.isCurrentNotification();
    bool changed = false;
    for (ToolbarButton* b : {_executeBtn, _historyBtn, _postponeBtn})
        b->changeState(changed, notification, false, false, 0);
    _deleteBtn->changeState(changed, true, false, false, 0);
    _showPostponedBtn->changeState(changed, true, _panel.getShowPostponedNotifications(), false, 0);
    if (changed)
        _toolbar.update();
}

void NotifyWindow::toolbarCallback(core::Signal& signal)
{
    auto* self = static_cast<NotifyWindow*>(signal.receiver);
    switch (signal.intData) {
    case 1:
        self->_panel.executeRow();
        break;
    case 2:
        self->_panel.deleteRow();
        break;
    case 3:
        self->_panel.historyRow();
        break;
    case 4:
        self->showPostponedTimePopup();
        break;
    case 5:
        self->toggleShowPostponed();
        break;
    default:
        break;
    }
}

void NotifyWindow::showPostponedTimePopup()
{
    if (!_postponeBtn)
        return;
    _menu.popupAt(_postponeBtn->x(), _postponeBtn->y() + _postponeBtn->h(), nullptr);
}

void NotifyWindow::beforePopupMenuPostponedTimeCallback(core::Signal& signal)
{
    auto* self = static_cast<NotifyWindow*>(signal.receiver);
    self->_menuItems.invalidate();
    self->_menu.items(self->_menuItems.items());
}

void NotifyWindow::afterPopupMenuPostponedTimeCallback(core::Signal& signal)
{
    auto* item = static_cast<MenuItem*>(signal.data);
    if (item)
        static_cast<NotifyWindow*>(signal.receiver)->postponeByChoice(item->id);
}

NotifyWindow::~NotifyWindow()
{
    delete _adjustTimeWnd;
    _timeLine.removeAll();
    _statusLine.removeAll();
    _panelHost.removeAll();
}

void NotifyWindow::updateStatusBar()
{
    int topics = 0, total = 0, unread = 0;
    notify::NotifyView::instance().getCommonInfo(topics, total, unread);
    const std::string text = "Тем: " + std::to_string(topics) + "\tОповещений: " + std::to_string(unread) + "/" +
                             std::to_string(total);
    _statusLabel.copy_label(text.c_str());
    notify::NotifyView& view = notify::NotifyView::instance();
    if (view.notifyButton())
        notify::notifyButtonServices.get().setHint(view.notifyButton(), view.getHintText());
}

void NotifyWindow::updateTree()
{
    _panel.updateColRows();
    updateStatusBar();
    _panel.updateSelectedCellInWnd();
}

void NotifyWindow::updateTimeInfo(bool show, const adt::LongString& text)
{
    if (show) {
        _timeLabel.copy_label(text.c_str());
        _timeLine.show();
    } else {
        _timeLine.hide();
    }
    relayout();
}

void NotifyWindow::setNotificationPosponedTime(adt::DateTime t)
{
    adt::SharedPtr<notify::Notify> n = _panel.getCurrentNotification();
    if (!n)
        return;
    n->_state = notify::nsPostponed;
    n->_postponedTo = t;
    notify::NotifyView& view = notify::NotifyView::instance();
    view.storePostponedNotifyList();
    _panel.updateColRows();
    updateStatusBar();
    _panel.updateSelectedCellInWnd();
    view.storeNotifyList();
}

void NotifyWindow::toggleShowPostponed()
{
    _panel.toggleShowPostponedNotifications();
    updateToolbars();
    _panel.updateColRows();
    updateStatusBar();
    _panel.updateSelectedCellInWnd();
}

void NotifyWindow::postponeByChoice(int id)
{
    adt::TimeInfo t;
    adt::DateTime(adt::CurrentDateTime()).Decode(&t);
    switch (id) {
    case 7: t.minute += 1; break;
    case 8: t.minute += 10; break;
    case 9: t.minute += 30; break;
    case 10: t.hour += 1; break;
    case 11: showPostponedTimeWnd(); return;
    default: return;
    }
    setNotificationPosponedTime(adt::DateTime(t));
}

void NotifyWindow::showPostponedTimeWnd()
{
    delete _adjustTimeWnd;
    _adjustTimeWnd = new NotifyAdjustTimeWindow(this);
    _adjustTimeWnd->showModal(this, &NotifyWindow::showPostponedTimeWndCallback);
    Fl::focus(_adjustTimeWnd);
}

void NotifyWindow::showPostponedTimeWndCallback(core::Signal& signal)
{
    auto* self = static_cast<NotifyWindow*>(signal.receiver);
    Fl::focus(self);
    if (signal.intData != 1 || !self->_adjustTimeWnd)
        return;
    const adt::DateTime t = self->_adjustTimeWnd->getCurrentTime();
    if (!(double(t) > double(adt::CurrentDateTime()))) {
        error_dialog("Установка не будет выполнена, т.к. дата для отложенного запуск раньше, чем сейчас.", nullptr,
                     false);
        return;
    }
    self->setNotificationPosponedTime(t);
}

NotifyAdjustTimeWindow::NotifyAdjustTimeWindow(NotifyWindow* owner)
    : Window(adt::LongString("Установка вручную"), 0x23c),
      _okBtn("ОК", 0),
      _bottom(nullptr, ws320x240),
      _top(nullptr, ws320x240),
      _owner(owner)
{
    alignTo(_top, waTop);
    _top.size(_top.w(), 28);
    _top.margins(4);
    alignTo(_ig, waClient);
    _ig.input.textFont = labelfont();
    _ig.input.textSize = labelsize();
    _ig.input.textColor = labelcolor();
    _ig.input.when(FL_WHEN_CHANGED);
    _format.castFrom(core::formatManager.getFormat(410, dm::DataType(4)));
    _ig.input.format = _format;
    _ig.uiType(2, 0);
    // The separators come from the format's mask: only digits are typed.
    _ig.input.allowedChars = "0123456789";
    _ig.input.callback(&NotifyAdjustTimeWindow::callbackInputTime, this);
    if (_ig.typeButton1.parent())
        _ig.typeButton1.callback(&NotifyAdjustTimeWindow::callbackInputTimeButton, this);
    _top << _ig;
    *this << _top;
    setIgTime(adt::CurrentDateTime());

    alignTo(_bottom, waBottom);
    _bottom.size(_bottom.w(), 35);
    _bottom.margins(4);
    alignTo(_okBtn, waCenter);
    _okBtn.callback(&NotifyAdjustTimeWindow::okCallback, this);
    _bottom << _okBtn;
    *this << _bottom;
    size(295, 125);
}

NotifyAdjustTimeWindow::~NotifyAdjustTimeWindow()
{
    delete _calendar;
    if (visible())
        hide();
    _top.removeAll();
    _bottom.removeAll();
}

void NotifyAdjustTimeWindow::setIgTime(adt::DateTime t)
{
    if (!_format)
        return;
    _currentTime = t;
    const adt::LongString text = _format->toString(double(t));
    if (std::strcmp(text.c_str(), _ig.input.value()) != 0) {
        _ig.input.value(text.c_str());
        _ig.input.do_callback();
    }
}

void NotifyAdjustTimeWindow::callbackInputTime(Fl_Widget*, void* data)
{
    auto* self = static_cast<NotifyAdjustTimeWindow*>(data);
    if (!self->_format)
        return;
    dm::DefaultValue v;
    try {
        self->_format->fromString(adt::LongString(self->_ig.input.value()), v);
    } catch (const adt::Exception&) {
        // Unreadable text leaves no time; the result handler turns it down
        // with its message, as it does a time already past.
        v.kind = dm::DefaultValue::Invalid;
    }
    self->_currentTime = v.kind == dm::DefaultValue::DateTime ? adt::DateTime(v.number) : adt::DateTime(0);
}

void NotifyAdjustTimeWindow::callbackInputTimeButton(Fl_Widget*, void* data)
{
    static_cast<NotifyAdjustTimeWindow*>(data)->selectTime();
}

void NotifyAdjustTimeWindow::selectTime()
{
    delete _calendar;
    _calendar = new CalendarWindow(410, 5642, 0, 0);
    _calendar->popupRect(core::Rect{_ig.x(), _ig.y(), _ig.x() + _ig.w(), _ig.y() + _ig.h()});
    _calendar->panel().dateTime(_currentTime);
    _calendar->showPopup(this, &NotifyAdjustTimeWindow::selectTimeCallback);
}

void NotifyAdjustTimeWindow::selectTimeCallback(core::Signal& signal)
{
    auto* self = static_cast<NotifyAdjustTimeWindow*>(signal.receiver);
    if (!self->_calendar)
        return;
    if (signal.intData == 1)
        self->setIgTime(self->_calendar->dateTime());
    if (Fl::focus() != &self->_ig && !self->_ig.contains(Fl::focus()))
        Fl::focus(&self->_ig.input);
}

void NotifyAdjustTimeWindow::okCallback(Fl_Widget*, void*)
{
    if (auto* w = dynamic_cast<NotifyAdjustTimeWindow*>(modal_window()))
        w->modalResult(1);
}

// --- History ----------------------------------------------------------------

NotifyHistoryPanel::NotifyHistoryPanel(adt::SharedPtr<notify::Notify> n) : Grid(nullptr, false), _notify(n)
{
    adt::SharedPtr<GridColumn> c = addColumn();
    c->rangable(true);
    c->rangingWidth(1);
    options(16);
    rowCount(int(_notify->_history.count()) + 1);
    row(0);
}

NotifyHistoryPanel::~NotifyHistoryPanel() = default;

notify::Notify* NotifyHistoryPanel::entry(int r) const
{
    const int count = int(_notify->_history.count());
    if (r >= 0 && r < count)
        return _notify->_history[size_t(r)].get();
    return r == count ? _notify.get() : nullptr;
}

void NotifyHistoryPanel::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int, int r, int x, int y, int w,
                                      int h)
{
    const notify::Notify* e = entry(r);
    if (!e)
        return;
    int left = x + 12, room = w - 24;
    int font = 1, colour = 56, icon = int(e->_imageId);
    bool grey = false;
    if (e->_state == notify::nsRead) {
        font = 0;
        grey = true;
    } else if (e->_state == notify::nsPostponed) {
        font = 2;
        colour = 32;
        icon = 3591;
    }
    adt::TimeInfo t;
    adt::DateTime(e->_received).Decode(&t);
    char time[32];
    std::snprintf(time, sizeof time, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    fl_font(labelfont(), labelsize());
    int tw = 0, th = 0;
    fl_measure(time, tw, th);
    bool iconDrawn = false;
    if (icon > 0 && room - (tw + 20) > 16) {
        draw_image(icon, 0, x + 12, y + 2, grey);
        left = x + 30;
        room = w - 44;
        iconDrawn = true;
    }
    if (e->_text.Length() > 0 && room - (tw + 20) > 0 && iconDrawn) {
        fl_font(labelfont() | font, labelsize());
        fl_color(Fl_Color(colour));
        fl_push_clip(left, y + 2, room - (tw + 20), h - 4);
        fl_draw(e->_text.c_str(), left, y + 2, room - (tw + 20), h - 4, Fl_Align(FL_ALIGN_LEFT));
        fl_pop_clip();
    }
    fl_font(labelfont(), labelsize());
    fl_color(56);
    fl_draw(time, left + room - tw, y + 2, tw, h - 4, Fl_Align(FL_ALIGN_RIGHT));
    draw_image(3494, 0, left + room - tw - 18, y + 2, false);
}

NotifyHistoryWindow::NotifyHistoryWindow(adt::SharedPtr<notify::Notify> n)
    : Window(adt::LongString("История оповещения"), 0x23c), _panel(n)
{
    alignTo(_panel, waClient);
    _panel.box(FL_NO_BOX);
    *this << _panel;
    size(430, 320);
}

NotifyHistoryWindow::~NotifyHistoryWindow()
{
    if (visible())
        hide();
}

} // namespace gui
